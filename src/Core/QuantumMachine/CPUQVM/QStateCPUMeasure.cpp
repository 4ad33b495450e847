/*
 * Reads qubits out of the CPU state vector. It covers measurement with collapse for one qubit or a
 * list, reset built on measurement, marginal probabilities of a qubit subset, and the weight of a
 * one- or two-qubit operator. Each entry checks that the state has been started and that its
 * qubits are valid before it reads any amplitude. A measurement runs in a fixed order on the same
 * amplitudes: probability of 0, random draw, outcome, then collapse.
 */
#include <stdexcept>

#include "Core/Kernels/MeasureKernels.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPUErrors.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPUSupport.h"
#include "Core/QuantumMachine/RandomGenerator.h"
#include "Core/Utilities/ErrorReport.h"

// QStateCPU's read-out: measurement with collapse, marginal probabilities and Kraus weights.

namespace Vantor3 {
namespace {

namespace errors = qstate_cpu_errors;
using qstate_cpu::check_matrix_entries;

}  // namespace

template <typename T>
bool QStateCPU<T>::apply_measure(size_t q) {
    check_started();
    check_qubit(q);
    // The same p0 decides the outcome and is handed to the collapse, so both steps use one value.
    const double p0 = Kernels::zero_outcome_probability(m_state.data(), m_qubit_num, q);
    const bool outcome = Kernels::measurement_outcome(p0, random_generator19937(0.0, 1.0));
    Kernels::collapse(m_state.data(), m_qubit_num, q, outcome, p0);
    return outcome;
}

template <typename T>
std::vector<size_t> QStateCPU<T>::apply_measure(std::vector<size_t> qubits) {
    // Every qubit is checked before the first one collapses the state.
    if (!qubits.empty()) {
        // An empty list returns no outcomes and does not check that the state was started.
        check_started();
        for (const size_t q : qubits) {
            check_qubit(q);
        }
    }
    std::vector<size_t> outcomes;
    outcomes.reserve(qubits.size());
    for (const size_t q : qubits) {
        outcomes.push_back(apply_measure(q) ? 1 : 0);
    }
    return outcomes;
}

template <typename T>
void QStateCPU<T>::reset(size_t q) {
    // After the collapse the qubit holds the measured value: outcome 1 needs an X to bring it to
    // 0, and outcome 0 needs nothing.
    if (apply_measure(q)) {
        _X(q);
    }
}

template <typename T>
void QStateCPU<T>::pmeasure(const std::vector<size_t>& qubits, std::vector<double>& probs) {
    check_started();
    // Keeping the count below 64 keeps 1 << qubits.size() within 64 bits; for example, three
    // qubits give 8 entries. Here each qubit is bounded only by 64, not by the state's qubit
    // count.
    if (qubits.size() >= 64) {
        throw std::runtime_error(errors::marginal_qubits);
    }
    for (const size_t q : qubits) {
        if (q >= 64) {
            throw std::runtime_error(errors::marginal_qubits);
        }
    }
    // resize keeps any entries probs already holds and sets only the added ones to 0.0.
    probs.resize(size_t{1} << qubits.size(), 0.0);
    Kernels::add_marginal_probabilities(m_state.data(), m_qubit_num, qubits, probs.data());
}

template <typename T>
double QStateCPU<T>::get_expectation_value(std::vector<size_t> qubits, Matrix& K) {
    // The count is checked before the started check, so a wrong count reports the expectation
    // error even on a state that was never started.
    if (qubits.size() != 1 && qubits.size() != 2) {
        VANTOR3_THROW(errors::expectation_qubits);
    }
    check_started();
    const bool one_qubit = qubits.size() == 1;
    if (one_qubit) {
        check_qubit(qubits[0]);
    } else {
        check_qubit_pair(qubits[0], qubits[1]);
    }
    check_matrix_entries(K, one_qubit ? 4 : 16);
    // The weight is that of the operator a gate operation would apply, transposed in calc-unitary mode
    // like every gate matrix.
    if (m_calc_unitary) {
        // K is a reference, so the caller's matrix is replaced by its vectorised form.
        K = vectorize_matrix(K);
    }
    const std::vector<Amplitude> k = convert(K);
    if (one_qubit) {
        return Kernels::one_qubit_operator_weight(m_state.data(), m_qubit_num, qubits[0], k.data());
    }
    return Kernels::two_qubit_operator_weight(m_state.data(), m_qubit_num, qubits[0], qubits[1], k.data());
}

#define VANTOR3_MEASURE_MEMBERS(T)                                                          \
    template bool QStateCPU<T>::apply_measure(size_t);                                      \
    template std::vector<size_t> QStateCPU<T>::apply_measure(std::vector<size_t>);          \
    template void QStateCPU<T>::reset(size_t);                                              \
    template void QStateCPU<T>::pmeasure(const std::vector<size_t>&, std::vector<double>&); \
    template double QStateCPU<T>::get_expectation_value(std::vector<size_t>, Matrix&);
VANTOR3_MEASURE_MEMBERS(double)
VANTOR3_MEASURE_MEMBERS(float)
#undef VANTOR3_MEASURE_MEMBERS

}  // namespace Vantor3
