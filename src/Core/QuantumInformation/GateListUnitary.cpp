#include "Core/QuantumInformation/GateListUnitary.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>

#include "Core/Kernels/GateArgumentChecks.h"
#include "Core/Kernels/KernelDispatch.h"
#include "Core/Kernels/KernelErrors.h"
#include "Core/QuantumInformation/QuantumInformationErrors.h"

namespace Vantor3::QuantumInformation {

namespace {

// Moves bit j of an index to bit rank[j].
size_t spread_bits(size_t index, const std::vector<size_t>& rank) {
    size_t moved = 0;
    for (size_t j = 0; j < rank.size(); ++j) {
        moved |= ((index >> j) & 1U) << rank[j];
    }
    return moved;
}

bool contains(const std::vector<size_t>& list, size_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

size_t position_in(const std::vector<size_t>& sorted_qubits, size_t qubit) {
    const auto found = std::lower_bound(sorted_qubits.begin(), sorted_qubits.end(), qubit);
    if (found == sorted_qubits.end() || *found != qubit) {
        throw Errors::qubit_outside_block(qubit);
    }
    return static_cast<size_t>(found - sorted_qubits.begin());
}

LocalGate make_local_gate(const QGate& gate, const std::function<size_t(size_t)>& position_of) {
    std::vector<size_t> targets = gate.target_qubits();
    std::sort(targets.begin(), targets.end());
    // Refused here, by the qubit's own number: past this point a qubit is only a position, in a block or
    // in the doubled state a unitary is built on, and the kernel's check would name that position.
    if (const auto repeated = std::adjacent_find(targets.begin(), targets.end()); repeated != targets.end()) {
        throw std::runtime_error(kernel_errors::repeated_target(*repeated));
    }
    const std::vector<size_t> controls = gate.control_qubits();
    // Ascending targets: bit j of this matrix's index belongs to targets[j]. The controls stay out of the
    // matrix and select where the kernel acts.
    GateMatrix m = gate.matrix_expanded();
    if (gate.is_dagger()) {
        m.adjointInPlace();
    }
    if (std::any_of(controls.begin(), controls.end(),
                    [&](size_t control) { return contains(targets, control); })) {
        throw Errors::repeated_qubit_positions();
    }

    LocalGate local;
    std::vector<size_t> qubits = gate.qubits();
    std::sort(qubits.begin(), qubits.end());
    for (const size_t qubit : qubits) {
        (contains(targets, qubit) ? local.targets : local.controls).push_back(position_of(qubit));
    }
    std::vector<size_t> rank(local.targets.size());
    for (size_t j = 0; j < rank.size(); ++j) {
        rank[j] =
            static_cast<size_t>(std::count_if(local.targets.begin(), local.targets.end(),
                                              [&](size_t position) { return position < local.targets[j]; }));
    }
    std::sort(local.targets.begin(), local.targets.end());

    const auto side = static_cast<size_t>(m.rows());
    local.matrix.resize(side * side);
    for (size_t r = 0; r < side; ++r) {
        for (size_t c = 0; c < side; ++c) {
            local.matrix[spread_bits(r, rank) * side + spread_bits(c, rank)] =
                m(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(c));
        }
    }
    return local;
}

void apply_local_gate(std::vector<std::complex<double>>& state, size_t qubit_num, const LocalGate& gate,
                      size_t offset) {
    std::vector<size_t> targets = gate.targets;
    std::vector<size_t> controls = gate.controls;
    for (size_t& target : targets) {
        target += offset;
    }
    for (size_t& control : controls) {
        control += offset;
    }
    Kernels::check_dense_gate_call(state.size(), qubit_num, targets, controls, gate.matrix.size());
    Kernels::apply_dense_gate<double>(std::span<std::complex<double>>(state), qubit_num, targets, controls,
                                      std::span<const std::complex<double>>(gate.matrix), false);
}

Eigen::MatrixXcd local_gates_unitary(const std::vector<LocalGate>& gates, size_t qubit_count) {
    const size_t dim = size_t{1} << qubit_count;
    // The matrix is held flattened row by row as a state of 2k qubits, its row index on the upper k bits,
    // so that applying a gate to the upper bits multiplies the matrix by the gate from the left.
    std::vector<std::complex<double>> flat(dim * dim);
    for (size_t i = 0; i < dim; ++i) {
        flat[i * dim + i] = 1.0;
    }
    for (const LocalGate& gate : gates) {
        apply_local_gate(flat, 2 * qubit_count, gate, qubit_count);
    }
    Eigen::MatrixXcd unitary(static_cast<Eigen::Index>(dim), static_cast<Eigen::Index>(dim));
    for (size_t r = 0; r < dim; ++r) {
        for (size_t c = 0; c < dim; ++c) {
            unitary(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(c)) = flat[r * dim + c];
        }
    }
    return unitary;
}

Eigen::MatrixXcd gate_list_unitary(const std::vector<QGate>& gates,
                                   const std::vector<size_t>& sorted_qubits) {
    const auto position_of = [&](size_t qubit) { return position_in(sorted_qubits, qubit); };
    std::vector<LocalGate> local;
    local.reserve(gates.size());
    for (const QGate& gate : gates) {
        local.push_back(make_local_gate(gate, position_of));
    }
    return local_gates_unitary(local, sorted_qubits.size());
}

}  // namespace Vantor3::QuantumInformation
