#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"

namespace Vantor3 {

// Threads a parallel loop of N items runs on: all of the OpenMP team when N > 512, otherwise only the
// calling thread. Never 0.
int _omp_thread_num(size_t N);

// True when the processor has AVX2 and FMA and the operating system saves the AVX register state: dense
// gates without controls then take the AVX2 kernels. Probed once per process; every call gives the same.
bool is_supported_avx2();

// The CPU state-vector backend, in double or single precision. Bit q of an amplitude index is the
// value of qubit q. Matrices, initial states and read-out vectors cross this interface in double
// precision; gate matrices are flat and row-major, and the gate operations may rewrite the caller's
// matrix (daggered in place, or transposed in calc-unitary mode), so callers pass a working copy.
//
// Public operations check their arguments once per call and throw std::runtime_error before anything
// changes; the underscored kernels trust theirs.
template <typename T>
class QStateCPU {
  public:
    using Amplitude = std::complex<T>;
    using Matrix = std::vector<std::complex<double>>;

    QStateCPU() = default;
    // Sets the qubit count only; nothing is allocated until a start.
    explicit QStateCPU(size_t n);

    size_t qubits_num() const { return m_qubit_num; }
    void set_qubits_num(size_t n) { m_qubit_num = n; }
    // While set, gate operations apply the transpose of their matrix: a state holding a flattened
    // matrix U (see init_matrix_state) becomes U times the gate.
    void is_calc_unitary(bool on) { m_calc_unitary = on; }
    void disable_holding_init_state() { m_holding = false; }

    // Per-shot start: the held initial state while one is held (the qubit count becomes its qubit
    // count, which must not be below the current one), |0...0> otherwise.
    void init_state();
    // A per-shot start for a walk that knows which qubits its gates have reached: from |0...0> only the
    // amplitudes of the lowest `qubits` qubits are kept (never fewer than `least_window_qubits`, nor more
    // than qubits_num()), the others being 0, and qubits_num() becomes their count; with a held initial
    // state, as init_state(). Returns qubits_num(). A gate on the kept qubits changes them as it would the
    // whole state, amplitude for amplitude, and leaves the others 0.
    size_t init_state_within(size_t qubits);
    // Keeps the amplitudes of the lowest `qubits` qubits, the added qubits in |0>; never fewer than kept.
    void widen_to(size_t qubits);
    // Below this many qubits, kernels are chosen by the qubit count: a kept window stays at or above it,
    // so that every gate takes the kernel it takes on the whole state.
    static constexpr size_t least_window_qubits = 6;
    // Holds v (narrowed to T, not renormalised) as the initial state of every later init_state() and
    // starts from it; an empty v starts from |0...0> and ends the holding.
    void init_state(size_t n, const std::vector<std::complex<double>>& v);
    // An empty v starts from 2^n amplitudes with ones at stride floor(sqrt(2^n)) + 1: for n = 2k the
    // 2^k x 2^k identity flattened row by row. A non-empty v changes nothing.
    void init_matrix_state(size_t n, const std::vector<std::complex<double>>& v);
    // Double precision moves the state out, leaving it empty until the next start; single precision
    // returns a widened copy.
    std::vector<std::complex<double>> get_state_vector();
    // Takes the memory of `spare` for the next start in double precision, where it is larger than what
    // the state holds, so that the start writes into pages already mapped; single precision drops it.
    void reuse_storage(std::vector<std::complex<double>>&& spare);
    std::vector<Amplitude>& current_state() { return m_state; }

    std::vector<Amplitude> convert(const std::vector<std::complex<double>>& m) const;
    // Throws "Error: init_state state." unless the squared norm of v is within 1e-10 of 1.
    static void _verify_state(const std::vector<std::complex<double>>& v);
    static int _omp_thread_num(size_t N);

    // Group index -> base amplitude index with a zero bit at each position. The two-position form
    // takes its positions in either order; the longer forms and the vector form take them ascending.
    static int64_t _insert(int64_t i, size_t q);
    static int64_t _insert(int64_t i, size_t q1, size_t q2);
    static int64_t _insert(int64_t i, size_t q1, size_t q2, size_t q3);
    static int64_t _insert(int64_t i, size_t q1, size_t q2, size_t q3, size_t q4);
    static int64_t _insert(int64_t i, size_t q1, size_t q2, size_t q3, size_t q4, size_t q5);
    static int64_t _insert(const std::vector<size_t>& positions, size_t k, int64_t i);

    // Gate dispatch by type. Two-qubit named types read the matrix with q0 as the high bit of its index
    // (q0 is the control of CNOT, CU, CP); the generic types (P00, P11, MS, RYY, RXX, RZZ, RZX, ORACLE)
    // with q0 as the low bit. Unsupported types throw "Error: gate type: <value>".
    void apply_single_gate(size_t q, Matrix& matrix, bool dagger, GateType type);
    void apply_single_gate_with_control(size_t q, const std::vector<size_t>& controls, Matrix& matrix,
                                        bool dagger, GateType type);
    void apply_double_gate(size_t q0, size_t q1, Matrix& matrix, bool dagger, GateType type);
    void apply_double_gate_with_control(size_t q0, size_t q1, const std::vector<size_t>& controls,
                                        Matrix& matrix, bool dagger, GateType type);
    // The transpose of a flat square matrix of floor(sqrt(size))^2 entries; later entries become 0.
    static Matrix vectorize_matrix(const Matrix& matrix);

    // Kernels. Controlled forms act only where every control qubit is 1; an empty list acts like the
    // plain form. Kernels with a dagger flag edit the caller's matrix into its inverse's form first.
    void _single_qubit_normal_unitary(size_t q, Matrix& matrix, bool dagger);
    void _single_qubit_normal_unitary(size_t q, const std::vector<size_t>& controls, Matrix& matrix,
                                      bool dagger);
    void _double_qubit_normal_unitary(size_t q0, size_t q1, Matrix& matrix, bool dagger);
    void _double_qubit_normal_unitary(size_t q0, size_t q1, const std::vector<size_t>& controls,
                                      Matrix& matrix, bool dagger);
    void _X(size_t q, const std::vector<size_t>& controls = {});
    void _Y(size_t q, const std::vector<size_t>& controls = {});
    void _Z(size_t q, const std::vector<size_t>& controls = {});
    void _S(size_t q, bool dagger, const std::vector<size_t>& controls = {});
    // The matrix is not read: the Hadamard is applied whatever it holds.
    void _H(size_t q, Matrix& matrix, const std::vector<size_t>& controls = {});
    // diag(1, m3), read from entry 3 only.
    void _U1(size_t q, Matrix& matrix, bool dagger, const std::vector<size_t>& controls = {});
    void _P(size_t q, Matrix& matrix, bool dagger, const std::vector<size_t>& controls = {});
    // diag(m0, m3), read from entries 0 and 3 only.
    void _RZ(size_t q, Matrix& matrix, bool dagger, const std::vector<size_t>& controls = {});
    void _CNOT(size_t q0, size_t q1, const std::vector<size_t>& controls = {});
    void _CZ(size_t q0, size_t q1, const std::vector<size_t>& controls = {});
    void _SWAP(size_t q0, size_t q1, const std::vector<size_t>& controls = {});
    // The controlled block in entries 10, 11, 14, 15 of the 4x4 matrix.
    void _CU(size_t q0, size_t q1, Matrix& matrix, bool dagger, const std::vector<size_t>& controls = {});
    // Entry 15 only; the matrix must hold 16 entries ("_CP requires a 4x4 matrix (16 elements)").
    void _CP(size_t q0, size_t q1, Matrix& matrix, bool dagger, const std::vector<size_t>& controls = {});
    void _CR(size_t q0, size_t q1, Matrix& matrix, bool dagger, const std::vector<size_t>& controls = {});
    // Entries 6 and 9; the inverse sets both to -i.
    void _iSWAP(size_t q0, size_t q1, Matrix& matrix, bool dagger, const std::vector<size_t>& controls = {});
    // Entries 5, 6, 9 and 10.
    void _iSWAP_theta(size_t q0, size_t q1, Matrix& matrix, bool dagger,
                      const std::vector<size_t>& controls = {});
    // diag(1, e^{i angle}) on q, inverted with dagger.
    void U1(size_t q, double angle, bool dagger);
    void P(size_t q, double angle, bool dagger);

    // Dense gates: a 2^k x 2^k row-major matrix on k distinct targets (any k up to the qubit count),
    // its conjugate transpose with dagger. Bit j of a matrix index is the value of the j-th smallest
    // target, whatever order the targets are listed in; the caller's list comes back sorted ascending.
    // In calc-unitary mode the transpose is applied and the caller's matrix comes back transposed.
    void apply_gate(std::vector<size_t>& targets, Matrix& matrix, bool dagger);
    // As apply_gate, acting only where every control qubit is 1; a control that is also a target leaves
    // the state unchanged. Always on the portable kernels.
    void apply_control_gate(std::vector<size_t>& targets, const std::vector<size_t>& controls, Matrix& matrix,
                            bool dagger);
    // The portable fixed-size kernels for exactly 3, 4 and 5 targets, without the calc-unitary transpose;
    // the caller's matrix is only read.
    void _three_qubit_gate(std::vector<size_t>& targets, Matrix& matrix, bool dagger,
                           const std::vector<size_t>& controls);
    void _four_qubit_gate(std::vector<size_t>& targets, Matrix& matrix, bool dagger,
                          const std::vector<size_t>& controls);
    void _five_qubit_gate(std::vector<size_t>& targets, Matrix& matrix, bool dagger,
                          const std::vector<size_t>& controls);
    // The vector form of the index insertion over distinct positions below 64, which it sorts in place.
    static int64_t _insert(int64_t i, std::vector<size_t>& positions);

    // Fused-gate kernels: each applies the transpose of its matrix, so that a flattened matrix U held in
    // the state (see init_matrix_state) becomes U times the matrix on the column bits. They ignore the
    // calc-unitary flag and only read the matrix.
    void single_qubit_gate_fusion(size_t q, Matrix& matrix);
    // 4x4 with q0 as the low bit of the matrix index. Changes nothing below two qubits.
    void double_qubit_gate_fusion(size_t q0, size_t q1, Matrix& matrix);
    // 4x4 with the lower-numbered of the two qubits as the low bit, whichever order they are given in.
    void triple_qubit_gate_fusion(size_t q0, size_t q1, Matrix& matrix);

    // Measures qubit q with one draw of random_generator19937, collapses and renormalises the state.
    bool apply_measure(size_t q);
    // Measures the qubits one after another. Pass a named vector: a braced {} or {q} selects the
    // one-qubit form.
    std::vector<size_t> apply_measure(std::vector<size_t> qubits);
    // Measures q and flips it back to 0 when it came out 1.
    void reset(size_t q);
    // Adds the marginal distribution of the listed qubits into probs, resized to 2^qubits.size(); bit i
    // of an outcome index is the value of qubits[i]. The state is not changed.
    void pmeasure(const std::vector<size_t>& qubits, std::vector<double>& probs);
    // ||K psi||^2 for a row-major K on one qubit (2x2) or two (4x4, the first listed qubit as the low
    // bit of its index). The state is not changed.
    double get_expectation_value(std::vector<size_t> qubits, Matrix& K);

  private:
    void check_started() const;
    void check_qubit(size_t q) const;
    void check_qubit_pair(size_t q0, size_t q1) const;
    // |0...0> of n qubits in the first 2^n amplitudes, with room for 2^room.
    void start_from_zero(size_t n, size_t room);
    void copy_into_state(const std::vector<Amplitude>& source);

    size_t m_qubit_num = 0;
    bool m_calc_unitary = false;
    bool m_holding = false;
    std::vector<Amplitude> m_state;
    // Meaningful only while m_holding is set.
    std::vector<Amplitude> m_init_state;
};

extern template class QStateCPU<double>;
extern template class QStateCPU<float>;

}  // namespace Vantor3
