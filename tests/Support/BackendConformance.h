#pragma once

// One conformance suite for every state backend: every gate kind, with none, one and two controls, plain
// and daggered, and dense matrices over one to four targets, each applied to a random state and compared
// with the dense reference. A backend joins with one line:
//
//     INSTANTIATE_TYPED_TEST_SUITE_P(MyBackendDouble, BackendConformance, MyBackendAdapter<double>);
//
// What an adapter A must provide (it is built once per test, so it may hold a thread-count guard or a
// device for the test's length):
//
//     using Precision = float or double;   the amplitudes' precision; it sets the tolerance
//     void init(std::size_t qubits, const std::vector<std::complex<double>>& amplitudes);
//                                          start from these 2^qubits amplitudes (unit norm)
//     void apply(const Vantor3::QGate& gate);
//                                          apply the gate with its own targets, controls and dagger flag
//     void apply(const std::vector<std::size_t>& targets, const std::vector<std::size_t>& controls,
//                const std::vector<std::complex<double>>& matrix, bool dagger);
//                                          a row-major 2^k x 2^k matrix (its adjoint with dagger) on k
//                                          ascending targets, bit j of its index on targets[j], acting
//                                          where every control qubit is 1
//     std::vector<std::complex<double>> amplitudes();
//                                          the current state, bit q of an index the value of qubit q
//
// The states of the single-gate cases span 12 qubits, so that the backends' parallel loops split even
// under two controls; the random programs span 11 unless the adapter sets
//
//     static constexpr std::size_t program_qubits = ...;
//                                          fewer qubits for its random programs

#include <algorithm>
#include <complex>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Support/Assertions.h"
#include "Support/DenseReference.h"
#include "Support/ProgramBuilders.h"
#include "Support/RandomStates.h"

namespace test_support {

struct ConformanceKind {
    Vantor3::GateType type;
    int targets;
    std::vector<double> parameters;
};

// Every kind whose matrix follows from the kind and its parameters, from the gate traits table, with
// parameters away from special angles.
inline std::vector<ConformanceKind> conformance_kinds() {
    const std::vector<double> angles = {0.3, -0.4, 1.2, 0.8};
    std::vector<ConformanceKind> kinds;
    for (const Vantor3::GateTraits& traits : Vantor3::gate_traits_table) {
        if (Vantor3::has_kind_matrix(traits.type)) {
            kinds.push_back({traits.type, traits.targets,
                             std::vector<double>(angles.begin(), angles.begin() + traits.parameters)});
        }
    }
    return kinds;
}

// Eleven qubits keep the reference quick and still spread a state over two or three emulated devices;
// an adapter whose backend grows costly with entanglement may ask for fewer with a static member
// `program_qubits`.
template <typename Adapter>
constexpr std::size_t conformance_program_qubits() {
    if constexpr (requires { Adapter::program_qubits; }) {
        return Adapter::program_qubits;
    } else {
        return 11;
    }
}

template <typename Adapter>
class BackendConformance : public ::testing::Test {
  protected:
    static constexpr std::size_t qubits = 12;

    Qubits pick(std::size_t count, const Qubits& taken) { return distinct_qubits(m_rng, qubits, count, taken); }

    FlatMatrix random_start() { return to_std(random_state(qubits, m_rng)); }

    void expect_near(Adapter& backend, const FlatMatrix& expected, const std::string& what) {
        const FlatMatrix actual = backend.amplitudes();
        EXPECT_LE(max_difference(actual, expected), tolerance<typename Adapter::Precision>()) << what;
    }

    std::mt19937_64 m_rng{2024};
};

TYPED_TEST_SUITE_P(BackendConformance);

TYPED_TEST_P(BackendConformance, EveryGateKindMatchesTheDenseReference) {
    TypeParam backend;
    for (const ConformanceKind& kind : conformance_kinds()) {
        for (const bool dagger : {false, true}) {
            for (std::size_t control_count = 0; control_count <= 2; ++control_count) {
                const Qubits targets = this->pick(static_cast<std::size_t>(kind.targets), {});
                const Qubits controls = this->pick(control_count, targets);
                Vantor3::QGate gate(kind.type, targets, controls, kind.parameters);
                gate.set_dagger(dagger);

                const Mat own = gate_matrix(kind.type, kind.parameters, kind.targets);
                const FlatMatrix start = this->random_start();
                const FlatMatrix expected =
                    apply_matrix(start, targets, controls, dagger ? Mat(own.adjoint()) : own);
                backend.init(this->qubits, start);
                backend.apply(gate);
                this->expect_near(backend, expected,
                                  Vantor3::QGate(kind.type, targets, kind.parameters).name() +
                                      (dagger ? " dagger" : "") + " with " + std::to_string(control_count) +
                                      " controls");
            }
        }
    }
}

TYPED_TEST_P(BackendConformance, DenseMatricesMatchTheDenseReference) {
    TypeParam backend;
    unsigned seed = 1;
    for (std::size_t k = 1; k <= 4; ++k) {
        for (const bool dagger : {false, true}) {
            for (std::size_t control_count = 0; control_count <= 2; ++control_count) {
                Qubits targets = this->pick(k, {});
                std::sort(targets.begin(), targets.end());
                const Qubits controls = this->pick(control_count, targets);
                const Mat matrix = random_unitary(static_cast<int>(k), seed++);

                const FlatMatrix start = this->random_start();
                const FlatMatrix expected =
                    apply_matrix(start, targets, controls, dagger ? Mat(matrix.adjoint()) : matrix);
                backend.init(this->qubits, start);
                backend.apply(targets, controls, flatten(matrix), dagger);
                this->expect_near(backend, expected,
                                  std::to_string(k) + " targets" + (dagger ? " dagger" : "") + " with " +
                                      std::to_string(control_count) + " controls");
            }
        }
    }
}

// An oracle gate carries its matrix over its targets in list order (two targets) or ascending order
// (three or more), whatever order they are listed in.
TYPED_TEST_P(BackendConformance, OracleGatesMatchTheDenseReference) {
    TypeParam backend;
    unsigned seed = 100;
    for (std::size_t k = 1; k <= 3; ++k) {
        for (const bool dagger : {false, true}) {
            for (std::size_t control_count = 0; control_count <= 2; ++control_count) {
                const Qubits targets = this->pick(k, {});
                const Qubits controls = this->pick(control_count, targets);
                Vantor3::QGate gate(random_unitary(static_cast<int>(k), seed++), targets);
                gate.control_in_place(controls);
                gate.set_dagger(dagger);

                Qubits bit_order = targets;
                if (k >= 3) {
                    std::sort(bit_order.begin(), bit_order.end());
                }
                const Mat own = gate.oracle_matrix();
                const FlatMatrix start = this->random_start();
                const FlatMatrix expected =
                    apply_matrix(start, bit_order, controls, dagger ? Mat(own.adjoint()) : own);
                backend.init(this->qubits, start);
                backend.apply(gate);
                this->expect_near(backend, expected,
                                  "oracle on " + std::to_string(k) + (dagger ? " dagger" : "") + " with " +
                                      std::to_string(control_count) + " controls");
            }
        }
    }
}

// Five hundred random programs of 4 to 20 gates in every convention (asymmetric two-qubit kinds either
// way round, extra controls, dagger flags, Toffoli and doubly controlled gates, oracles over unsorted
// qubits, barriers), each from its own random start. The same seed gives every backend the same programs,
// over as many qubits as its adapter asks for.
TYPED_TEST_P(BackendConformance, RandomProgramsMatchTheDenseReference) {
    const std::size_t program_qubits = conformance_program_qubits<TypeParam>();
    TypeParam backend;
    std::mt19937_64 rng(500);
    for (int program = 0; program < 500; ++program) {
        const std::vector<Vantor3::QGate> gates =
            random_gates(rng, program_qubits, 4 + rng() % 17, {.wide = true, .barriers = true});
        const FlatMatrix start = to_std(random_state(program_qubits, rng));
        backend.init(program_qubits, start);
        for (const Vantor3::QGate& gate : gates) {
            backend.apply(gate);
        }
        std::string listing;
        for (const std::string& text : describe(gates)) {
            listing += " " + text;
        }
        this->expect_near(backend, apply(gates, start), "program " + std::to_string(program) + ":" + listing);
    }
}

REGISTER_TYPED_TEST_SUITE_P(BackendConformance, EveryGateKindMatchesTheDenseReference,
                            DenseMatricesMatchTheDenseReference, OracleGatesMatchTheDenseReference,
                            RandomProgramsMatchTheDenseReference);

}  // namespace test_support
