#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "Core/Kernels/IndexInsertion.h"
#include "Core/Kernels/KernelDispatch.h"
#include "Core/Kernels/MeasureKernels.h"
#include "Core/Kernels/OneQubitKernels.h"
#include "Core/Kernels/TwoQubitKernels.h"
#include "Core/Kernels/WorkDivision.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPUErrors.h"
#include "Core/QuantumMachine/RandomGenerator.h"
#include "Core/Utilities/ErrorReport.h"

namespace Vantor3 {
namespace {

namespace errors = qstate_cpu_errors;
using Matrix = std::vector<std::complex<double>>;

// 2^n amplitudes are counted in 64 bits.
constexpr size_t qubit_count_limit = 63;

const std::vector<size_t> no_controls;

void check_qubit_count(size_t n) {
    if (n > qubit_count_limit) {
        throw std::runtime_error(errors::qubit_count_limit);
    }
}

void check_matrix_entries(const Matrix& matrix, size_t needed) {
    if (matrix.size() < needed) {
        throw std::runtime_error(errors::matrix_too_small);
    }
}

[[noreturn]] void throw_gate_type_error(GateType type) {
    throw std::runtime_error(errors::gate_type + std::to_string(static_cast<int>(type)));
}

// Runs kernel(mask) unless some control lies at 64 or above: such a control is never 1 in any index,
// so the gate acts nowhere, just as a control at or above the qubit count.
template <typename Kernel>
void with_control_mask(const std::vector<size_t>& controls, Kernel&& kernel) {
    std::uint64_t mask = 0;
    for (const size_t control : controls) {
        if (control >= 64) {
            return;
        }
        mask |= std::uint64_t{1} << control;
    }
    kernel(mask);
}

void conjugate_transpose_2x2(Matrix& m) {
    std::swap(m[1], m[2]);
    for (size_t i = 0; i < 4; ++i) {
        m[i] = std::conj(m[i]);
    }
}

void conjugate_transpose_4x4(Matrix& m) {
    for (size_t row = 0; row < 4; ++row) {
        for (size_t column = row + 1; column < 4; ++column) {
            std::swap(m[4 * row + column], m[4 * column + row]);
        }
    }
    for (size_t i = 0; i < 16; ++i) {
        m[i] = std::conj(m[i]);
    }
}

// The same matrix with the two bits of its row and column indices exchanged.
Matrix with_swapped_bits_4x4(const Matrix& m) {
    const auto swapped = [](size_t index) { return ((index & 1U) << 1) | (index >> 1); };
    Matrix result(16);
    for (size_t row = 0; row < 4; ++row) {
        for (size_t column = 0; column < 4; ++column) {
            result[4 * swapped(row) + swapped(column)] = m[4 * row + column];
        }
    }
    return result;
}

template <typename T>
std::complex<T> narrow(const std::complex<double>& value) {
    return {static_cast<T>(value.real()), static_cast<T>(value.imag())};
}

enum class OneQubitKernel { none, unsupported, matrix, x, y, z, s, h, u1, p, rz };

OneQubitKernel one_qubit_kernel(GateType type) {
    switch (type) {
        case GateType::I:
        case GateType::BARRIER:
        case GateType::ECHO:
            return OneQubitKernel::none;
        case GateType::P0:
        case GateType::P1:
        case GateType::X1:
        case GateType::Y1:
        case GateType::RX:
        case GateType::RY:
        case GateType::RPHI:
        case GateType::U2:
        case GateType::U3:
        case GateType::U4:
        case GateType::ORACLE:
            return OneQubitKernel::matrix;
        case GateType::X:
            return OneQubitKernel::x;
        case GateType::Y:
            return OneQubitKernel::y;
        case GateType::Z:
            return OneQubitKernel::z;
        case GateType::S:
            return OneQubitKernel::s;
        case GateType::H:
            return OneQubitKernel::h;
        case GateType::T:
        case GateType::U1:
            return OneQubitKernel::u1;
        case GateType::P:
            return OneQubitKernel::p;
        case GateType::Z1:
        case GateType::RZ:
            return OneQubitKernel::rz;
        default:
            return OneQubitKernel::unsupported;
    }
}

bool reads_matrix(OneQubitKernel kernel) {
    return kernel == OneQubitKernel::matrix || kernel == OneQubitKernel::u1 || kernel == OneQubitKernel::p ||
           kernel == OneQubitKernel::rz;
}

enum class TwoQubitKernel { unsupported, matrix, cnot, cz, cu, cp, iswap, iswap_theta, swap };

TwoQubitKernel two_qubit_kernel(GateType type) {
    switch (type) {
        case GateType::P00:
        case GateType::P11:
        case GateType::MS:
        case GateType::RYY:
        case GateType::RXX:
        case GateType::RZZ:
        case GateType::RZX:
        case GateType::ORACLE:
            return TwoQubitKernel::matrix;
        case GateType::CNOT:
            return TwoQubitKernel::cnot;
        case GateType::CZ:
            return TwoQubitKernel::cz;
        case GateType::CU:
            return TwoQubitKernel::cu;
        case GateType::CP:
            return TwoQubitKernel::cp;
        case GateType::ISWAP:
            return TwoQubitKernel::iswap;
        case GateType::SQISWAP:
            return TwoQubitKernel::iswap_theta;
        case GateType::SWAP:
            return TwoQubitKernel::swap;
        default:
            return TwoQubitKernel::unsupported;
    }
}

}  // namespace

int _omp_thread_num(size_t N) { return Kernels::work_thread_count(static_cast<std::int64_t>(N)); }

// ---- Storage and starts ----

template <typename T>
QStateCPU<T>::QStateCPU(size_t n) : m_qubit_num(n) {}

template <typename T>
bool QStateCPU<T>::is_started() const {
    return m_qubit_num <= qubit_count_limit && m_state.size() == (size_t{1} << m_qubit_num);
}

template <typename T>
void QStateCPU<T>::check_started() const {
    if (!is_started()) {
        throw std::runtime_error(errors::not_started);
    }
}

template <typename T>
void QStateCPU<T>::check_qubit(size_t q) const {
    if (q >= m_qubit_num) {
        throw std::runtime_error(errors::qubit_out_of_range);
    }
}

template <typename T>
void QStateCPU<T>::check_qubit_pair(size_t q0, size_t q1) const {
    check_qubit(q0);
    check_qubit(q1);
    if (q0 == q1) {
        throw std::runtime_error(errors::same_targets);
    }
}

template <typename T>
void QStateCPU<T>::start_from_zero(size_t n) {
    check_qubit_count(n);
    m_state.assign(size_t{1} << n, Amplitude{});
    m_state[0] = 1;
    m_qubit_num = n;
}

template <typename T>
void QStateCPU<T>::copy_into_state(const std::vector<Amplitude>& source) {
    m_state.resize(source.size());
    Amplitude* target = m_state.data();
    Kernels::parallel_for(static_cast<std::int64_t>(source.size()),
                          [&](std::int64_t i) { target[i] = source[static_cast<size_t>(i)]; });
}

template <typename T>
void QStateCPU<T>::init_state() {
    if (!m_holding) {
        start_from_zero(m_qubit_num);
        return;
    }
    // The held size is always a power of two, so the logarithm is exact.
    const auto held_qubits = static_cast<size_t>(std::log2(static_cast<double>(m_init_state.size())));
    if (held_qubits < m_qubit_num) {
        VANTOR3_THROW(errors::init_state_qubits);
    }
    copy_into_state(m_init_state);
    m_qubit_num = held_qubits;
}

template <typename T>
void QStateCPU<T>::init_state(size_t n, const std::vector<std::complex<double>>& v) {
    if (v.empty()) {
        start_from_zero(n);
        m_holding = false;
        return;
    }
    // Checked before anything changes: a wrong size must not leave a qubit count that disagrees with
    // the vectors.
    if (n > qubit_count_limit || v.size() != (size_t{1} << n)) {
        throw std::runtime_error(errors::init_state_size);
    }
    std::vector<Amplitude> held = convert(v);
    copy_into_state(held);
    m_init_state = std::move(held);
    m_holding = true;
    m_qubit_num = n;
}

template <typename T>
void QStateCPU<T>::init_matrix_state(size_t n, const std::vector<std::complex<double>>& v) {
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
        std::vector<std::complex<double>> state = std::move(m_state);
        m_state.clear();
        return state;
    } else {
        return {m_state.begin(), m_state.end()};
    }
}

template <typename T>
std::vector<typename QStateCPU<T>::Amplitude> QStateCPU<T>::convert(
    const std::vector<std::complex<double>>& m) const {
    if constexpr (std::is_same_v<T, double>) {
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
    const auto size = static_cast<std::int64_t>(v.size());
    double norm = 0.0;
#pragma omp parallel for reduction(+ : norm)
    for (std::int64_t i = 0; i < size; ++i) {
        const std::complex<double>& a = v[static_cast<size_t>(i)];
        norm += a.real() * a.real() + a.imag() * a.imag();
    }
    if (std::abs(norm - 1.0) > 1e-10) {
        throw std::runtime_error(errors::init_state_norm);
    }
}

template <typename T>
int QStateCPU<T>::_omp_thread_num(size_t N) {
    return Vantor3::_omp_thread_num(N);
}

// ---- Index insertion ----

template <typename T>
int64_t QStateCPU<T>::_insert(int64_t i, size_t q) {
    return static_cast<int64_t>(Kernels::insert_zero_bit(static_cast<std::uint64_t>(i), q));
}

template <typename T>
int64_t QStateCPU<T>::_insert(int64_t i, size_t q1, size_t q2) {
    return static_cast<int64_t>(Kernels::insert_zero_bits(static_cast<std::uint64_t>(i), q1, q2));
}

template <typename T>
int64_t QStateCPU<T>::_insert(int64_t i, size_t q1, size_t q2, size_t q3) {
    const size_t positions[] = {q1, q2, q3};
    return static_cast<int64_t>(Kernels::insert_zero_bits(static_cast<std::uint64_t>(i), positions, 3));
}

template <typename T>
int64_t QStateCPU<T>::_insert(int64_t i, size_t q1, size_t q2, size_t q3, size_t q4) {
    const size_t positions[] = {q1, q2, q3, q4};
    return static_cast<int64_t>(Kernels::insert_zero_bits(static_cast<std::uint64_t>(i), positions, 4));
}

template <typename T>
int64_t QStateCPU<T>::_insert(int64_t i, size_t q1, size_t q2, size_t q3, size_t q4, size_t q5) {
    const size_t positions[] = {q1, q2, q3, q4, q5};
    return static_cast<int64_t>(Kernels::insert_zero_bits(static_cast<std::uint64_t>(i), positions, 5));
}

template <typename T>
int64_t QStateCPU<T>::_insert(const std::vector<size_t>& positions, size_t k, int64_t i) {
    auto index = static_cast<std::uint64_t>(i);
    for (size_t j = 0; j < k && j < positions.size(); ++j) {
        index = Kernels::insert_zero_bit(index, positions[j]);
    }
    return static_cast<int64_t>(index);
}

// ---- Gate dispatch ----

template <typename T>
void QStateCPU<T>::apply_single_gate(size_t q, Matrix& matrix, bool dagger, GateType type) {
    apply_single_gate_with_control(q, no_controls, matrix, dagger, type);
}

template <typename T>
void QStateCPU<T>::apply_single_gate_with_control(size_t q, const std::vector<size_t>& controls,
                                                  Matrix& matrix, bool dagger, GateType type) {
    if (m_calc_unitary) {
        check_started();
        check_qubit(q);
        check_matrix_entries(matrix, 4);
        matrix = vectorize_matrix(matrix);
        _single_qubit_normal_unitary(q, controls, matrix, dagger);
        return;
    }
    const OneQubitKernel kernel = one_qubit_kernel(type);
    if (kernel == OneQubitKernel::unsupported) {
        throw_gate_type_error(type);
    }
    if (kernel == OneQubitKernel::none) {
        return;
    }
    check_started();
    check_qubit(q);
    if (reads_matrix(kernel)) {
        check_matrix_entries(matrix, 4);
    }
    switch (kernel) {
        case OneQubitKernel::matrix:
            _single_qubit_normal_unitary(q, controls, matrix, dagger);
            break;
        case OneQubitKernel::x:
            _X(q, controls);
            break;
        case OneQubitKernel::y:
            _Y(q, controls);
            break;
        case OneQubitKernel::z:
            _Z(q, controls);
            break;
        case OneQubitKernel::s:
            _S(q, dagger, controls);
            break;
        case OneQubitKernel::h:
            _H(q, matrix, controls);
            break;
        case OneQubitKernel::u1:
            _U1(q, matrix, dagger, controls);
            break;
        case OneQubitKernel::p:
            _P(q, matrix, dagger, controls);
            break;
        case OneQubitKernel::rz:
            _RZ(q, matrix, dagger, controls);
            break;
        case OneQubitKernel::none:
        case OneQubitKernel::unsupported:
            break;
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
            _CNOT(q0, q1, controls);
            return;
        }
        check_matrix_entries(matrix, 16);
        matrix = vectorize_matrix(matrix);
        _double_qubit_normal_unitary(q0, q1, controls, matrix, dagger);
        return;
    }
    const TwoQubitKernel kernel = two_qubit_kernel(type);
    if (kernel == TwoQubitKernel::unsupported) {
        throw_gate_type_error(type);
    }
    check_started();
    check_qubit_pair(q0, q1);
    // _CP reports a short matrix with its own message.
    const bool reads_matrix = kernel == TwoQubitKernel::matrix || kernel == TwoQubitKernel::cu ||
                              kernel == TwoQubitKernel::iswap || kernel == TwoQubitKernel::iswap_theta;
    if (reads_matrix) {
        check_matrix_entries(matrix, 16);
    }
    switch (kernel) {
        case TwoQubitKernel::matrix:
            _double_qubit_normal_unitary(q0, q1, controls, matrix, dagger);
            break;
        case TwoQubitKernel::cnot:
            _CNOT(q0, q1, controls);
            break;
        case TwoQubitKernel::cz:
            _CZ(q0, q1, controls);
            break;
        case TwoQubitKernel::cu:
            _CU(q0, q1, matrix, dagger, controls);
            break;
        case TwoQubitKernel::cp:
            _CP(q0, q1, matrix, dagger, controls);
            break;
        case TwoQubitKernel::iswap:
            _iSWAP(q0, q1, matrix, dagger, controls);
            break;
        case TwoQubitKernel::iswap_theta:
            _iSWAP_theta(q0, q1, matrix, dagger, controls);
            break;
        case TwoQubitKernel::swap:
            _SWAP(q0, q1, controls);
            break;
        case TwoQubitKernel::unsupported:
            break;
    }
}

template <typename T>
std::vector<std::complex<double>> QStateCPU<T>::vectorize_matrix(const Matrix& matrix) {
    const size_t size = matrix.size();
    const auto dimension = static_cast<size_t>(std::sqrt(static_cast<double>(size)));
    Matrix transposed(size);
    for (size_t row = 0; row < dimension; ++row) {
        for (size_t column = 0; column < dimension; ++column) {
            transposed[row * dimension + column] = matrix[column * dimension + row];
        }
    }
    return transposed;
}

// ---- One-qubit kernels ----

template <typename T>
void QStateCPU<T>::_single_qubit_normal_unitary(size_t q, Matrix& matrix, bool dagger) {
    _single_qubit_normal_unitary(q, no_controls, matrix, dagger);
}

template <typename T>
void QStateCPU<T>::_single_qubit_normal_unitary(size_t q, const std::vector<size_t>& controls, Matrix& matrix,
                                                bool dagger) {
    if (dagger) {
        conjugate_transpose_2x2(matrix);
    }
    const std::vector<Amplitude> m = convert(matrix);
    with_control_mask(controls, [&](std::uint64_t mask) {
        Kernels::one_qubit_matrix(m_state.data(), m_qubit_num, q, mask, m.data());
    });
}

template <typename T>
void QStateCPU<T>::_X(size_t q) {
    _X(q, no_controls);
}

template <typename T>
void QStateCPU<T>::_X(size_t q, const std::vector<size_t>& controls) {
    with_control_mask(
        controls, [&](std::uint64_t mask) { Kernels::one_qubit_x(m_state.data(), m_qubit_num, q, mask); });
}

template <typename T>
void QStateCPU<T>::_Y(size_t q) {
    _Y(q, no_controls);
}

template <typename T>
void QStateCPU<T>::_Y(size_t q, const std::vector<size_t>& controls) {
    with_control_mask(
        controls, [&](std::uint64_t mask) { Kernels::one_qubit_y(m_state.data(), m_qubit_num, q, mask); });
}

template <typename T>
void QStateCPU<T>::_Z(size_t q) {
    _Z(q, no_controls);
}

template <typename T>
void QStateCPU<T>::_Z(size_t q, const std::vector<size_t>& controls) {
    with_control_mask(
        controls, [&](std::uint64_t mask) { Kernels::one_qubit_z(m_state.data(), m_qubit_num, q, mask); });
}

template <typename T>
void QStateCPU<T>::_S(size_t q, bool dagger) {
    _S(q, dagger, no_controls);
}

template <typename T>
void QStateCPU<T>::_S(size_t q, bool dagger, const std::vector<size_t>& controls) {
    with_control_mask(controls, [&](std::uint64_t mask) {
        Kernels::one_qubit_s(m_state.data(), m_qubit_num, q, mask, dagger);
    });
}

template <typename T>
void QStateCPU<T>::_H(size_t q, Matrix& matrix) {
    _H(q, matrix, no_controls);
}

template <typename T>
void QStateCPU<T>::_H(size_t q, Matrix&, const std::vector<size_t>& controls) {
    with_control_mask(
        controls, [&](std::uint64_t mask) { Kernels::one_qubit_h(m_state.data(), m_qubit_num, q, mask); });
}

template <typename T>
void QStateCPU<T>::_U1(size_t q, Matrix& matrix, bool dagger) {
    _U1(q, matrix, dagger, no_controls);
}

template <typename T>
void QStateCPU<T>::_U1(size_t q, Matrix& matrix, bool dagger, const std::vector<size_t>& controls) {
    if (dagger) {
        matrix[3] = std::conj(matrix[3]);
    }
    const Amplitude phase = narrow<T>(matrix[3]);
    with_control_mask(controls, [&](std::uint64_t mask) {
        Kernels::one_qubit_phase(m_state.data(), m_qubit_num, q, mask, phase);
    });
}

template <typename T>
void QStateCPU<T>::_P(size_t q, Matrix& matrix, bool dagger) {
    _U1(q, matrix, dagger, no_controls);
}

template <typename T>
void QStateCPU<T>::_P(size_t q, Matrix& matrix, bool dagger, const std::vector<size_t>& controls) {
    _U1(q, matrix, dagger, controls);
}

template <typename T>
void QStateCPU<T>::_RZ(size_t q, Matrix& matrix, bool dagger) {
    _RZ(q, matrix, dagger, no_controls);
}

template <typename T>
void QStateCPU<T>::_RZ(size_t q, Matrix& matrix, bool dagger, const std::vector<size_t>& controls) {
    if (dagger) {
        matrix[0] = std::conj(matrix[0]);
        matrix[3] = std::conj(matrix[3]);
    }
    const Amplitude d0 = narrow<T>(matrix[0]);
    const Amplitude d1 = narrow<T>(matrix[3]);
    with_control_mask(controls, [&](std::uint64_t mask) {
        Kernels::one_qubit_diagonal(m_state.data(), m_qubit_num, q, mask, d0, d1);
    });
}

template <typename T>
void QStateCPU<T>::U1(size_t q, double angle, bool dagger) {
    Matrix matrix = {1.0, 0.0, 0.0, {std::cos(angle), std::sin(angle)}};
    _U1(q, matrix, dagger);
}

template <typename T>
void QStateCPU<T>::P(size_t q, double angle, bool dagger) {
    U1(q, angle, dagger);
}

// ---- Two-qubit kernels ----

template <typename T>
void QStateCPU<T>::_double_qubit_normal_unitary(size_t q0, size_t q1, Matrix& matrix, bool dagger) {
    _double_qubit_normal_unitary(q0, q1, no_controls, matrix, dagger);
}

template <typename T>
void QStateCPU<T>::_double_qubit_normal_unitary(size_t q0, size_t q1, const std::vector<size_t>& controls,
                                                Matrix& matrix, bool dagger) {
    if (dagger) {
        conjugate_transpose_4x4(matrix);
    }
    if (controls.empty()) {
        // The dense kernels (AVX2, or one product per amplitude for a diagonal matrix) are faster; they
        // take the lower-numbered target as the low bit of the matrix index, where this gate takes q0.
        std::vector<size_t> targets = {q0, q1};
        Kernels::apply_dense_gate<T>(m_state, m_qubit_num, targets, no_controls,
                                     q0 < q1 ? matrix : with_swapped_bits_4x4(matrix), false);
        return;
    }
    const std::vector<Amplitude> m = convert(matrix);
    with_control_mask(controls, [&](std::uint64_t mask) {
        Kernels::two_qubit_matrix(m_state.data(), m_qubit_num, q0, q1, mask, m.data());
    });
}

template <typename T>
void QStateCPU<T>::_CNOT(size_t q0, size_t q1) {
    _CNOT(q0, q1, no_controls);
}

template <typename T>
void QStateCPU<T>::_CNOT(size_t q0, size_t q1, const std::vector<size_t>& controls) {
    with_control_mask(controls, [&](std::uint64_t mask) {
        Kernels::two_qubit_cnot(m_state.data(), m_qubit_num, q0, q1, mask);
    });
}

template <typename T>
void QStateCPU<T>::_CZ(size_t q0, size_t q1) {
    _CZ(q0, q1, no_controls);
}

template <typename T>
void QStateCPU<T>::_CZ(size_t q0, size_t q1, const std::vector<size_t>& controls) {
    with_control_mask(controls, [&](std::uint64_t mask) {
        Kernels::two_qubit_cz(m_state.data(), m_qubit_num, q0, q1, mask);
    });
}

template <typename T>
void QStateCPU<T>::_SWAP(size_t q0, size_t q1) {
    _SWAP(q0, q1, no_controls);
}

template <typename T>
void QStateCPU<T>::_SWAP(size_t q0, size_t q1, const std::vector<size_t>& controls) {
    with_control_mask(controls, [&](std::uint64_t mask) {
        Kernels::two_qubit_swap(m_state.data(), m_qubit_num, q0, q1, mask);
    });
}

template <typename T>
void QStateCPU<T>::_CU(size_t q0, size_t q1, Matrix& matrix, bool dagger) {
    _CU(q0, q1, matrix, dagger, no_controls);
}

template <typename T>
void QStateCPU<T>::_CU(size_t q0, size_t q1, Matrix& matrix, bool dagger,
                       const std::vector<size_t>& controls) {
    if (dagger) {
        matrix[10] = std::conj(matrix[10]);
        matrix[15] = std::conj(matrix[15]);
        std::swap(matrix[11], matrix[14]);
        matrix[11] = std::conj(matrix[11]);
        matrix[14] = std::conj(matrix[14]);
    }
    const Amplitude block[4] = {narrow<T>(matrix[10]), narrow<T>(matrix[11]), narrow<T>(matrix[14]),
                                narrow<T>(matrix[15])};
    with_control_mask(controls, [&](std::uint64_t mask) {
        Kernels::two_qubit_controlled_block(m_state.data(), m_qubit_num, q0, q1, mask, block);
    });
}

template <typename T>
void QStateCPU<T>::_CP(size_t q0, size_t q1, Matrix& matrix, bool dagger) {
    _CP(q0, q1, matrix, dagger, no_controls);
}

template <typename T>
void QStateCPU<T>::_CP(size_t q0, size_t q1, Matrix& matrix, bool dagger,
                       const std::vector<size_t>& controls) {
    if (matrix.size() < 16) {
        throw std::runtime_error(errors::cp_matrix_size);
    }
    _CR(q0, q1, matrix, dagger, controls);
}

template <typename T>
void QStateCPU<T>::_CR(size_t q0, size_t q1, Matrix& matrix, bool dagger) {
    _CR(q0, q1, matrix, dagger, no_controls);
}

template <typename T>
void QStateCPU<T>::_CR(size_t q0, size_t q1, Matrix& matrix, bool dagger,
                       const std::vector<size_t>& controls) {
    if (dagger) {
        matrix[15] = std::conj(matrix[15]);
    }
    const Amplitude phase = narrow<T>(matrix[15]);
    with_control_mask(controls, [&](std::uint64_t mask) {
        Kernels::two_qubit_phase(m_state.data(), m_qubit_num, q0, q1, mask, phase);
    });
}

template <typename T>
void QStateCPU<T>::_iSWAP(size_t q0, size_t q1, Matrix& matrix, bool dagger) {
    _iSWAP(q0, q1, matrix, dagger, no_controls);
}

template <typename T>
void QStateCPU<T>::_iSWAP(size_t q0, size_t q1, Matrix& matrix, bool dagger,
                          const std::vector<size_t>& controls) {
    if (dagger) {
        matrix[6] = {0.0, -1.0};
        matrix[9] = {0.0, -1.0};
    }
    const Amplitude cross01 = narrow<T>(matrix[6]);
    const Amplitude cross10 = narrow<T>(matrix[9]);
    with_control_mask(controls, [&](std::uint64_t mask) {
        Kernels::two_qubit_cross(m_state.data(), m_qubit_num, q0, q1, mask, cross01, cross10);
    });
}

template <typename T>
void QStateCPU<T>::_iSWAP_theta(size_t q0, size_t q1, Matrix& matrix, bool dagger) {
    _iSWAP_theta(q0, q1, matrix, dagger, no_controls);
}

template <typename T>
void QStateCPU<T>::_iSWAP_theta(size_t q0, size_t q1, Matrix& matrix, bool dagger,
                                const std::vector<size_t>& controls) {
    if (dagger) {
        matrix[6] = std::conj(matrix[6]);
        matrix[9] = std::conj(matrix[9]);
    }
    const Amplitude stay01 = narrow<T>(matrix[5]);
    const Amplitude cross01 = narrow<T>(matrix[6]);
    const Amplitude cross10 = narrow<T>(matrix[9]);
    const Amplitude stay10 = narrow<T>(matrix[10]);
    with_control_mask(controls, [&](std::uint64_t mask) {
        Kernels::two_qubit_exchange(m_state.data(), m_qubit_num, q0, q1, mask, stay01, cross01, cross10,
                                    stay10);
    });
}

// ---- Measurement, probabilities and Kraus weights ----

template <typename T>
bool QStateCPU<T>::apply_measure(size_t q) {
    check_started();
    check_qubit(q);
    const double p0 = Kernels::zero_outcome_probability(m_state.data(), m_qubit_num, q);
    const bool outcome = Kernels::measurement_outcome(p0, random_generator19937(0.0, 1.0));
    Kernels::collapse(m_state.data(), m_qubit_num, q, outcome, p0);
    return outcome;
}

template <typename T>
std::vector<size_t> QStateCPU<T>::apply_measure(std::vector<size_t> qubits) {
    // Every qubit is checked before the first one collapses the state.
    if (!qubits.empty()) {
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
    if (apply_measure(q)) {
        _X(q);
    }
}

template <typename T>
void QStateCPU<T>::pmeasure(const std::vector<size_t>& qubits, std::vector<double>& probs) {
    check_started();
    if (qubits.size() >= 64) {
        throw std::runtime_error(errors::marginal_qubits);
    }
    for (const size_t q : qubits) {
        if (q >= 64) {
            throw std::runtime_error(errors::marginal_qubits);
        }
    }
    probs.resize(size_t{1} << qubits.size(), 0.0);
    Kernels::add_marginal_probabilities(m_state.data(), m_qubit_num, qubits, probs.data());
}

template <typename T>
double QStateCPU<T>::get_expectation_value(std::vector<size_t> qubits, Matrix& K) {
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
        K = vectorize_matrix(K);
    }
    const std::vector<Amplitude> k = convert(K);
    if (one_qubit) {
        return Kernels::one_qubit_operator_weight(m_state.data(), m_qubit_num, qubits[0], k.data());
    }
    return Kernels::two_qubit_operator_weight(m_state.data(), m_qubit_num, qubits[0], qubits[1], k.data());
}

template class QStateCPU<double>;
template class QStateCPU<float>;

}  // namespace Vantor3
