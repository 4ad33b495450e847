#include "Core/QuantumCircuit/BlockUnitary.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>
#include <string>

#include "Core/Kernels/KernelDispatch.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"

namespace Vantor3::BlockUnitary {

namespace {

// Moves bit j of an index to bit rank[j].
size_t spread_bits(size_t index, const std::vector<size_t>& rank) {
    size_t moved = 0;
    for (size_t j = 0; j < rank.size(); ++j) {
        moved |= ((index >> j) & 1U) << rank[j];
    }
    return moved;
}

}  // namespace

size_t position_in(const std::vector<size_t>& sorted_qubits, size_t qubit) {
    const auto found = std::lower_bound(sorted_qubits.begin(), sorted_qubits.end(), qubit);
    if (found == sorted_qubits.end() || *found != qubit) {
        throw std::runtime_error("Error: qubit " + std::to_string(qubit) +
                                 " of a gate is not among the block's qubits.");
    }
    return static_cast<size_t>(found - sorted_qubits.begin());
}

LocalGate make_local_gate(const QGate& gate, const std::function<size_t(size_t)>& position_of) {
    std::vector<size_t> qubits = gate.qubits();
    std::sort(qubits.begin(), qubits.end());
    // Ascending qubits: bit j of this matrix's index belongs to qubits[j].
    const GateMatrix m = gate.matrix(true);

    LocalGate local;
    for (const size_t qubit : qubits) {
        local.positions.push_back(position_of(qubit));
    }
    std::vector<size_t> rank(qubits.size());
    for (size_t j = 0; j < qubits.size(); ++j) {
        rank[j] = static_cast<size_t>(
            std::count_if(local.positions.begin(), local.positions.end(),
                          [&](size_t position) { return position < local.positions[j]; }));
    }
    std::sort(local.positions.begin(), local.positions.end());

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
    std::vector<size_t> targets = gate.positions;
    for (size_t& target : targets) {
        target += offset;
    }
    Kernels::apply_dense_gate<double>(std::span<std::complex<double>>(state), qubit_num, targets, {},
                                      std::span<const std::complex<double>>(gate.matrix), false);
}

Eigen::MatrixXcd gates_unitary(const std::vector<QGate>& gates, const std::vector<size_t>& sorted_qubits) {
    const size_t k = sorted_qubits.size();
    const size_t dim = size_t{1} << k;
    const auto position_of = [&](size_t qubit) { return position_in(sorted_qubits, qubit); };
    // The matrix is held flattened row by row as a state of 2k qubits, its row index on the upper k bits,
    // so that applying a gate to the upper bits multiplies the matrix by the gate from the left.
    std::vector<std::complex<double>> flat(dim * dim);
    for (size_t i = 0; i < dim; ++i) {
        flat[i * dim + i] = 1.0;
    }
    for (const QGate& gate : gates) {
        apply_local_gate(flat, 2 * k, make_local_gate(gate, position_of), k);
    }
    Eigen::MatrixXcd unitary(static_cast<Eigen::Index>(dim), static_cast<Eigen::Index>(dim));
    for (size_t r = 0; r < dim; ++r) {
        for (size_t c = 0; c < dim; ++c) {
            unitary(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(c)) = flat[r * dim + c];
        }
    }
    return unitary;
}

std::array<double, 4> u4_angles(const Eigen::MatrixXcd& a) {
    const std::complex<double> det = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
    const double arg_det = std::arg(det);
    const double arg_11 = std::arg(a(1, 1));
    const double arg_10 = std::arg(a(1, 0));
    return {arg_det / 2, arg_11 + arg_10 - arg_det, 2 * std::atan2(std::abs(a(1, 0)), std::abs(a(0, 0))),
            arg_11 - arg_10};
}

QGate gate_from_unitary(const std::vector<size_t>& sorted_qubits, const Eigen::MatrixXcd& unitary) {
    if (sorted_qubits.size() == 1) {
        const auto [alpha, beta, gamma, delta] = u4_angles(unitary);
        return QGateImplementation::getInstance().implement(GateType::U4, {sorted_qubits[0]}, {},
                                                            {alpha, beta, gamma, delta});
    }
    return Oracle(sorted_qubits, unitary);
}

}  // namespace Vantor3::BlockUnitary
