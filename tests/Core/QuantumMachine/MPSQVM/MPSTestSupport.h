#pragma once

// The MPS backend and the CPU state vector driven through the same backend calls, as the executor makes
// them, so that every gate can be checked against the dense state.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"
#include "Core/QuantumMachine/ExecutorSupport.h"
#include "Core/QuantumMachine/MPSQVM/QStateMPS.h"
#include "Support/Assertions.h"
#include "Support/ErrorCapture.h"
#include "Support/RandomStates.h"

namespace mps_test {

using Complex = std::complex<double>;
using Amplitudes = std::vector<Complex>;
using Vantor3::GateType;

// Every failure of the backend derives from std::exception; the tests compare its text.
template <typename Call>
std::string error_text(Call&& call) {
    return test_support::error_text<std::exception>(call);
}

inline Vantor3::QStateMPS zero_state(size_t n) {
    Vantor3::QStateMPS state;
    state.set_qubits_num(n);
    state.init_state();
    return state;
}

// The chain built from held amplitudes, as the executor starts a run from an initial state.
inline Vantor3::QStateMPS state_from_amplitudes(size_t n, const Amplitudes& amplitudes) {
    Vantor3::QStateMPS state;
    state.set_qubits_num(n);
    state.init_state(n, amplitudes);
    state.init_state();
    return state;
}

inline Eigen::MatrixXcd random_unitary(size_t side, std::mt19937_64& rng) {
    return test_support::random_unitary(std::countr_zero(side), static_cast<unsigned>(rng()));
}

inline Amplitudes random_amplitudes(size_t n, std::mt19937_64& rng) {
    return test_support::random_amplitudes(n, rng());
}

using test_support::max_difference;

// The projectors are left out: they may annihilate a random state.
inline std::vector<GateType> unitary_kinds() {
    std::vector<GateType> kinds;
    for (const auto& traits : Vantor3::gate_traits_table) {
        if (traits.role == Vantor3::GateRole::unitary) {
            kinds.push_back(traits.type);
        }
    }
    return kinds;
}

// A random gate of any unitary kind or an oracle of one to three targets, with up to three controls and
// a random dagger flag.
inline Vantor3::QGate random_gate(size_t n, std::mt19937_64& rng) {
    static const std::vector<GateType> kinds = unitary_kinds();
    std::uniform_real_distribution<double> angle(-3.2, 3.2);
    // Oracles of one to three targets beside the kinds.
    std::uniform_int_distribution<size_t> pick(0, kinds.size() + 2);
    const size_t choice = pick(rng);
    Vantor3::QGate gate;
    if (choice < kinds.size()) {
        const auto shape = *Vantor3::fixed_gate_shape(kinds[choice]);
        if (shape.targets > n) {
            return random_gate(n, rng);
        }
        std::vector<double> parameters(shape.parameters);
        for (double& p : parameters) {
            p = angle(rng);
        }
        gate =
            Vantor3::QGate(kinds[choice], test_support::distinct_qubits(rng, n, shape.targets), parameters);
    } else {
        const size_t targets = std::min(n, choice - kinds.size() + 1);
        gate = Vantor3::QGate(random_unitary(size_t{1} << targets, rng),
                              test_support::distinct_qubits(rng, n, targets));
    }
    std::uniform_int_distribution<size_t> control_count(0,
                                                        std::min<size_t>(3, n - gate.target_qubits().size()));
    std::vector<size_t> free;
    for (size_t q = 0; q < n; ++q) {
        const auto targets = gate.target_qubits();
        if (std::find(targets.begin(), targets.end(), q) == targets.end()) {
            free.push_back(q);
        }
    }
    std::shuffle(free.begin(), free.end(), rng);
    free.resize(control_count(rng));
    if (!free.empty()) {
        gate.control_in_place(free);
    }
    gate.set_dagger(std::bernoulli_distribution(0.5)(rng));
    return gate;
}

inline const std::vector<Complex> hadamard{M_SQRT1_2, M_SQRT1_2, M_SQRT1_2, -M_SQRT1_2};
inline const std::vector<Complex> cnot{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0};
inline const std::vector<Complex> x_gate{0, 1, 1, 0};

// (|0...0> + |1...1>) / sqrt(2) by a Hadamard and a ladder of CNOTs: every bond holds two values.
inline Vantor3::QStateMPS ghz(size_t n) {
    Vantor3::QStateMPS state = zero_state(n);
    state.apply_single_gate(0, hadamard, false, GateType::H);
    for (size_t q = 0; q + 1 < n; ++q) {
        state.apply_double_gate(q, q + 1, cnot, false, GateType::CNOT);
    }
    return state;
}

// The two backends side by side.
struct BackendPair {
    Vantor3::QStateCPU<double> cpu;
    Vantor3::QStateMPS mps;

    explicit BackendPair(size_t n) {
        cpu.set_qubits_num(n);
        cpu.init_state();
        mps = zero_state(n);
    }

    BackendPair(size_t n, const Amplitudes& start) {
        cpu.init_state(n, start);
        mps = state_from_amplitudes(n, start);
    }

    Amplitudes cpu_state() { return {cpu.current_state().begin(), cpu.current_state().end()}; }

    // The calls of the executor for one gate, with its controls ascending.
    void apply(const Vantor3::QGate& gate) {
        const bool dagger = gate.is_dagger();
        std::vector<size_t> targets = gate.target_qubits();
        std::vector<size_t> controls = gate.control_qubits();
        std::sort(controls.begin(), controls.end());
        if (targets.size() <= 2) {
            auto matrix = Vantor3::executor::row_major(gate.matrix(false));
            each([&](auto& backend) {
                auto copy = matrix;
                auto own_controls = controls;
                if (targets.size() == 1 && controls.empty()) {
                    backend.apply_single_gate(targets[0], copy, dagger, gate.gate_type());
                } else if (targets.size() == 1) {
                    backend.apply_single_gate_with_control(targets[0], own_controls, copy, dagger,
                                                           gate.gate_type());
                } else if (controls.empty()) {
                    backend.apply_double_gate(targets[0], targets[1], copy, dagger, gate.gate_type());
                } else {
                    backend.apply_double_gate_with_control(targets[0], targets[1], own_controls, copy, dagger,
                                                           gate.gate_type());
                }
            });
        } else {
            apply_dense(targets, controls, Vantor3::executor::row_major(gate.matrix_expanded()), dagger);
        }
    }

    // A dense matrix (bit j the j-th smallest qubit), as gates of three or more targets and Kraus
    // operators arrive.
    void apply_dense(const std::vector<size_t>& qubits, const std::vector<size_t>& controls,
                     const Amplitudes& matrix, bool dagger) {
        each([&](auto& backend) {
            auto copy = matrix;
            auto own_qubits = qubits;
            if (controls.empty()) {
                backend.apply_gate(own_qubits, copy, dagger);
            } else {
                backend.apply_control_gate(own_qubits, controls, copy, dagger);
            }
        });
    }

    template <typename Call>
    void each(Call&& call) {
        call(cpu);
        call(mps);
    }
};

}  // namespace mps_test
