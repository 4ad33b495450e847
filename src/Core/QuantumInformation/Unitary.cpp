/*
 * Builds the unitary of a gate or circuit as the sparse complex matrix that Unitary derives from.
 * The circuit-only constructor simulates the whole gate list on a doubled dense state over qubits
 * 0 to the highest. The list-based constructors extend each gate's matrix to the given order and
 * multiply, with later gates on the left. Every path ends in take_matrix, which sets the kind tag
 * again after replacing the base matrix.
 */
#include "Core/QuantumInformation/Unitary.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "Core/QuantumCircuit/GateUnitaryMatrix/GateUnitaryMatrix.h"
#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumInformation/GateListUnitary.h"
#include "Core/QuantumInformation/QuantumInformationErrors.h"

namespace Vantor3::QuantumInformation {

namespace {

using ComplexMatrix = Matrix<std::complex<double>>;

// Beyond this an identity of side 2^n cannot even be counted.
constexpr size_t max_listed_qubits = 31;

// The matrix holds 4^n entries; far below this the memory runs out, and beyond it the sizes cannot even
// be counted.
constexpr size_t max_simulated_qubits = 30;

// The square matrix with every entry stored, zeros included (kind tag 4).
ComplexMatrix every_entry_of(const Eigen::MatrixXcd& m) {
    // The identity constructor fixes the side at rows(). Every entry is then overwritten, so the
    // result holds m's values only.
    ComplexMatrix result(static_cast<size_t>(m.rows()));
    for (Eigen::Index r = 0; r < m.rows(); ++r) {
        for (Eigen::Index c = 0; c < m.cols(); ++c) {
            result.set(static_cast<size_t>(r), static_cast<size_t>(c), m(r, c));
        }
    }
    return result;
}

void check_list_for_constructor(const std::vector<size_t>& all_qbits_with_order) {
    if (all_qbits_with_order.empty()) {
        throw Errors::empty_qubit_list_for_constructor();
    }
}

}  // namespace

Unitary::Unitary(const QCircuit& circuit, State::SystemType) {
    set_kind_tag(kind_unitary);
    const std::vector<size_t> qubits = circuit.qubits();
    // For a circuit on qubits {1,4}, qubit_count is 5 and the matrix is 32 by 32. An empty circuit
    // gives 0, which means a 1 by 1 matrix.
    const size_t qubit_count = qubits.empty() ? 0 : *std::max_element(qubits.begin(), qubits.end()) + 1;
    if (qubit_count > max_simulated_qubits) {
        throw Errors::circuit_too_large(qubit_count);
    }
    std::vector<QGate> gates = circuit.gate_operations(false);
    // Barriers and waits leave a state alone, as they do on a machine.
    std::erase_if(gates, [](const QGate& gate) { return !acts_on_state(gate.gate_type()); });
    std::vector<size_t> every_qubit(qubit_count);
    // Qubit q sits at position q, so the lowest qubit is the least significant bit of an index.
    std::iota(every_qubit.begin(), every_qubit.end(), size_t{0});
    const Eigen::MatrixXcd unitary = gate_list_unitary(gates, every_qubit);

    // Every dense entry is copied in, zeros included.
    const size_t dim = size_t{1} << qubit_count;
    ComplexMatrix assembled(dim, dim);
    for (size_t r = 0; r < dim; ++r) {
        for (size_t c = 0; c < dim; ++c) {
            assembled.set(r, c, unitary(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(c)));
        }
    }
    take_matrix(std::move(assembled));
}

Unitary::Unitary(std::vector<size_t> all_qbits_with_order, const QGate& gate, State::SystemType type) {
    set_kind_tag(kind_unitary);
    // An empty order is refused before any matrix is built.
    check_list_for_constructor(all_qbits_with_order);
    take_matrix(from_gate(all_qbits_with_order, gate, type));
}

Unitary::Unitary(std::vector<size_t> all_qbits_with_order, const QCircuit& circuit, State::SystemType type) {
    set_kind_tag(kind_unitary);
    check_list_for_constructor(all_qbits_with_order);
    take_matrix(from_circuit(all_qbits_with_order, circuit, type));
}

void Unitary::take_matrix(ComplexMatrix&& matrix) {
    // Assigning the base replaces its tag as well, so the tag is set again afterward.
    static_cast<ComplexMatrix&>(*this) = std::move(matrix);
    set_kind_tag(kind_unitary);
}

ComplexMatrix Unitary::from_gate(std::vector<size_t>& all_qbits_with_order, const QGate& gate,
                                 State::SystemType) {
    std::vector<size_t> qubits = gate.qubits();
    // Every qubit of the gate must appear in the given order, or the gate is refused.
    const std::unordered_set<size_t> listed(all_qbits_with_order.begin(), all_qbits_with_order.end());
    for (const size_t qubit : qubits) {
        if (!listed.contains(qubit)) {
            throw Errors::gate_qubit_not_listed();
        }
    }
    // The full matrix has the lowest qubit on its least significant bit, so read against the list's
    // order (first listed most significant) its qubits run from the highest down.
    std::sort(qubits.begin(), qubits.end(), std::greater<>());
    // Removing duplicates from the descending list keeps each qubit once. For example, {0,2,0}
    // becomes {2,0}.
    qubits.erase(std::unique(qubits.begin(), qubits.end()), qubits.end());
    // Kinds with a full matrix are extended through convert. A barrier becomes the identity over
    // its qubits, and any other kind is refused.
    if (has_full_matrix(gate.gate_type())) {
        return matrix_from_gate(gate).convert(qubits, all_qbits_with_order);
    }
    if (gate.gate_type() == GateType::BARRIER) {
        if (qubits.size() > max_listed_qubits) {
            throw Errors::barrier_too_wide(qubits.size());
        }
        return ComplexMatrix(size_t{1} << qubits.size()).convert(qubits, all_qbits_with_order);
    }
    throw Errors::unsupported_gate_type(static_cast<int>(gate.gate_type()));
}

ComplexMatrix Unitary::from_circuit(std::vector<size_t>& all_qbits_with_order, const QCircuit& circuit,
                                    State::SystemType type) {
    if (all_qbits_with_order.empty()) {
        throw Errors::empty_qubit_list_for_circuit();
    }
    const std::vector<QGate> gates = circuit.gate_operations(false);
    if (gates.empty()) {
        if (all_qbits_with_order.size() > max_listed_qubits) {
            throw Errors::too_many_listed_qubits(all_qbits_with_order.size());
        }
        // With no gates, the result is the identity over the listed qubits.
        return ComplexMatrix(size_t{1} << all_qbits_with_order.size());
    }
    ComplexMatrix product;
    for (const QGate& gate : gates) {
        ComplexMatrix factor = from_gate(all_qbits_with_order, gate, type);
        // A default product has size 0, which marks it as empty, so the first factor is taken as
        // it is. After that each factor goes on the left, so gates A then B give B times A.
        product = product.size() == 0 ? std::move(factor) : factor.matrix_multply_on_left(product);
    }
    return product;
}

ComplexMatrix Unitary::matrix_from_gate(const QGate& gate) { return every_entry_of(gate.matrix(true)); }

ComplexMatrix Unitary::toffoli_matrix() { return every_entry_of(GateUnitaryMatrix::TOFFOLI()); }

size_t Unitary::get_circuit_max_qbit_idx(const QCircuit& circuit) {
    // Returns 0 both for a circuit with no gates and for one that uses only qubit 0.
    size_t highest = 0;
    for (const QGate& gate : circuit.gate_operations(false)) {
        for (const size_t qubit : gate.qubits()) {
            highest = std::max(highest, qubit);
        }
    }
    return highest;
}

Eigen::MatrixXcd Unitary::to_eigen() const {
    const auto rows = static_cast<Eigen::Index>(row_total());
    const auto cols = static_cast<Eigen::Index>(col_total());
    // The matrix starts as all zeros and stored entries are copied in. Both breaks rely on keys
    // ascending.
    Eigen::MatrixXcd dense = Eigen::MatrixXcd::Zero(rows, cols);
    for (const auto& [row, entries] : this->entries()) {
        if (static_cast<Eigen::Index>(row) >= rows) {
            break;
        }
        for (const auto& [col, value] : entries) {
            if (static_cast<Eigen::Index>(col) >= cols) {
                break;
            }
            dense(static_cast<Eigen::Index>(row), static_cast<Eigen::Index>(col)) = value;
        }
    }
    return dense;
}

ComplexMatrix Unitary::get_state_data() const { return static_cast<const ComplexMatrix&>(*this); }

// Returns a default-constructed matrix, whose size() is 0.
ComplexMatrix Unitary::get_density_matrix() const { return ComplexMatrix(); }

}  // namespace Vantor3::QuantumInformation
