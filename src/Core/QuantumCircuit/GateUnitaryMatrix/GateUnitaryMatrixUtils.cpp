/*
 * Builds controlled gate matrices and enumerates bit strings. The two 4x4 helpers place a 2x2
 * block with the control on the high or on the low bit. get_multi_controlled_unitary checks its
 * qubit lists and embeds a target matrix into an identity over all listed qubits in ascending
 * order, so its size depends on how many qubits are listed, not on their numbers.
 * generateBinarySeries finds the '0' characters of a string and has generateCombinations write out
 * every way of setting them to '0' or '1'.
 */
#include "Core/QuantumCircuit/GateUnitaryMatrix/GateUnitaryMatrixUtils.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "Core/QuantumCircuit/CircuitErrors.h"
#include "Core/Utilities/ErrorReport.h"

namespace Vantor3::GateUnitaryMatrixUtils {

namespace {

// A matrix over this many qubits or more has at least 2^64 entries.
constexpr size_t kUnallocatableQubits = 32;

}  // namespace

// The block sits on indices 2 and 3, where bit 1 is set, so bit 1 is the control and bit 0 the
// target.
Eigen::Matrix4cd get_controlled_unitary(const Eigen::Matrix2cd& U) {
    Eigen::Matrix4cd m = Eigen::Matrix4cd::Identity();
    m.bottomRightCorner<2, 2>() = U;
    return m;
}

// The block sits on indices 1 and 3, where bit 0 is set, so bit 0 is the control and bit 1 the
// target: get_controlled_unitary with its two qubits exchanged.
Eigen::Matrix4cd get_inverse_controlled_unitary(const Eigen::Matrix2cd& U) {
    Eigen::Matrix4cd m = Eigen::Matrix4cd::Identity();
    m(1, 1) = U(0, 0);
    m(1, 3) = U(0, 1);
    m(3, 1) = U(1, 0);
    m(3, 3) = U(1, 1);
    return m;
}

Eigen::MatrixXcd get_multi_controlled_unitary(const Eigen::MatrixXcd& U, const std::vector<size_t>& controls,
                                              const std::vector<size_t>& targets) {
    if (U.rows() != U.cols()) {
        VANTOR3_THROW(circuit_errors::matrix_not_square);
    }
    std::vector<size_t> qubits = controls;
    qubits.insert(qubits.end(), targets.begin(), targets.end());
    // Checks run in a fixed order: shape, empty lists, repeated qubit, then size, so a repeat is
    // reported before a wrong size.
    if (qubits.empty()) {
        VANTOR3_THROW_AS(std::invalid_argument, circuit_errors::no_qubits_given);
    }
    // Sorting puts duplicates side by side for adjacent_find and fixes bit k of each index to the
    // k-th lowest qubit.
    std::sort(qubits.begin(), qubits.end());
    const auto repeated = std::adjacent_find(qubits.begin(), qubits.end());
    if (repeated != qubits.end()) {
        VANTOR3_THROW(circuit_errors::qubit_given_twice_among_all(*repeated));
    }
    // The count test comes first so that the shift stays in range; U must be 2^t square for t
    // targets, e.g. 4x4 for two.
    if (targets.size() >= kUnallocatableQubits || U.rows() != (Eigen::Index{1} << targets.size())) {
        VANTOR3_THROW(circuit_errors::matrix_side_mismatch(U.rows(), targets.size()));
    }
    if (controls.empty()) {
        return U;
    }
    // The result's side is 2^n for all n listed qubits; from 32 on it is refused before anything
    // is allocated.
    if (qubits.size() >= kUnallocatableQubits) {
        throw std::bad_alloc();
    }

    // Bit k of an index belongs to qubits[k]. Every affected index has all control bits set; the
    // target bits spell the row or column of U, its bit 0 on the lowest target.
    std::uint64_t control_mask = 0;
    std::vector<std::uint64_t> target_bits;
    for (size_t k = 0; k < qubits.size(); ++k) {
        const bool is_target = std::find(targets.begin(), targets.end(), qubits[k]) != targets.end();
        if (is_target) {
            target_bits.push_back(std::uint64_t{1} << k);
        } else {
            control_mask |= std::uint64_t{1} << k;
        }
    }
    // affected[j] is the full index whose control bits are all set and whose target bits spell j.
    // Example: controls {0,1}, target {2}, U = X give control_mask 3, target_bits {4} and affected
    // {3,7}.
    std::vector<Eigen::Index> affected(static_cast<size_t>(U.rows()));
    for (size_t j = 0; j < affected.size(); ++j) {
        std::uint64_t index = control_mask;
        for (size_t bit = 0; bit < target_bits.size(); ++bit) {
            if ((j >> bit) & 1U) {
                index |= target_bits[bit];
            }
        }
        affected[j] = static_cast<Eigen::Index>(index);
    }

    // Indices outside affected keep the identity, so the gate acts only when every control bit is
    // set; in the example, 011 and 111 swap in an 8x8 identity.
    const Eigen::Index side = Eigen::Index{1} << qubits.size();
    Eigen::MatrixXcd result = Eigen::MatrixXcd::Identity(side, side);
    for (size_t col = 0; col < affected.size(); ++col) {
        for (size_t row = 0; row < affected.size(); ++row) {
            result(affected[row], affected[col]) =
                U(static_cast<Eigen::Index>(row), static_cast<Eigen::Index>(col));
        }
    }
    return result;
}

}  // namespace Vantor3::GateUnitaryMatrixUtils

// Depth-first: each level sets one position to '0' and then '1', so the 2^k results count in
// binary with the first position as the most significant bit. depth must be in 0..positions.size()
// and each position inside s.
void generateCombinations(const std::string& s, const std::vector<int>& positions, int depth,
                          std::vector<std::string>& out) {
    if (depth < 0 || static_cast<size_t>(depth) > positions.size()) {
        throw std::invalid_argument(Vantor3::circuit_errors::combination_depth(depth, positions.size()));
    }
    if (static_cast<size_t>(depth) == positions.size()) {
        out.push_back(s);
        return;
    }
    // The copy carries the choices made so far into both branches.
    std::string copy = s;
    const int position = positions[static_cast<size_t>(depth)];
    if (position < 0 || static_cast<size_t>(position) >= s.size()) {
        throw std::invalid_argument(Vantor3::circuit_errors::combination_position(position, s.size()));
    }
    copy[static_cast<size_t>(position)] = '0';
    generateCombinations(copy, positions, depth + 1, out);
    copy[static_cast<size_t>(position)] = '1';
    generateCombinations(copy, positions, depth + 1, out);
}

// Example: "1010" has zeros at 1 and 3 and gives 1010, 1011, 1110, 1111; a string with no '0'
// gives only itself.
std::vector<std::string> generateBinarySeries(const std::string& s) {
    std::vector<int> positions;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '0') {
            positions.push_back(static_cast<int>(i));
        }
    }
    std::vector<std::string> series;
    generateCombinations(s, positions, 0, series);
    return series;
}
