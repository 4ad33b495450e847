#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <Eigen/Dense>

namespace Vantor3::GateUnitaryMatrixUtils {

// The one-qubit matrix U controlled by index bit 1, acting on bit 0.
Eigen::Matrix4cd get_controlled_unitary(const Eigen::Matrix2cd& U);

// The one-qubit matrix U controlled by index bit 0, acting on bit 1.
Eigen::Matrix4cd get_inverse_controlled_unitary(const Eigen::Matrix2cd& U);

// Embeds U, written over the targets in ascending qubit order, into the matrix over controls and
// targets together, again in ascending qubit order (the lowest qubit on bit 0): U where every
// control bit is 1, the identity elsewhere. U must be square of side 2^targets.size(), and every
// qubit may appear only once across both lists.
Eigen::MatrixXcd get_multi_controlled_unitary(const Eigen::MatrixXcd& U, const std::vector<size_t>& controls,
                                              const std::vector<size_t>& targets);

}  // namespace Vantor3::GateUnitaryMatrixUtils

// Every string obtained from s by giving each of its '0' characters the value '0' or '1', in increasing
// order of value when s holds only '0' and '1' (the first character is the most significant).
std::vector<std::string> generateBinarySeries(const std::string& s);

// Appends to `out` every combination of '0' and '1' at positions[depth..], the first position varying
// slowest; all other characters are copied from s.
void generateCombinations(const std::string& s, const std::vector<int>& positions, int depth,
                          std::vector<std::string>& out);
