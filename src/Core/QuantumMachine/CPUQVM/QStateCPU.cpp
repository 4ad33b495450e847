/*
 * Manages the state vector of QStateCPU<T>. It can start the vector at amplitude 1 on index 0,
 * restart it from a held initial vector, widen it, convert double input to T, and hand the vector
 * out or take spare storage back. init_state(n, v) keeps a converted copy of v in m_init_state and
 * sets m_holding, so every later init_state() restarts from that copy instead of from zero.
 * start_from_zero can reserve room for more qubits than it fills, which lets widen_to grow the
 * vector later within that capacity.
 */
#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "Core/Kernels/GateArgumentChecks.h"
#include "Core/Kernels/WorkDivision.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPUErrors.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPUSupport.h"
#include "Core/Utilities/ErrorReport.h"

// The storage of QStateCPU: its starts, its checks and the conversions between precisions. The gate
// dispatch, the named kernels, the dense gates, index insertion and measurement live in the
// QStateCPU*.cpp units beside this one.

namespace Vantor3 {
namespace {

namespace errors = qstate_cpu_errors;
using qstate_cpu::narrow;
using qstate_cpu::qubit_count_limit;

// Guards each size computed as a shift of 1 by a qubit count.
void check_qubit_count(size_t n) {
    if (n > qubit_count_limit) {
        throw std::runtime_error(errors::qubit_count_limit);
    }
}

}  // namespace

// Number of threads the shared work division assigns to N work items.
int _omp_thread_num(size_t N) { return Kernels::work_thread_count(static_cast<std::int64_t>(N)); }

template <typename T>
QStateCPU<T>::QStateCPU(size_t n) : m_qubit_num(n) {}

template <typename T>
void QStateCPU<T>::check_started() const {
    Kernels::check_state_size(m_state.size(), m_qubit_num);
}

template <typename T>
void QStateCPU<T>::check_qubit(size_t q) const {
    Kernels::check_qubit(q, m_qubit_num);
}

template <typename T>
void QStateCPU<T>::check_qubit_pair(size_t q0, size_t q1) const {
    Kernels::check_targets({q0, q1}, m_qubit_num);
}

// Only room is checked, and callers pass n <= room. With n = 3 and room = 5, there are 8 zero
// amplitudes with capacity for 32, and then index 0 is set to 1.
template <typename T>
void QStateCPU<T>::start_from_zero(size_t n, size_t room) {
    check_qubit_count(room);
    m_state.reserve(size_t{1} << room);
    m_state.assign(size_t{1} << n, Amplitude{});
    m_state[0] = 1;
    m_qubit_num = n;
}

template <typename T>
void QStateCPU<T>::copy_into_state(const std::vector<Amplitude>& source) {
    // Resizing first gives every index a slot, so the parallel loop writes into existing elements
    // only.
    m_state.resize(source.size());
    Amplitude* target = m_state.data();
    Kernels::parallel_for(static_cast<std::int64_t>(source.size()),
                          [&](std::int64_t i) { target[i] = source[static_cast<size_t>(i)]; });
}

template <typename T>
void QStateCPU<T>::init_state() {
    // With nothing held, the state restarts from zero at the full qubit count.
    if (!m_holding) {
        start_from_zero(m_qubit_num, m_qubit_num);
        return;
    }
    // The held size is always a power of two, so the logarithm is exact.
    const auto held_qubits = static_cast<size_t>(std::log2(static_cast<double>(m_init_state.size())));
    // A held vector with fewer qubits than the current count throws. One with more raises the
    // count: 16 held amplitudes give 4 qubits, even when m_qubit_num was 3.
    if (held_qubits < m_qubit_num) {
        VANTOR3_THROW(errors::init_state_qubits);
    }
    copy_into_state(m_init_state);
    m_qubit_num = held_qubits;
}

template <typename T>
size_t QStateCPU<T>::init_state_within(size_t qubits) {
    if (m_holding) {
        init_state();
        return m_qubit_num;
    }
    const size_t all = m_qubit_num;
    // Holding a vector ignores the requested window and restores the whole held state. Otherwise
    // the requested count is raised to least_window_qubits and capped at the full count, with
    // capacity reserved for all qubits. The caller learns the count actually started from the
    // return value.
    start_from_zero(std::min(std::max(qubits, least_window_qubits), all), all);
    return m_qubit_num;
}

template <typename T>
void QStateCPU<T>::widen_to(size_t qubits) {
    // New amplitudes from resize are zero and old ones keep their indices, so the added high
    // qubits start at 0.
    if (qubits <= m_qubit_num) {
        return;
    }
    check_qubit_count(qubits);
    m_state.resize(size_t{1} << qubits);
    m_qubit_num = qubits;
}

template <typename T>
void QStateCPU<T>::init_state(size_t n, const std::vector<std::complex<double>>& v) {
    // An empty v means starting from zero and dropping any held vector.
    if (v.empty()) {
        start_from_zero(n, n);
        m_holding = false;
        return;
    }
    // Checked before anything changes: a wrong size must not leave a qubit count that disagrees with
    // the vectors.
    if (n > qubit_count_limit || v.size() != (size_t{1} << n)) {
        throw std::runtime_error(errors::init_state_size);
    }
    // held is copied into the state before it is moved into m_init_state, because after the move
    // it is empty.
    std::vector<Amplitude> held = convert(v);
    copy_into_state(held);
    m_init_state = std::move(held);
    m_holding = true;
    m_qubit_num = n;
}

template <typename T>
void QStateCPU<T>::init_matrix_state(size_t n, const std::vector<std::complex<double>>& v) {
    // Only an empty v does anything; a non-empty v leaves the state and qubit count as they were.
    // The n qubits hold a dimension x dimension identity, laid out row by row. For n = 4,
    // dimension is 4 and ones go to indices 0, 5, 10 and 15.
    if (!v.empty()) {
        return;
    }
    check_qubit_count(n);
    m_state.assign(size_t{1} << n, Amplitude{});
    const auto dimension = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(size_t{1} << n)));
    for (size_t i = 0; i < dimension; ++i) {
        m_state[i * (size_t{dimension} + 1)] = 1;
    }
    m_qubit_num = n;
}

template <typename T>
std::vector<std::complex<double>> QStateCPU<T>::get_state_vector() {
    if constexpr (std::is_same_v<T, double>) {
        // For double, the storage is moved out and m_state is left empty, so the state must be
        // started again before another gate. For float, a widened copy is returned and the state
        // is left in place.
        std::vector<std::complex<double>> state = std::move(m_state);
        m_state.clear();
        return state;
    } else {
        return {m_state.begin(), m_state.end()};
    }
}

template <typename T>
void QStateCPU<T>::reuse_storage(std::vector<std::complex<double>>&& spare) {
    // Only a double state keeps the spare, and only when its capacity is larger; its contents are
    // cleared. In every other case the spare is freed on return.
    std::vector<std::complex<double>> taken = std::move(spare);
    if constexpr (std::is_same_v<T, double>) {
        if (taken.capacity() > m_state.capacity()) {
            m_state = std::move(taken);
            m_state.clear();
        }
    }
}

template <typename T>
std::vector<typename QStateCPU<T>::Amplitude> QStateCPU<T>::convert(
    const std::vector<std::complex<double>>& m) const {
    if constexpr (std::is_same_v<T, double>) {
        // For double, the result is a plain copy with no conversion.
        return m;
    } else {
        std::vector<Amplitude> narrowed(m.size());
        Kernels::parallel_for(static_cast<std::int64_t>(m.size()), [&](std::int64_t i) {
            narrowed[static_cast<size_t>(i)] = narrow<T>(m[static_cast<size_t>(i)]);
        });
        return narrowed;
    }
}

template <typename T>
void QStateCPU<T>::_verify_state(const std::vector<std::complex<double>>& v) {
    // The norm is the sum of squared magnitudes and must lie within 1e-10 of 1. For example,
    // amplitudes 0.6 and 0.8i give 0.36 + 0.64 = 1 and pass.
    const double norm = Kernels::parallel_sum(static_cast<std::int64_t>(v.size()), [&v](std::int64_t i) {
        const std::complex<double>& a = v[static_cast<size_t>(i)];
        return a.real() * a.real() + a.imag() * a.imag();
    });
    if (std::abs(norm - 1.0) > 1e-10) {
        throw std::runtime_error(errors::init_state_norm);
    }
}

template <typename T>
int QStateCPU<T>::_omp_thread_num(size_t N) {
    return Vantor3::_omp_thread_num(N);
}

// Instantiates the members defined above; the other QStateCPU units instantiate their own.
template class QStateCPU<double>;
template class QStateCPU<float>;

}  // namespace Vantor3
