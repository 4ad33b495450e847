// Every entry that takes a number of shots or repetitions refuses a negative count, or one that wrapped
// through size_t, naming itself and the count, before it changes or prints anything.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <complex>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "Core/Hamiltonian/Expval.h"
#include "Core/Hamiltonian/Hamiltonian.h"
#include "Core/Hamiltonian/PauliOperator.h"
#include "Core/Hamiltonian/PauliTerm.h"
#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "Core/QuantumMachine/GPUQVM.h"
#include "Core/QuantumMachine/GPUQVM/EmulatedGpuSupport.h"
#include "Core/QuantumMachine/MPSQVM/MPSTestSupport.h"
#include "Core/QuantumMachine/QResult.h"
#include "Core/Variational/VQCircuitResult.h"
#include "Support/ErrorCapture.h"

namespace {

using namespace Vantor3;

// The outcome of one refused call, filled in by attempt().
struct Attempt {
    std::string message;  // of the std::invalid_argument thrown, "no error" when none
    std::string printed;  // on standard error
    // True when the look taken after the call equals the one taken before it.
    bool unchanged = false;
};

// Calls `call` on `object`, comparing what `look` sees of the object before and after.
template <typename Object, typename Look, typename Call>
Attempt attempt(Object& object, Look look, Call call) {
    // The snapshot is taken before the call, so look must return a value that compares with ==.
    const auto before = look(object);
    // An std::invalid_argument is caught and its text kept. Whatever the call wrote to standard
    // error is kept in the same Failure.
    const test_support::Failure failure =
        test_support::failure_of<std::invalid_argument>([&] { call(object); });
    return {failure.message, failure.stderr_text, look(object) == before};
}

// A single-term operator, Z on qubit 0 with coefficient 1.
PauliOperator z_on_0() {
    return PauliOperator(std::unordered_map<std::string, std::complex<double>>{{"Z0", 1.0}});
}

// A Bell pair with qubit 0 measured into bit 0 and qubit 1 measured into bit 1.
QProg bell_measured() {
    QProg prog;
    prog << H(0) << CNOT(0, 1) << QMeasure(Qubit(0), CBit(0)) << QMeasure(Qubit(1), CBit(1));
    return prog;
}

// All result fields are gathered in one tuple, so a change to any of them makes unchanged false.
auto result_of(const QResult& result) {
    return std::make_tuple(result.shots, result.counts, result.final_state, result.cbit_values,
                           result.qubits);
}

// A machine after a run of 100 shots, so that a refused run has a result to keep.
template <typename Machine>
Attempt run_on(Machine& machine, size_t shots) {
    // The refused run uses the same program and a default noise model, so only the shot count
    // differs from this first run.
    machine.run(bell_measured(), 100, NoiseModel());
    return attempt(
        machine, [](Machine& m) { return result_of(m.result()); },
        [shots](Machine& m) { m.run(bell_measured(), shots, NoiseModel()); });
}

// A program the expectation services only read: its name and operations stand for it.
auto program_of(const QProg& prog) { return std::make_pair(prog.name(), prog.tamrelir(8)); }

// A fresh Bell program is built for each check, and its name and operations are compared around
// the service call.
Attempt expval_on(size_t shots, const std::function<void(const QProg&, size_t)>& service) {
    QProg prog = bell_measured();
    return attempt(prog, program_of, [&](const QProg& p) { service(p, shots); });
}

// Three circuits on qubit 0 use angles 0.3, 0.6 and 0.9, arranged in a shape of {3}. They are
// evaluated once with a single shot so there are stored values to compare.
VQCircuitResultOld evaluated_batch() {
    std::vector<QCircuit> circuits(3);
    for (size_t i = 0; i < circuits.size(); ++i) {
        circuits[i] << RX(0, 0.3 * static_cast<double>(i + 1));
    }
    VQCircuitResultOld result;
    result.set_data(std::move(circuits), {3});
    result.expval_hamiltonian(Hamiltonian(z_on_0()), 1, NoiseModel(), 1, "CPU");
    return result;
}

// The stored value at each of the three indices is read.
std::vector<double> stored_values(const VQCircuitResultOld& result) {
    return {result.expval_at({0}), result.expval_at({1}), result.expval_at({2})};
}

Attempt on_batch(size_t shots, const std::function<void(VQCircuitResultOld&, size_t)>& method) {
    VQCircuitResultOld result = evaluated_batch();
    return attempt(result, stored_values, [&](VQCircuitResultOld& r) { method(r, shots); });
}

template <typename Algebra>
Attempt on_algebra(Algebra value, size_t n, const std::function<void(Algebra&, size_t)>& power) {
    return attempt(
        value, [](const Algebra& a) { return a.to_string_with_I(false); }, [&](Algebra& a) { power(a, n); });
}

// The function and argument names must appear verbatim in the refusal message; call runs the entry
// with a count.
struct Entry {
    const char* function;
    const char* argument;
    std::function<Attempt(size_t count)> call;
};

std::vector<Entry> size_t_entries() {
    const NoiseModel none;
    const PauliOperator z0 = z_on_0();
    // Both CPUQVM entries, the double and the float machine, expect the same function name in the
    // message.
    return {
        {"CPUQVM::run", "shots",
         [](size_t n) {
             CPUQVM<double> m;
             return run_on(m, n);
         }},
        {"CPUQVM::run", "shots",
         [](size_t n) {
             CPUQVM<float> m;
             return run_on(m, n);
         }},
        {"GPUQVM::run", "shots",
         [](size_t n) {
             // The emulated devices stay in place until the lambda returns, covering both the
             // first run and the refused one.
             gpu_test::EmulatedGpu devices({4});
             GPUQVM m;
             return run_on(m, n);
         }},
        {"QuantumState::measure_noncollapsing", "shots",
         [](size_t n) {
             CPUQVM<double> m;
             m.run(bell_measured(), 100, NoiseModel());
             return attempt(
                 m, [](CPUQVM<double>& machine) { return result_of(machine.result()); },
                 [n](CPUQVM<double>& machine) { machine.measure_noncollapsing(n); });
         }},
        {"QResult::store_counts", "drawn_shots",
         [](size_t n) {
             QResult result;
             // Counts drawn from 3 shots are stored first, so the refused store has a previous
             // result to keep.
             result.store_counts({{"01", 3}}, 3);
             return attempt(result, result_of, [n](QResult& r) { r.store_counts({{"11", 2}}, n); });
         }},
        {"expval_pauli_operator", "shots",
         [=](size_t n) {
             return expval_on(n, [&](const QProg& p, size_t s) {
                 expval_pauli_operator<double>(p, z0, s, none, 1, "CPU");
             });
         }},
        // The GPU machine's refusal must not pass for a missing GPU and send the call to the CPU.
        {"expval_pauli_operator", "shots",
         [=](size_t n) {
             return expval_on(n, [&](const QProg& p, size_t s) {
                 expval_pauli_operator<double>(p, z0, s, none, 1, "GPU");
             });
         }},
        {"expval_hamiltonian", "shots",
         [=](size_t n) {
             return expval_on(n, [&](const QProg& p, size_t s) {
                 expval_hamiltonian<double>(p, Hamiltonian(z0), s, none, 1, "CPU");
             });
         }},
        {"expval_pauli_operator_core", "shots",
         [=](size_t n) {
             return expval_on(n, [&](const QProg& p, size_t s) {
                 expval_pauli_operator_core<CPUQVM<double>>(p, z0, s, none, 1);
             });
         }},
        {"expval_pauli_operator_core", "shots",
         [=](size_t n) {
             return expval_on(
                 n, [&](const QProg& p, size_t s) { expval_pauli_operator_core<GPUQVM>(p, z0, s, none, 1); });
         }},
        {"VQCircuitResultOld::expval_hamiltonian", "shots",
         [=](size_t n) {
             return on_batch(n, [&](VQCircuitResultOld& r, size_t s) {
                 r.expval_hamiltonian(Hamiltonian(z0), s, none, 1, "CPU");
             });
         }},
        {"VQCircuitResultOld::expval_pauli_operator", "shots",
         [=](size_t n) {
             return on_batch(
                 n, [&](VQCircuitResultOld& r, size_t s) { r.expval_pauli_operator(z0, s, none, 1, "CPU"); });
         }},
        {"VQCircuitResultOld::expval_hamiltonian", "shots",
         [=](size_t n) {
             return on_batch(n, [&](VQCircuitResultOld& r, size_t s) {
                 r.expval_hamiltonian(Hamiltonian(z0), {1}, s, none, 1, "CPU");
             });
         }},
        {"VQCircuitResultOld::expval_pauli_operator", "shots",
         [=](size_t n) {
             return on_batch(n, [&](VQCircuitResultOld& r, size_t s) {
                 r.expval_pauli_operator(z0, {1}, s, none, 1, "CPU");
             });
         }},
        {"PauliTerm::update_by_tensor", "n",
         [](size_t n) {
             // The look pairs the term's text with its coefficient, so a change to either is
             // detected.
             HamiltonianPauli::PauliTerm term("X0 Z1", 2.0);
             return attempt(
                 term,
                 [](const HamiltonianPauli::PauliTerm& t) {
                     return std::make_pair(t.to_string_with_I(false), t.coef());
                 },
                 [n](HamiltonianPauli::PauliTerm& t) { t.update_by_tensor(n); });
         }},
        {"PauliTerm::operator^", "n",
         [](size_t n) {
             const HamiltonianPauli::PauliTerm term("X0 Z1", 2.0);
             // The power is taken on a const term and the result is discarded; only the refusal
             // and the unchanged term are checked.
             return attempt(
                 term, [](const HamiltonianPauli::PauliTerm& t) { return t.to_string_with_I(false); },
                 [n](const HamiltonianPauli::PauliTerm& t) { (void)(t ^ n); });
         }},
        {"PauliOperator::operator^", "n",
         [=](size_t n) {
             return on_algebra<PauliOperator>(z0, n, [](PauliOperator& a, size_t k) { (void)(a ^ k); });
         }},
        {"PauliOperator::operator^=", "n",
         [=](size_t n) {
             return on_algebra<PauliOperator>(z0, n, [](PauliOperator& a, size_t k) { a ^= k; });
         }},
        {"Hamiltonian::operator^", "n",
         [=](size_t n) {
             return on_algebra<Hamiltonian>(Hamiltonian(z0), n,
                                            [](Hamiltonian& a, size_t k) { (void)(a ^ k); });
         }},
        {"Hamiltonian::operator^=", "n",
         [=](size_t n) {
             return on_algebra<Hamiltonian>(Hamiltonian(z0), n, [](Hamiltonian& a, size_t k) { a ^= k; });
         }},
    };
}

TEST(CountRefusal, WrappedCountsAreRefusedByEveryEntryBeforeAnythingChanges) {
    // size_t(-1) is -1 passed as a size_t; one past PTRDIFF_MAX is the smallest count refused.
    const std::vector<size_t> wrapped = {static_cast<size_t>(-1),
                                         static_cast<size_t>(std::numeric_limits<std::ptrdiff_t>::max()) + 1};
    // Every entry is tried with both wrapped counts, and each attempt builds fresh objects.
    for (const Entry& entry : size_t_entries()) {
        for (const size_t count : wrapped) {
            SCOPED_TRACE(fmt::format("{} with {}", entry.function, count));
            const Attempt result = entry.call(count);
            // The limit 9223372036854775807 is PTRDIFF_MAX on a 64-bit target. The count prints
            // unsigned, so size_t(-1) appears as 18446744073709551615.
            EXPECT_EQ(
                result.message,
                fmt::format("{}: {} is {}, above the largest count 9223372036854775807: a negative number "
                            "wrapped through an unsigned type.",
                            entry.function, entry.argument, count));
            // A refusal must print nothing before it throws.
            EXPECT_EQ(result.printed, "");
            EXPECT_TRUE(result.unchanged);
        }
    }
}

TEST(CountRefusal, NegativeShotsAreRefusedByTheMpsSampler) {
    // This sampler takes its count as an int. A negative count is therefore refused as negative
    // and not as a wrapped value.
    for (const int count : {-1, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(count);
        // Each count gets a fresh two-qubit GHZ state, whose state vector serves as the look.
        QStateMPS state = mps_test::ghz(2);
        const Attempt result = attempt(
            state, [](QStateMPS& s) { return s.get_state_vector(); },
            [count](QStateMPS& s) {
                s.measure_all_noncollapsing({0, 1}, count);
            });
        EXPECT_EQ(
            result.message,
            fmt::format("QStateMPS::measure_all_noncollapsing: shots is {}; a count cannot be negative.",
                        count));
        EXPECT_EQ(result.printed, "");
        EXPECT_TRUE(result.unchanged);
    }
}

}  // namespace
