/*
 * Routes one- and two-qubit gate operations of QStateCPU to a kernel. In calc-unitary mode the
 * matrix is checked, replaced by its transpose and applied by the generic unitary kernel, with
 * CNOT applied directly in the two-qubit case. Otherwise kernel_for picks a kernel from the gate's
 * traits and the operation's qubit count. Unsupported kinds throw before any state check, and
 * one-qubit waits return at once. The rest go to the generic unitary kernel or run_named_kernel,
 * after an entry count check for the kernels that read the matrix. The forms without controls
 * delegate with one shared empty control list.
 */
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPUErrors.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPUSupport.h"

// QStateCPU's gate dispatch: a gate kind to the named kernel its traits give, or to the dense kernel.

namespace Vantor3 {
namespace {

using qstate_cpu::check_matrix_entries;
// One empty control list for every call without controls, alive for the whole program.
const qstate_cpu::Qubits no_controls;

// The message is the fixed text followed by the gate kind's numeric value.
[[noreturn]] void throw_gate_type_error(GateType type) {
    throw std::runtime_error(qstate_cpu_errors::gate_type + std::to_string(static_cast<int>(type)));
}

// The kernel a gate operation on `qubits` targets runs: the kind's named kernel when it acts on that many
// qubits, the dense kernel when the kind's matrix fits them (an oracle's fits any), unsupported otherwise.
GateKernel kernel_for(GateType type, std::uint8_t qubits) {
    const GateTraits& traits = gate_traits(type);
    switch (traits.kernel) {
        case GateKernel::matrix:
            // A matrix kind whose traits give two targets, sent through the one-qubit entry, comes
            // back unsupported and throws. A kind with any_count is accepted at either size.
            return traits.targets == qubits || traits.targets == any_count ? GateKernel::matrix
                                                                           : GateKernel::unsupported;
        case GateKernel::skip:
            // Waits pass through the one-qubit operations only.
            return qubits == 1 ? GateKernel::skip : GateKernel::unsupported;
        default:
            // A named kernel is taken only when its own qubit count matches, so a CNOT kind sent
            // as a one-qubit operation throws.
            return kernel_qubits(traits.kernel) == qubits ? traits.kernel : GateKernel::unsupported;
    }
}

// The named kernels that read entries of the matrix they are handed; _CP reports a short matrix with its
// own message.
bool reads_matrix(GateKernel kernel) {
    // Kernels outside this list skip the entry count check, so the matrix they are handed may hold
    // fewer than 4 or 16 entries.
    switch (kernel) {
        case GateKernel::matrix:
        case GateKernel::phase:
        case GateKernel::diagonal:
        case GateKernel::controlled_block:
        case GateKernel::cross:
        case GateKernel::exchange:
            return true;
        default:
            return false;
    }
}

// One of the named kernels: the one-qubit ones act on q0, the two-qubit ones on q0 and q1.
template <typename T>
void run_named_kernel(QStateCPU<T>& state, GateKernel kernel, size_t q0, size_t q1,
                      const qstate_cpu::Qubits& controls, qstate_cpu::Matrix& matrix, bool dagger) {
    // The one-qubit entry passes its qubit as both q0 and q1. Kinds not listed fall to default and
    // leave the state unchanged.
    switch (kernel) {
        case GateKernel::pauli_x:
            state._X(q0, controls);
            break;
        case GateKernel::pauli_y:
            state._Y(q0, controls);
            break;
        case GateKernel::pauli_z:
            state._Z(q0, controls);
            break;
        case GateKernel::s:
            state._S(q0, dagger, controls);
            break;
        case GateKernel::hadamard:
            state._H(q0, matrix, controls);
            break;
        case GateKernel::phase:
            state._U1(q0, matrix, dagger, controls);
            break;
        case GateKernel::diagonal:
            state._RZ(q0, matrix, dagger, controls);
            break;
        case GateKernel::cnot:
            state._CNOT(q0, q1, controls);
            break;
        case GateKernel::cz:
            state._CZ(q0, q1, controls);
            break;
        case GateKernel::controlled_block:
            state._CU(q0, q1, matrix, dagger, controls);
            break;
        case GateKernel::controlled_phase:
            state._CP(q0, q1, matrix, dagger, controls);
            break;
        case GateKernel::cross:
            state._iSWAP(q0, q1, matrix, dagger, controls);
            break;
        case GateKernel::exchange:
            state._iSWAP_theta(q0, q1, matrix, dagger, controls);
            break;
        case GateKernel::swap:
            state._SWAP(q0, q1, controls);
            break;
        default:
            break;
    }
}

}  // namespace

template <typename T>
void QStateCPU<T>::apply_single_gate(size_t q, Matrix& matrix, bool dagger, GateType type) {
    apply_single_gate_with_control(q, no_controls, matrix, dagger, type);
}

template <typename T>
void QStateCPU<T>::apply_single_gate_with_control(size_t q, const std::vector<size_t>& controls,
                                                  Matrix& matrix, bool dagger, GateType type) {
    // This branch never calls kernel_for, so every gate kind, a wait or an otherwise unsupported
    // kind included, is applied as its matrix. The caller's matrix holds the transpose from the
    // moment vectorize_matrix returns.
    if (m_calc_unitary) {
        check_started();
        check_qubit(q);
        check_matrix_entries(matrix, 4);
        matrix = vectorize_matrix(matrix);
        _single_qubit_normal_unitary(q, controls, matrix, dagger);
        return;
    }
    // The kind is judged before check_started, so an unsupported kind throws a gate-type error
    // even on a state that was never started.
    const GateKernel kernel = kernel_for(type, 1);
    if (kernel == GateKernel::unsupported) {
        throw_gate_type_error(type);
    }
    if (kernel == GateKernel::skip) {
        // A wait skips even the state and qubit checks.
        return;
    }
    check_started();
    check_qubit(q);
    if (reads_matrix(kernel)) {
        check_matrix_entries(matrix, 4);
    }
    if (kernel == GateKernel::matrix) {
        _single_qubit_normal_unitary(q, controls, matrix, dagger);
    } else {
        run_named_kernel(*this, kernel, q, q, controls, matrix, dagger);
    }
}

template <typename T>
void QStateCPU<T>::apply_double_gate(size_t q0, size_t q1, Matrix& matrix, bool dagger, GateType type) {
    apply_double_gate_with_control(q0, q1, no_controls, matrix, dagger, type);
}

template <typename T>
void QStateCPU<T>::apply_double_gate_with_control(size_t q0, size_t q1, const std::vector<size_t>& controls,
                                                  Matrix& matrix, bool dagger, GateType type) {
    if (m_calc_unitary) {
        check_started();
        check_qubit_pair(q0, q1);
        // The CNOT permutation is its own transpose.
        if (type == GateType::CNOT) {
            // CNOT bypasses the entry count check, and the matrix argument is neither read nor
            // changed.
            _CNOT(q0, q1, controls);
            return;
        }
        check_matrix_entries(matrix, 16);
        matrix = vectorize_matrix(matrix);
        _double_qubit_normal_unitary(q0, q1, controls, matrix, dagger);
        return;
    }
    // There is no skip case here, because kernel_for(type, 2) never returns skip.
    const GateKernel kernel = kernel_for(type, 2);
    if (kernel == GateKernel::unsupported) {
        throw_gate_type_error(type);
    }
    check_started();
    check_qubit_pair(q0, q1);
    if (reads_matrix(kernel)) {
        check_matrix_entries(matrix, 16);
    }
    if (kernel == GateKernel::matrix) {
        // Matrix kinds reach the generic two-qubit kernel untransposed. The transpose is applied
        // only in calc-unitary mode above.
        _double_qubit_normal_unitary(q0, q1, controls, matrix, dagger);
    } else {
        run_named_kernel(*this, kernel, q0, q1, controls, matrix, dagger);
    }
}

template <typename T>
std::vector<std::complex<double>> QStateCPU<T>::vectorize_matrix(const Matrix& matrix) {
    const size_t size = matrix.size();
    // The dimension is the square root of the entry count. For 16 entries it is 4, and the entry
    // at row 1, column 2 (index 6) takes matrix[2 * 4 + 1], that is matrix[9].
    const auto dimension = static_cast<size_t>(std::sqrt(static_cast<double>(size)));
    Matrix transposed(size);
    for (size_t row = 0; row < dimension; ++row) {
        for (size_t column = 0; column < dimension; ++column) {
            transposed[row * dimension + column] = matrix[column * dimension + row];
        }
    }
    return transposed;
}

// As in the other units, each dispatch member defined here must be listed so the double and float
// versions exist for other units to link.
#define VANTOR3_DISPATCH_MEMBERS(T)                                                                         \
    template void QStateCPU<T>::apply_single_gate(size_t, Matrix&, bool, GateType);                         \
    template void QStateCPU<T>::apply_single_gate_with_control(size_t, const std::vector<size_t>&, Matrix&, \
                                                               bool, GateType);                             \
    template void QStateCPU<T>::apply_double_gate(size_t, size_t, Matrix&, bool, GateType);                 \
    template void QStateCPU<T>::apply_double_gate_with_control(size_t, size_t, const std::vector<size_t>&,  \
                                                               Matrix&, bool, GateType);                    \
    template QStateCPU<T>::Matrix QStateCPU<T>::vectorize_matrix(const Matrix&);
VANTOR3_DISPATCH_MEMBERS(double)
VANTOR3_DISPATCH_MEMBERS(float)
#undef VANTOR3_DISPATCH_MEMBERS

}  // namespace Vantor3
