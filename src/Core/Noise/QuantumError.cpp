#include "Core/Noise/QuantumError.h"

#include <cmath>
#include <stdexcept>

#include "Core/Noise/NoiseErrors.h"
#include "Core/Noise/NoiseRandom.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Core/Utilities/ErrorReport.h"

namespace Vantor3 {

namespace {

constexpr const char* kErrorCircuit = "error_circuit";

bool is_pauli_letter(char letter) { return letter == 'X' || letter == 'Y' || letter == 'Z' || letter == 'I'; }

// One entry of the table with probability proportional to its weight, by inverse transform of a
// single 64-bit draw. The last cumulative value is exactly 1, so some entry is always found.
const std::string& draw_pauli_string(const PauliWeights& table) {
    std::vector<const std::string*> keys;
    std::vector<double> cumulative;
    keys.reserve(table.size());
    cumulative.reserve(table.size());
    double total = 0.0;
    for (const auto& [key, weight] : table) {
        total += weight;
        keys.push_back(&key);
        cumulative.push_back(total);
    }
    for (double& value : cumulative) {
        value /= total;
    }
    cumulative.back() = 1.0;

    double u = static_cast<double>(noise_circuit_engine()()) * 0x1p-64;
    if (u >= 1.0) {
        u = std::nextafter(1.0, 0.0);
    }
    for (size_t i = 0; i < cumulative.size(); ++i) {
        if (cumulative[i] >= u) {
            return *keys[i];
        }
    }
    return *keys.back();
}

// A non-finite entry would make every branch weight NaN, and the draw would then pick an arbitrary branch;
// zero matrices give every branch weight zero on every state, so no run could draw one at all.
void check_drawable(const KarusMatrices& matrices) {
    if (!NoiseUtils::all_entries_finite(matrices)) {
        throw std::invalid_argument(noise_errors::kraus_entry_not_finite);
    }
    if (NoiseUtils::all_matrices_zero(matrices)) {
        throw std::invalid_argument(noise_errors::kraus_all_zero);
    }
}

// Products of non-zero matrices can all vanish (|0><1| twice), and simplifying drops every one of them.
QuantumError error_of_products(const KarusMatrices& products) {
    if (products.empty()) {
        throw std::invalid_argument(noise_errors::kraus_all_zero);
    }
    return QuantumError(products);
}

GateType pauli_gate_type(char letter) {
    switch (letter) {
        case 'X':
            return GateType::X;
        case 'Y':
            return GateType::Y;
        default:
            return GateType::Z;
    }
}

}  // namespace

QuantumError::QuantumError(const PauliWeights& ops) {
    if (ops.empty()) {
        throw std::runtime_error(noise_errors::error_ops_empty);
    }
    double total = 0.0;
    bool negative = false;
    for (const auto& [key, weight] : ops) {
        if (!std::isfinite(weight)) {
            throw std::invalid_argument(noise_errors::error_weight_not_finite);
        }
        for (char letter : key) {
            if (!is_pauli_letter(letter)) {
                VANTOR3_THROW(noise_errors::error_ops_letters);
            }
        }
        total += weight;
        negative = negative || weight < 0.0;
    }
    // The draw divides cumulative weights by their sum: a negative weight would make some strings
    // unreachable and others too likely, and a zero sum would pick one string by accident.
    if (negative || total <= 0.0) {
        throw std::invalid_argument(noise_errors::error_weights_not_a_draw);
    }
    m_qubit_num = ops.begin()->first.size();
    m_error_type = NoiseOpType::PAULI_OPS;
    m_error_ops = ops;
}

QuantumError::QuantumError(const KarusMatrices& karus_matrices)
    : m_qubit_num(NoiseUtils::get_karus_error_qubit_num(karus_matrices)),
      m_error_type(NoiseOpType::KARUS_MATRICES),
      m_karus_matrices(karus_matrices) {
    check_drawable(m_karus_matrices);
}

KarusMatrices QuantumError::two_qubit_karus_matrices() const {
    return NoiseUtils::get_tensor_matrices(m_karus_matrices, m_karus_matrices);
}

void QuantumError::set_karus_matrices(const KarusMatrices& karus_matrices) {
    // Validated before anything changes, so a refused list leaves the error as it was.
    if (karus_matrices.empty()) {
        m_karus_matrices.clear();
        return;
    }
    const size_t qubit_num = NoiseUtils::get_karus_error_qubit_num(karus_matrices);
    check_drawable(karus_matrices);
    m_karus_matrices = karus_matrices;
    m_qubit_num = qubit_num;
}

Karus QuantumError::error_karus(const std::vector<size_t>& qubits) const {
    if (m_karus_matrices.empty()) {
        throw std::runtime_error(noise_errors::kraus_empty);
    }
    // The executor reads 4^n entries for n qubits; any other size would be read past its end.
    const size_t entries = m_karus_matrices.front().size();
    if ((qubits.size() == 1 && entries == 4) || (qubits.size() == 2 && entries == 16)) {
        return Karus(qubits, m_karus_matrices);
    }
    if (qubits.size() == 2 && entries == 4) {
        return Karus(qubits, two_qubit_karus_matrices());
    }
    throw std::runtime_error(noise_errors::kraus_and_qubits);
}

QCircuit QuantumError::error_circuit(const std::vector<size_t>& qubits) const {
    PauliWeights two_qubit_table;
    const PauliWeights* table = &m_error_ops;
    if (qubits.size() == 1) {
        if (m_qubit_num != 1) {
            throw_reported(__FILE__, __LINE__, kErrorCircuit, noise_errors::single_gate_error_qubits);
        }
    } else if (qubits.size() == 2) {
        if (m_qubit_num == 1) {
            two_qubit_table = NoiseUtils::tensor_map(m_error_ops, m_error_ops);
            table = &two_qubit_table;
        } else if (m_qubit_num != 2) {
            throw_reported(__FILE__, __LINE__, kErrorCircuit, noise_errors::single_gate_error_qubits);
        }
    } else {
        throw std::runtime_error(noise_errors::error_ops_and_qubits);
    }
    // A Kraus-form error has no Pauli table to draw from.
    if (table->empty()) {
        throw std::runtime_error(noise_errors::error_ops_empty);
    }

    const std::string& letters = draw_pauli_string(*table);
    if (letters.size() != qubits.size()) {
        throw_reported(__FILE__, __LINE__, kErrorCircuit, noise_errors::error_ops_and_qubits);
    }
    QCircuit circuit;
    for (size_t k = 0; k < letters.size(); ++k) {
        if (letters[k] != 'I') {
            circuit << QGateImplementation::getInstance().implement(pauli_gate_type(letters[k]), {qubits[k]},
                                                                    {}, {});
        }
    }
    return circuit;
}

QuantumError QuantumError::compose(const QuantumError& other) const {
    if (m_qubit_num != other.m_qubit_num) {
        throw std::runtime_error(noise_errors::compose_qubit_num);
    }
    // A Pauli error built from weights alone has no Kraus list; composing it would silently drop it.
    if (m_karus_matrices.empty() || other.m_karus_matrices.empty()) {
        throw std::runtime_error(noise_errors::kraus_empty);
    }
    return error_of_products(
        NoiseUtils::get_compose_karus_matrices(m_karus_matrices, other.m_karus_matrices));
}

QuantumError QuantumError::expand(const QuantumError& other) const {
    if (m_qubit_num != 1 || other.m_qubit_num != 1) {
        throw std::runtime_error(noise_errors::expand_qubit_num);
    }
    if (m_karus_matrices.empty() || other.m_karus_matrices.empty()) {
        throw std::runtime_error(noise_errors::kraus_empty);
    }
    return error_of_products(
        NoiseUtils::get_compose_karus_matrices(other.m_karus_matrices, m_karus_matrices));
}

void QuantumError::compose_inplace() {
    if (m_karus_matrices.empty()) {
        throw std::runtime_error(noise_errors::kraus_empty);
    }
    *this = error_of_products(NoiseUtils::get_compose_karus_matrices(m_karus_matrices, m_karus_matrices));
}

void QuantumError::expand_inplace() { compose_inplace(); }

QuantumError QuantumError::tensor(const QuantumError& other) const {
    if (m_qubit_num != 1 || other.m_qubit_num != 1) {
        throw std::runtime_error(noise_errors::tensor_qubit_num);
    }
    if (m_error_type != other.m_error_type) {
        throw std::runtime_error(noise_errors::tensor_error_type);
    }
    return tensor_of(*this, other);
}

void QuantumError::tensor_inplace() { *this = tensor_of(*this, *this); }

QuantumError QuantumError::tensor_of(const QuantumError& first, const QuantumError& second) {
    if (first.m_error_type == NoiseOpType::KARUS_MATRICES) {
        if (first.m_karus_matrices.empty() || second.m_karus_matrices.empty()) {
            throw std::runtime_error(noise_errors::kraus_empty);
        }
        return error_of_products(
            NoiseUtils::get_tensor_matrices(first.m_karus_matrices, second.m_karus_matrices));
    }
    QuantumError product(NoiseUtils::tensor_map(first.m_error_ops, second.m_error_ops));
    if (!first.m_karus_matrices.empty() && !second.m_karus_matrices.empty()) {
        product.set_karus_matrices(
            NoiseUtils::get_tensor_matrices(first.m_karus_matrices, second.m_karus_matrices));
    }
    return product;
}

}  // namespace Vantor3
