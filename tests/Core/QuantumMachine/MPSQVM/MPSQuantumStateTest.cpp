/*
 * Runs the same programs through the CPU machine and through a minimal MPS executor, reseeding the
 * shared random engines before each, and expects equal counts and matching final states. Random
 * programs mix gates of every unitary kind, amplitude damping and mid-circuit measurements. A
 * hand-built two-qubit Kraus channel on non-adjacent qubits is compared the same way. Kraus
 * programs that leave no weight on the state must stop the run with a fixed refusal text.
 */
#include "Core/QuantumCircuit/Karus.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "Core/QuantumMachine/MPSQVM/MPSTestSupport.h"
#include "Core/QuantumMachine/QuantumState.h"
#include "Core/QuantumMachine/RandomGeneratorSeed.h"
#include "Core/QuantumMachine/ReadOutRandom.h"
#include "Support/ErrorCapture.h"
#include "Support/ZeroWeightKraus.h"

namespace mps_test {
namespace {

using Vantor3::QProg;

// The least owner of an MPS executor, running programs as the CPU machine does without noise models:
// one pass and draws from the final state while the program allows it, otherwise a pass per shot.
class MPSMachine : public Vantor3::QuantumState<Vantor3::QStateMPS> {
  public:
    // Every run clears the traversal and the result first, so one machine can run several programs
    // without carrying counts or shots over.
    void run(const QProg& prog, size_t shots) {
        reset_traversal();
        // A program with control flow turns the single-pass path off, so it gets one pass per
        // shot.
        if (prog.control_flow()) {
            set_optimize_status(false);
        }
        pre_process_program(prog);
        const size_t n = prog.qubits_num();
        // Classical results are reported for qubits 0 to n-1 in order.
        m_result.qubits.resize(n);
        for (size_t q = 0; q < n; ++q) {
            m_result.qubits[q] = q;
        }
        m_result.shots = 0;
        m_result.cbit_values.clear();
        m_result.counts.clear();
        // Each pass restarts the backend from n fresh qubits, so final_state holds the state left
        // by the last pass.
        const auto pass = [&] {
            m_backend.set_qubits_num(n);
            m_backend.init_state();
            process_program(prog);
            m_result.final_state = m_backend.get_state_vector();
        };
        // On the single-pass path, all shots are drawn from one final state without collapsing it.
        if (is_optimize_measure()) {
            pass();
            measure_noncollapsing(shots);
            return;
        }
        // Otherwise each shot is a full pass, and its measured bits are stored before the next
        // pass resets the state.
        for (size_t shot = 0; shot < shots; ++shot) {
            pass();
            m_result.store_measure_result();
        }
    }
    const Vantor3::QResult& result() const { return m_result; }
};

// The read-out engine gets seed + 1, so its stream differs from the main engine's. Reseeding
// before each machine gives both machines the same draws.
void seed_engines(std::uint64_t seed) {
    Vantor3::seed_random_generator19937(seed);
    Vantor3::seed_read_out_engine(seed + 1);
}

// Amplitude damping stored column-major, as the noise layer keeps it.
Vantor3::Karus damping(size_t qubit, double gamma) {
    // Read column-major, the lists are [[1,0],[0,sqrt(1-gamma)]] and [[0,sqrt(gamma)],[0,0]]. At
    // gamma 0.3 the nonzero entries are about 0.837 and 0.548.
    return Vantor3::Karus({qubit}, {{1, 0, 0, std::sqrt(1 - gamma)}, {0, 0, std::sqrt(gamma), 0}});
}

// Builds 24 random gates. When noisy, damping follows steps 3, 7, 11, 15, 19 and 23, and a
// mid-circuit measurement follows steps 5, 13 and 21. Every qubit q is then measured into
// classical bit q. n must be at least 1, because the qubit range is 0 to n-1.
QProg random_program(size_t n, bool noisy, std::mt19937_64& rng) {
    QProg prog;
    std::uniform_int_distribution<size_t> qubit(0, n - 1);
    for (int step = 0; step < 24; ++step) {
        prog << random_gate(n, rng);
        if (noisy && step % 4 == 3) {
            prog << damping(qubit(rng), 0.3);
        }
        if (noisy && step % 8 == 5) {
            const size_t q = qubit(rng);
            prog << Vantor3::QMeasure(Vantor3::Qubit(q), Vantor3::CBit(q));
        }
    }
    for (size_t q = 0; q < n; ++q) {
        prog << Vantor3::QMeasure(Vantor3::Qubit(q), Vantor3::CBit(q));
    }
    return prog;
}

// Eight seeds cover 3 to 6 qubits (n = 3 + seed % 4). Odd seeds are noisy and run 60 shots, even
// seeds run 500.
TEST(MPSQuantumState, ProgramsGiveTheCountsAndStateOfTheCpuMachine) {
    for (unsigned seed = 0; seed < 8; ++seed) {
        std::mt19937_64 rng(seed);
        const size_t n = 3 + seed % 4;
        const bool noisy = seed % 2 == 1;
        const QProg prog = random_program(n, noisy, rng);
        const size_t shots = noisy ? 60 : 500;
        Vantor3::CPUQVM<double> cpu;
        cpu.set_large_program_path(false);
        // The same seed is used before each machine runs, so any difference in counts comes from
        // the backends.
        seed_engines(1000 + seed);
        cpu.run(prog, shots, Vantor3::NoiseModel());
        MPSMachine mps;
        seed_engines(1000 + seed);
        mps.run(prog, shots);
        // The same draws in the same order: the same outcomes, shot by shot.
        EXPECT_EQ(mps.result().counts, cpu.result().counts) << "seed " << seed;
        // The final states only need to agree within 1e-9, because the two backends round
        // differently.
        EXPECT_LT(max_difference(mps.result().final_state, cpu.result().final_state), 1e-9)
            << "seed " << seed;
    }
}

// H and CNOT entangle qubits 0 and 2, so the channel acts on a pair that is not adjacent in the
// chain.
TEST(MPSQuantumState, TwoQubitKrausChannelsFollowTheCpuMachine) {
    QProg prog;
    prog << Vantor3::QGate(GateType::H, {0}, {}) << Vantor3::QGate(GateType::CNOT, {0, 2}, {});
    // Amplitude damping on each qubit of the pair, K_i (x) K_j stored column-major with the first listed
    // qubit (2) as the high bit.
    const double g = 0.4;
    // The comma initializer fills row by row: k0 is [[1,0],[0,sqrt(1-g)]] and k1 is
    // [[0,sqrt(g)],[0,0]], the same pair as damping().
    Eigen::Matrix2cd k0;
    k0 << 1, 0, 0, std::sqrt(1 - g);
    Eigen::Matrix2cd k1;
    k1 << 0, std::sqrt(g), 0, 0;
    std::vector<Amplitudes> stored;
    // The loop order gives K0(x)K0, K0(x)K1, K1(x)K0, K1(x)K1.
    for (const Eigen::Matrix2cd& high : {k0, k1}) {
        for (const Eigen::Matrix2cd& low : {k0, k1}) {
            Amplitudes flat(16);
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 4; ++c) {
                    // Entry (r,c) of high (x) low is high(r/2,c/2)*low(r%2,c%2), stored at c*4+r.
                    // For example r=1, c=3 gives high(0,1)*low(1,1) at index 13.
                    flat[static_cast<size_t>(c * 4 + r)] = high(r / 2, c / 2) * low(r % 2, c % 2);
                }
            }
            stored.push_back(flat);
        }
    }
    prog << Vantor3::Karus({2, 0}, stored);
    for (size_t q = 0; q < 3; ++q) {
        prog << Vantor3::QMeasure(Vantor3::Qubit(q), Vantor3::CBit(q));
    }
    Vantor3::CPUQVM<double> cpu;
    seed_engines(3);
    cpu.run(prog, 400, Vantor3::NoiseModel());
    MPSMachine mps;
    seed_engines(3);
    mps.run(prog, 400);
    EXPECT_EQ(mps.result().counts, cpu.result().counts);
}

// The engines are seeded once for all cases, and each case gets a fresh machine and a single shot.
TEST(MPSQuantumState, KrausOperationWithoutWeightOnTheStateStopsTheRun) {
    seed_engines(4);
    for (const test_support::ZeroWeightKraus& c : test_support::zero_weight_kraus_programs()) {
        MPSMachine mps;
        EXPECT_EQ(test_support::error_text([&] { mps.run(c.program, 1); }), c.refusal) << c.name;
    }
}

}  // namespace
}  // namespace mps_test
