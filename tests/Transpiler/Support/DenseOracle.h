#pragma once

// Gate lists applied to states too large for a full operator: each gate's textbook operator over its
// own qubits (from the shared dense reference) applied by bit extraction, qubit q on bit bit_of(q).

#include <algorithm>
#include <vector>

#include "Support/DenseReference.h"

namespace transpiler_test {

using Vantor3::QGate;

template <typename BitOf>
void apply_gate(const QGate& gate, test_support::Vec& state, BitOf bit_of) {
    test_support::Qubits qubits = gate.qubits();
    std::sort(qubits.begin(), qubits.end());
    qubits.erase(std::unique(qubits.begin(), qubits.end()), qubits.end());
    test_support::Qubits bits;
    for (const size_t q : qubits) {
        bits.push_back(bit_of(q));
    }
    const auto applied = test_support::apply_matrix(test_support::to_std(state), bits, {},
                                                    test_support::gate_operator(gate, qubits));
    state = test_support::to_dense(applied);
}

}  // namespace transpiler_test
