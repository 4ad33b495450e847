#include "Core/Hamiltonian/NoisyShotBatches.h"

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <unordered_map>
#include <utility>

#include "Core/Kernels/TeamSizeScope.h"
#include "Core/Noise/NoiseRandom.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "Core/QuantumMachine/RandomGeneratorSeed.h"
#include "Core/QuantumMachine/ReadOutRandom.h"
#include "Core/Utilities/Interruption.h"
#include "Core/Utilities/RandomSeed.h"

namespace Vantor3::HamiltonianPauli {

namespace {

// Small enough that a few hundred shots keep eight threads busy, large enough that seeding three engines
// and building a machine stay negligible beside the batch's trajectories.
constexpr size_t shots_per_batch = 32;

// Up to this many amplitudes each thread simulates trajectories on its own state; a larger state runs
// its batches one after another, each gate pass on the whole team.
constexpr std::uint64_t largest_state_per_thread = std::uint64_t{1} << 20;

// Batches between two interruption checks, per thread: a check is only heard outside a parallel region.
constexpr size_t batches_per_thread_between_checks = 4;

void seed_calling_thread(std::uint64_t seed) {
    noise_circuit_engine().seed(random_seed(seed, 0));
    seed_random_generator19937(random_seed(seed, 1));
    seed_read_out_engine(random_seed(seed, 2));
}

struct Batch {
    std::uint64_t seed = 0;
    size_t shots = 0;
    std::unordered_map<std::string, size_t> counts;
    std::exception_ptr failure;
};

void run_batch(const QProg& program, const NoiseModel& model, Batch& batch) {
    try {
        seed_calling_thread(batch.seed);
        CPUQVM<double> machine;
        machine.run(program, batch.shots, model);
        batch.counts = std::move(machine.result().counts);
    } catch (...) {
        batch.failure = std::current_exception();
    }
}

std::vector<Batch> planned_batches(size_t shots) {
    std::vector<Batch> batches((shots + shots_per_batch - 1) / shots_per_batch);
    std::mt19937_64& engine = noise_circuit_engine();
    for (size_t k = 0; k < batches.size(); ++k) {
        batches[k].seed = engine();
        batches[k].shots = std::min(shots_per_batch, shots - k * shots_per_batch);
    }
    return batches;
}

void run_batches(const QProg& program, const NoiseModel& model, std::vector<Batch>& batches, int team) {
    const std::uint64_t amplitudes = std::uint64_t{1} << std::min<size_t>(program.qubits_num(), 63);
    if (team <= 1 || amplitudes > largest_state_per_thread) {
        const Kernels::TeamSizeScope passes_team(team);
        for (Batch& batch : batches) {
            interruption_point();
            run_batch(program, model, batch);
        }
        return;
    }
    const size_t wave = static_cast<size_t>(team) * batches_per_thread_between_checks;
    for (size_t first = 0; first < batches.size(); first += wave) {
        interruption_point();
        const auto last = static_cast<std::int64_t>(std::min(batches.size(), first + wave));
#pragma omp parallel for num_threads(team) schedule(dynamic, 1)
        for (auto k = static_cast<std::int64_t>(first); k < last; ++k) {
            run_batch(program, model, batches[static_cast<size_t>(k)]);
        }
    }
}

}  // namespace

std::vector<double> noisy_outcome_probabilities(const QProg& program, size_t shots, const NoiseModel& model,
                                                size_t used_threads) {
    std::vector<Batch> batches = planned_batches(shots);
    const std::uint64_t continuation = noise_circuit_engine()();
    const int available = std::max(1, omp_get_max_threads());
    const int team = static_cast<int>(std::clamp<size_t>(used_threads, 1, static_cast<size_t>(available)));
    run_batches(program, model, batches, team);
    seed_calling_thread(continuation);

    QResult total;
    for (Batch& batch : batches) {
        if (batch.failure) {
            std::rethrow_exception(batch.failure);
        }
        total.store_counts(std::move(batch.counts), batch.shots);
    }
    return total.get_prob_list({});
}

}  // namespace Vantor3::HamiltonianPauli
