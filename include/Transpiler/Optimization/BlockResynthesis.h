#pragma once

// Resynthesis of one two-qubit block, the step that OptimizationPass::unitary_synthesis runs on every
// block of a DAG.

#include <Eigen/Dense>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Transpiler/DAGQCircuit.h"

namespace Vantor3 {

// Resynthesises block i of the DAG when it holds two or more two-qubit gates and only unitary gates:
// writes its replacement to results[i] and sets changed[i] to 1. When the block's unitary is, entry by
// entry within 1e-12, a product of one-qubit unitaries, the replacement is a U4 gate per factor that is
// not a multiple of the identity, the one on the higher qubit first, with the global phase kept;
// otherwise one ORACLE on the ascending qubit pair. Reads the DAG only and writes nothing else, so blocks may run concurrently.
// A one-qubit gate on neither block qubit throws "unitary_synthesis error".
void task(DAGQCircuit& dag, const Block2q& block, int i, std::vector<QCircuit>& results,
          std::vector<char>& changed);

// Whether the 4x4 matrix is, within 1e-6 on the singular values of its realignment, a Kronecker product
// of two 2x2 matrices.
bool is_tensor_product(const Eigen::Matrix4cd& u);

// Factors u as a (x) b, a on the more significant index bit, with det b = 1. Meaningful only for a u that
// passes is_tensor_product; callers check the product when they need it exact.
void decomposeTensorProduct(const Eigen::Matrix4cd& u, Eigen::Matrix2cd& a, Eigen::Matrix2cd& b);

}  // namespace Vantor3
