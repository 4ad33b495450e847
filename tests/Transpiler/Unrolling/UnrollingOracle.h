#pragma once

// What the unrolling tests check against: the textbook operator of the gate being replaced, over the
// qubits the replacement uses, from the dense reference and never from the library's matrices.

#include <algorithm>
#include <complex>
#include <random>
#include <cstddef>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Support/RandomStates.h"
#include "Transpiler/Decomposition/DecompositionOracle.h"
#include "Transpiler/Support/DenseOracle.h"

namespace unrolling_test {

using Vantor3::GateType;
using Vantor3::QGate;

inline std::vector<size_t> range(size_t first, size_t count) {
    std::vector<size_t> out(count);
    for (size_t j = 0; j < count; ++j) out[j] = first + j;
    return out;
}

// Every qubit of the gates, ascending.
inline std::vector<size_t> qubits_of(const std::vector<QGate>& gates) {
    std::vector<size_t> all;
    for (const QGate& gate : gates) {
        const std::vector<size_t> own = gate.qubits();
        all.insert(all.end(), own.begin(), own.end());
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

// Up to this width the whole unitaries are compared; wider lists are compared on random states, which
// two different unitaries map alike with probability zero.
inline constexpr size_t full_unitary_width = 6;

inline test_support::Vec applied(const std::vector<QGate>& gates, const std::vector<size_t>& qubits,
                                 test_support::Vec state) {
    const auto bit_of = [&qubits](size_t q) {
        return static_cast<size_t>(std::find(qubits.begin(), qubits.end(), q) - qubits.begin());
    };
    for (const QGate& gate : gates) transpiler_test::apply_gate(gate, state, bit_of);
    return state;
}

// The largest entry of |U(pieces) - U(source)| over the qubits of both, global phase included (or
// aligned first when `up_to_phase`).
inline double error_between(const std::vector<QGate>& pieces, const std::vector<QGate>& source, bool up_to_phase) {
    std::vector<QGate> both = pieces;
    both.insert(both.end(), source.begin(), source.end());
    const std::vector<size_t> qubits = qubits_of(both);
    if (qubits.size() <= full_unitary_width) {
        const auto u = decomposition_oracle::unitary(pieces, qubits);
        const auto v = decomposition_oracle::unitary(source, qubits);
        return up_to_phase ? decomposition_oracle::distance_up_to_phase(u, v) : decomposition_oracle::distance(u, v);
    }
    std::mt19937_64 engine(qubits.size());
    double worst = 0;
    for (int trial = 0; trial < 2; ++trial) {
        const test_support::Vec state = test_support::random_state(qubits.size(), engine).normalized();
        const test_support::Vec a = applied(pieces, qubits, state);
        const test_support::Vec b = applied(source, qubits, state);
        const std::complex<double> overlap = a.dot(b);
        const std::complex<double> phase = up_to_phase && std::abs(overlap) > 0 ? overlap / std::abs(overlap) : 1.0;
        worst = std::max(worst, (phase * a - b).cwiseAbs().maxCoeff());
    }
    return worst;
}

inline double exact_error(const std::vector<QGate>& pieces, const std::vector<QGate>& source) {
    return error_between(pieces, source, false);
}

inline double exact_error(const std::vector<QGate>& pieces, const QGate& source) {
    return exact_error(pieces, std::vector<QGate>{source});
}

// The same, up to a global phase.
inline double phase_free_error(const std::vector<QGate>& pieces, const std::vector<QGate>& source) {
    return error_between(pieces, source, true);
}

inline size_t count_of(const std::vector<QGate>& gates, GateType type) {
    return static_cast<size_t>(
        std::count_if(gates.begin(), gates.end(), [type](const QGate& g) { return g.gate_type() == type; }));
}

inline size_t two_qubit_count(const std::vector<QGate>& gates) {
    return static_cast<size_t>(
        std::count_if(gates.begin(), gates.end(), [](const QGate& g) { return g.qubits_num() == 2; }));
}

// The widest gate, barriers aside.
inline size_t widest(const std::vector<QGate>& gates) {
    size_t widest = 0;
    for (const QGate& gate : gates) {
        if (gate.gate_type() != GateType::BARRIER) widest = std::max(widest, gate.qubits_num());
    }
    return widest;
}

}  // namespace unrolling_test
