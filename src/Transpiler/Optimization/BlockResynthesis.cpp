#include "Transpiler/Optimization/BlockResynthesis.h"

#include <algorithm>
#include <complex>
#include <cstddef>

#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Transpiler/Optimization/MatrixFunctions.h"
#include "Transpiler/Optimization/UnitaryGates.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

// A singular value of the realignment above this counts as present.
constexpr double kSingularValueFloor = 1e-6;
// Largest entry error with which a product replacement still counts as the block itself, global phase
// included; rounding in a block's product stays far below it.
constexpr double kExactEntries = 1e-12;
// The row-0 entries of block (0, 0) above this (squared magnitude) make it the pivot block.
constexpr double kPivotFloor = 1e-10;

Eigen::Matrix2cd sub_block(const Eigen::Matrix4cd& u, int row_block, int column_block) {
    return u.block<2, 2>(2 * row_block, 2 * column_block);
}

// The block's unitary over its ascending qubit pair, the lower qubit on bit 0; refused gates throw.
Eigen::Matrix4cd block_unitary(const DAGQCircuit& dag, const Block2q& block, size_t low, size_t high) {
    const Eigen::Matrix2cd identity = Eigen::Matrix2cd::Identity();
    Eigen::Matrix4cd u = Eigen::Matrix4cd::Identity();
    for (const size_t id : block.node_ids) {
        const QGate& gate = dag.node_index[id]->gate;
        const std::vector<size_t> qubits = gate.qubits();
        if (qubits.size() == 1) {
            const Eigen::Matrix2cd m = gate.matrix(true);
            if (qubits[0] == low) {
                u = Utils::tensor_product(identity, m) * u;
            } else if (qubits[0] == high) {
                u = Utils::tensor_product(m, identity) * u;
            } else {
                throw TranspilerErrors::block_gate_off_block_qubits();
            }
            continue;
        }
        const bool on_pair = qubits.size() == 2 && std::min(qubits[0], qubits[1]) == low &&
                             std::max(qubits[0], qubits[1]) == high;
        if (!on_pair) {
            throw TranspilerErrors::block_gate_off_block_qubits();
        }
        u = Eigen::Matrix4cd(gate.matrix(true)) * u;
    }
    return u;
}

// A multiple of the identity, within the entry tolerance.
bool is_scalar(const Eigen::Matrix2cd& m) {
    return std::abs(m(0, 1)) <= kExactEntries && std::abs(m(1, 0)) <= kExactEntries &&
           std::abs(m(0, 0) - m(1, 1)) <= kExactEntries;
}

// The gates of a block whose unitary is high (x) low: a factor that is a multiple of the identity is
// dropped and its phase moves to the other, so the replacement keeps the global phase too; when both
// are, a phase that is not 1 stays as a U4 on the low qubit.
void emit_product(QCircuit& replacement, Eigen::Matrix2cd high, Eigen::Matrix2cd low, size_t high_qubit,
                  size_t low_qubit) {
    const bool keep_high = !is_scalar(high);
    if (!keep_high) {
        low *= high(0, 0);
    }
    if (keep_high && is_scalar(low)) {
        replacement << matrix_to_u4(high_qubit, high * low(0, 0));
        return;
    }
    if (keep_high) {
        replacement << matrix_to_u4(high_qubit, high);
    }
    if (keep_high || !is_scalar(low) || std::abs(low(0, 0) - 1.0) > kExactEntries) {
        replacement << matrix_to_u4(low_qubit, low);
    }
}

}  // namespace

bool is_tensor_product(const Eigen::Matrix4cd& u) {
    // Column 2I + J of the realignment is block (I, J) read row by row; a product has rank one.
    Eigen::Matrix4cd realigned;
    for (int row_block = 0; row_block < 2; ++row_block) {
        for (int column_block = 0; column_block < 2; ++column_block) {
            for (int a = 0; a < 2; ++a) {
                for (int b = 0; b < 2; ++b) {
                    realigned(2 * a + b, 2 * row_block + column_block) = u(2 * row_block + a, 2 * column_block + b);
                }
            }
        }
    }
    const Eigen::Vector4d singular_values = Eigen::JacobiSVD<Eigen::Matrix4cd>(realigned).singularValues();
    return (singular_values.array() > kSingularValueFloor).count() == 1;
}

void decomposeTensorProduct(const Eigen::Matrix4cd& u, Eigen::Matrix2cd& a, Eigen::Matrix2cd& b) {
    for (int row_block = 0; row_block < 2; ++row_block) {
        for (int column_block = 0; column_block < 2; ++column_block) {
            a(row_block, column_block) = std::sqrt(sub_block(u, row_block, column_block).determinant());
        }
    }
    const bool first_pivot = std::norm(u(0, 0)) > kPivotFloor || std::norm(u(0, 1)) > kPivotFloor;
    const int pivot_column = first_pivot ? 0 : 1;
    b = sub_block(u, 0, pivot_column) / a(0, pivot_column);
    // The square roots fix each entry of a up to sign; the sign that reproduces the block better wins, so
    // a nearly product block keeps its correct sign whatever its small residue.
    for (int row_block = 0; row_block < 2; ++row_block) {
        for (int column_block = 0; column_block < 2; ++column_block) {
            const Eigen::Matrix2cd x = sub_block(u, row_block, column_block);
            const std::complex<double> entry = a(row_block, column_block);
            if ((x + entry * b).squaredNorm() < (x - entry * b).squaredNorm()) {
                a(row_block, column_block) = -entry;
            }
        }
    }
}

void task(DAGQCircuit& dag, const Block2q& block, int i, std::vector<QCircuit>& results,
          std::vector<char>& changed) {
    size_t two_qubit_gates = 0;
    for (const size_t id : block.node_ids) {
        const QGate& gate = dag.node_index[id]->gate;
        if (!is_product_unitary(gate)) {
            return;
        }
        two_qubit_gates += gate.qubits_num() == 2 ? 1 : 0;
    }
    if (two_qubit_gates <= 1) {
        return;
    }
    const size_t low = std::min(block.qubits.at(0), block.qubits.at(1));
    const size_t high = std::max(block.qubits.at(0), block.qubits.at(1));
    const Eigen::Matrix4cd u = block_unitary(dag, block, low, high);
    const auto index = static_cast<size_t>(i);

    if (is_tensor_product(u)) {
        Eigen::Matrix2cd on_high;
        Eigen::Matrix2cd on_low;
        decomposeTensorProduct(u, on_high, on_low);
        // The factors replace the block only when they reproduce it entry by entry; otherwise the
        // oracle carries it. A nearly product block, such as a tiny two-qubit rotation, is thus never
        // rounded to a product.
        if ((Utils::tensor_product(on_high, on_low) - u).cwiseAbs().maxCoeff() <= kExactEntries) {
            emit_product(results[index], on_high, on_low, high, low);
            changed[index] = 1;
            return;
        }
    }
    results[index] << QOracle({low, high}, u);
    changed[index] = 1;
}

}  // namespace Vantor3
