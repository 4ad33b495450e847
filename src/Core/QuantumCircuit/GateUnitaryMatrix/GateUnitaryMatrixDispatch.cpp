/*
 * Turns a gate kind and its angles into a unitary matrix. stored_matrix is the one switch over
 * kinds: fixed kinds come from the shared constant table, angle kinds are built by the
 * GateUnitaryMatrix factories once their parameter count is checked, and any other kind is refused
 * with the calling entry's name. get_unitary_matrix returns that stored form as it is.
 * get_unitary_matrix_order also reads the gate's target list and, for CNOT, CU, RZX, two-target
 * oracles and TOFFOLI, reorders the matrix to fit the order the qubits were given in. Qubit
 * exchange uses the permutation held by the SingletonPermutation instance, built once on first
 * use.
 */
#include <fmt/format.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "Core/QuantumCircuit/CircuitErrors.h"
#include "Core/QuantumCircuit/GateUnitaryMatrix/GateUnitaryMatrix.h"
#include "Core/QuantumCircuit/GateUnitaryMatrix/GateUnitaryMatrixUtils.h"
#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/Utilities/ErrorReport.h"

namespace Vantor3 {

namespace {

// Builds a permutation whose entry i is the i-th listed index; the list has to hold each of 0..n-1
// exactly once to be a permutation.
SingletonPermutation::Permutation permutation(std::initializer_list<int> indices) {
    SingletonPermutation::Permutation p(static_cast<Eigen::Index>(indices.size()));
    Eigen::Index position = 0;
    for (int index : indices) {
        p.indices()[position++] = index;
    }
    return p;
}

// Marked noreturn so that the default case of stored_matrix needs no return statement after the
// call.
[[noreturn]] void invalid_gate_type(GateType type, std::string_view function) {
    throw_reported(__FILE__, __LINE__, function, circuit_errors::invalid_gate_type(static_cast<int>(type)));
}

// The parameters of a kind of fixed shape, refused when there are too few of them.
const std::vector<double>& checked_parameters(GateType type, const std::vector<double>& params,
                                              std::string_view function) {
    // fixed_gate_shape gives the count the kind requires, and extra parameters pass because
    // callers read only the first few. Example: U3 needs 3, so a list of 2 throws and a list of 4
    // passes.
    const size_t needed = fixed_gate_shape(type)->parameters;
    if (params.size() < needed) {
        throw_reported(
            __FILE__, __LINE__, function,
            circuit_errors::too_few_matrix_parameters(gate_type_to_name.at(type), params.size(), needed));
    }
    return params;
}

// Unlike parameters, the target count must match exactly, which keeps the targets[0], targets[1]
// and targets[2] reads in get_unitary_matrix_order in range.
void require_targets(const QGate& gate, std::string_view function) {
    const size_t needed = fixed_gate_shape(gate.gate_type())->targets;
    const size_t given = gate.target_qubits().size();
    if (given != needed) {
        throw_reported(__FILE__, __LINE__, function,
                       circuit_errors::wrong_matrix_target_count(gate.name(), given, needed));
    }
}

// The stored form; `function` names the public entry in the error line.
Eigen::MatrixXcd stored_matrix(GateType type, const std::vector<double>& params, std::string_view function) {
    namespace G = GateUnitaryMatrix;
    // Checked on use, so that kinds without a matrix here report their type rather than their parameters.
    auto p = [&]() -> const std::vector<double>& { return checked_parameters(type, params, function); };
    const ConstUnitaryMatrixData& c = get_const_unitary_data();
    // clang-format off
    switch (type) {
        case GateType::P0: return c.P0;
        case GateType::P1: return c.P1;
        case GateType::I: return c.I;
        case GateType::X: return c.X;
        case GateType::Y: return c.Y;
        case GateType::Z: return c.Z;
        case GateType::X1: return c.X1;
        case GateType::Y1: return c.Y1;
        case GateType::Z1: return c.Z1;
        case GateType::H: return c.H;
        case GateType::T: return c.T;
        case GateType::S: return c.S;
        case GateType::P00: return c.P00;
        case GateType::P11: return c.P11;
        case GateType::CNOT: return c.CNOT;
        case GateType::CZ: return c.CZ;
        case GateType::MS: return c.MS;
        case GateType::ISWAP: return c.ISWAP;
        case GateType::SQISWAP: return c.SQISWAP;
        case GateType::SWAP: return c.SWAP;
        case GateType::TOFFOLI: return c.TOFFOLI;
        // From here on each kind reads only as many parameters as its factory takes; p() runs the
        // count check on each call, so a short list throws before any index is read.
        case GateType::P: return G::P(p()[0]);
        case GateType::RX: return G::RX(p()[0]);
        case GateType::RY: return G::RY(p()[0]);
        case GateType::RZ: return G::RZ(p()[0]);
        case GateType::U1: return G::U1(p()[0]);
        case GateType::CP: return G::CP(p()[0]);
        case GateType::RYY: return G::RYY(p()[0]);
        case GateType::RXX: return G::RXX(p()[0]);
        case GateType::RZZ: return G::RZZ(p()[0]);
        case GateType::RZX: return G::RZX(p()[0]);
        case GateType::RPHI: return G::RPHI(p()[0], p()[1]);
        case GateType::U2: return G::U2(p()[0], p()[1]);
        case GateType::U3: return G::U3(p()[0], p()[1], p()[2]);
        case GateType::U4: return G::U4(p()[0], p()[1], p()[2], p()[3]);
        case GateType::CU: return G::CU(p()[0], p()[1], p()[2], p()[3]);
        // Reached by ORACLE and any kind not listed above; it throws, so control never falls off
        // the end of the function.
        default: invalid_gate_type(type, function);
    }
    // clang-format on
}

// Swaps the roles of the two qubits of a 4x4 matrix: the permutation {0,2,1,3} exchanges basis
// states 1 (01) and 2 (10), and P*m*P^T moves rows and columns together. Example: a CNOT
// controlled on bit 1 becomes one controlled on bit 0.
Eigen::MatrixXcd exchange_two_qubits(const Eigen::MatrixXcd& m) {
    const auto& exchange = SingletonPermutation::get_instance().two_qubit_exchange;
    return exchange * m * exchange.transpose();
}

}  // namespace

// Each table is a reordering of basis indices; only two_qubit_exchange is read in this file.
SingletonPermutation::SingletonPermutation()
    : two_qubit_exchange(permutation({0, 2, 1, 3})),
      three_qubit_permutation1(permutation({0, 2, 1, 3, 4, 6, 5, 7})),
      three_qubit_permutation2(permutation({0, 1, 4, 5, 2, 3, 6, 7})),
      three_qubit_permutation3(permutation({0, 2, 4, 6, 1, 3, 5, 7})),
      three_qubit_permutation4(permutation({0, 4, 1, 5, 2, 6, 3, 7})),
      three_qubit_permutation5(permutation({0, 4, 2, 6, 1, 5, 3, 7})) {}

// Function-local static: built on the first call, with initialization that C++ makes thread-safe,
// then shared by every later caller.
const SingletonPermutation& SingletonPermutation::get_instance() {
    static const SingletonPermutation instance;
    return instance;
}

// Stored form only, with no look at qubit order.
Eigen::MatrixXcd get_unitary_matrix(GateType type, std::vector<double> params) {
    return stored_matrix(type, params, "get_unitary_matrix");
}

// The result depends on which listed target is the higher qubit; kinds not named below fall back
// to the stored form whatever their order.
Eigen::MatrixXcd get_unitary_matrix_order(const QGate& gate, std::vector<double> params) {
    constexpr std::string_view function = "get_unitary_matrix_order";
    const GateType type = gate.gate_type();
    const std::vector<size_t> targets = gate.target_qubits();
    switch (type) {
        case GateType::CNOT:
            // The first target is the control, whichever of the two is the lower qubit.
            require_targets(gate, function);
            // Control above target keeps the stored CNOT; otherwise the X block sits on indices 1
            // and 3, where bit 0 is the control. Example: targets {3,1} give the stored form,
            // {1,3} the inverse one.
            if (targets[0] > targets[1]) {
                return GateUnitaryMatrix::CNOT();
            }
            return GateUnitaryMatrixUtils::get_inverse_controlled_unitary(GateUnitaryMatrix::X());
        case GateType::CU: {
            // Stored with the first target (the control) on bit 1.
            require_targets(gate, function);
            const Eigen::MatrixXcd stored = stored_matrix(type, params, function);
            // Example: targets {4,2} put the control on the higher qubit and keep the stored form;
            // {2,4} exchange the two qubits.
            return targets[0] > targets[1] ? stored : exchange_two_qubits(stored);
        }
        case GateType::RZX: {
            // Stored with the first target (the Z side) on bit 0.
            require_targets(gate, function);
            const Eigen::MatrixXcd stored = stored_matrix(type, params, function);
            // Mirror image of CU: the stored form is kept when the Z-side qubit is the lower one.
            return targets[0] < targets[1] ? stored : exchange_two_qubits(stored);
        }
        case GateType::ORACLE:
            // An oracle over one qubit or three and more is taken to be written in ascending order.
            if (targets.size() == 2 && targets[0] >= targets[1]) {
                // Example: targets {5,2} exchange the oracle's qubits, while {2,5} return the
                // matrix unchanged.
                return exchange_two_qubits(gate.oracle_matrix());
            }
            return gate.oracle_matrix();
        case GateType::TOFFOLI:
            // The first two targets control an X on the third, as in the stored form.
            require_targets(gate, function);
            // The multi-controlled builder sorts the three qubits and puts bit k on the k-th
            // lowest. Example: targets {2,0,1} make qubit 1 the X target on bit 1, with controls
            // on bits 0 and 2.
            return GateUnitaryMatrixUtils::get_multi_controlled_unitary(
                Eigen::MatrixXcd(GateUnitaryMatrix::X()), {targets[0], targets[1]}, {targets[2]});
        default:
            // Every other kind, including any kind stored_matrix refuses.
            return stored_matrix(type, params, function);
    }
}

}  // namespace Vantor3
