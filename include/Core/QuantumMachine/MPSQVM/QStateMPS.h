#pragma once

#include <complex>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumMachine/MPSQVM/MPS_Tensor.h"

namespace Vantor3 {

// The matrix-product-state backend of QuantumState<QStateMPS>: an n-qubit state as a chain of n sites in
// Vidal form, a Gamma tensor per site and the singular values of every bond between neighbours. Qubits
// are not tied to sites: qubit_ordering()[s] is the qubit at site s and qubit_location()[q] the site of
// qubit q; gates move qubits together by exchanging neighbours and leave them where they moved them.
// Every split drops the singular values at or below mps_singular_value_cut and nothing else, so with
// nothing dropped the state equals the dense state vector.
//
// The backend answers the same calls as the CPU state vector, with the same meaning: bit q of an
// amplitude index is qubit q, gate matrices are flat and row-major with the dagger flag apart, two-target
// matrices read as the CPU reads them (see apply_double_gate), and many-target matrices and Kraus
// operators with the j-th smallest qubit on bit j. Public operations check their arguments before
// anything changes, and a call that fails leaves the state as it was.
class QStateMPS {
  public:
    using Amplitudes = std::vector<std::complex<double>>;
    using FlatMatrix = std::vector<std::complex<double>>;

    QStateMPS() = default;

    // The owner sets the qubit count before every init_state().
    size_t qubits_num() const { return m_qubits_num; }
    void set_qubits_num(size_t n) { m_qubits_num = n; }

    const std::vector<MPS_Tensor>& gammas() const { return m_gammas; }
    const std::vector<MPSLambda>& lambdas() const { return m_lambdas; }
    const std::vector<size_t>& qubit_ordering() const { return m_qubit_ordering; }
    const std::vector<size_t>& qubit_location() const { return m_qubit_location; }
    const Amplitudes& held_state() const { return m_held_state; }
    bool holding_init_state() const { return m_holding_init_state; }

    // ---- Initialisation ----

    // A new run: the chain of the held amplitudes while some are held, the product state |0...0>
    // otherwise. Throws "state error" for 0 qubits or held amplitudes that are not 2^qubits_num().
    void init_state();
    // Holds the amplitudes for every later init_state(); builds nothing. They must number 2^n and have a
    // squared norm within 1e-6 of 1, else "state error" and what was held stays. An empty vector drops
    // what is held.
    void init_state(size_t n, const Amplitudes& amplitudes);
    // Builds the chain of n sites (the first two arguments are not read).
    void init_state(size_t first, size_t second, size_t n);
    // Copies the chain and the placement of other; the held amplitudes of this state stay.
    void init_state(const QStateMPS& other);
    // Replaces the chain by the split of matrix (r rows, 2^n * d columns, the most significant bit of the
    // column index at site 0) into n sites in natural placement.
    void init_matrix_state(size_t n, const MPSMatrix& matrix);
    // v * diag(s), or v itself when s is [1.0].
    MPSMatrix mul_v_by_s(const MPSMatrix& v, const MPSLambda& s) const;

    // ---- Placement ----

    // The contraction of sites first..last with both outer bonds multiplied in: 2^(last - first + 1)
    // entries, the bit of site `first` the most significant of an entry's index.
    MPS_Tensor convert_qstate_to_mps_form(size_t first, size_t last) const;
    // Exchanges the qubits at sites i and j; those between keep their places.
    void swap_qubits_location(size_t i, size_t j);
    // Moves the qubit at site from to site to; those between shift one site towards from.
    void change_qubits_location(size_t from, size_t to);
    // Gathers the qubits at the given sites onto one run around their median site, in ascending order of
    // their former sites: sorted gets the sites in that order, targets the run.
    void centralize_and_sort_qubits(const std::vector<size_t>& sites, std::vector<size_t>& sorted,
                                    std::vector<size_t>& targets);
    // Gathers the qubits at the given sites, in the given order, onto the run that ends at the largest of
    // them. scratch must hold 0, 1, ..., n - 1; targets is sized by the caller.
    void move_qubits_to_right_end(const std::vector<size_t>& sites, std::vector<size_t>& targets,
                                  std::vector<size_t>& scratch);
    // Site q holds qubit q afterwards.
    void move_all_qubits_to_sorted_ordering();
    void reset(size_t) {}

    // ---- Gates ----

    // The 2x2 matrix of the first four entries (its adjoint with dagger) on qubit q; the type is not read.
    void apply_single_gate(size_t q, const FlatMatrix& matrix, bool dagger, GateType type);
    // Two-target matrices read as the CPU backend reads them: the named kinds CNOT, CZ, CU, CP, ISWAP,
    // SQISWAP and SWAP with q0 as the high bit of the matrix index, every other kind with q0 as the low bit.
    void apply_double_gate(size_t q0, size_t q1, const FlatMatrix& matrix, bool dagger, GateType type);
    // As above, acting where every control is 1. The target (the two targets) are appended to controls.
    void apply_single_gate_with_control(size_t q, std::vector<size_t>& controls, const FlatMatrix& matrix,
                                        bool dagger, GateType type);
    void apply_double_gate_with_control(size_t q0, size_t q1, std::vector<size_t>& controls,
                                        const FlatMatrix& matrix, bool dagger, GateType type);
    // A 2^k x 2^k matrix on k distinct qubits, bit j of its index the j-th smallest of them.
    void apply_gate(const std::vector<size_t>& qubits, const FlatMatrix& matrix, bool dagger);
    void apply_control_gate(const std::vector<size_t>& qubits, const std::vector<size_t>& controls,
                            const FlatMatrix& matrix, bool dagger);

    // The routines behind the entry points. Their matrices read the first listed qubit as the most
    // significant bit of the index.
    void execute_one_qubit_gate(size_t q, const MPSMatrix& matrix);
    void execute_two_qubit_gate(size_t q0, size_t q1, const MPSMatrix& matrix);
    void execute_multi_qubit_gate(const std::vector<size_t>& qubits, const MPSMatrix& matrix);

    // ---- Dense read-outs; none changes the state or its placement ----

    // 2^n amplitudes, bit q of an index the value of qubit q.
    Amplitudes get_state_vector() const;
    // probabilities becomes 2^k entries; bit j of an index is the value of qubits[j].
    void pmeasure(const std::vector<size_t>& qubits, std::vector<double>& probabilities) const;
    // The reduced density matrix of the qubits, indexed in ascending order of their sites with the lowest
    // site on the most significant bit, whatever the order of the list.
    MPSMatrix density_matrix(const std::vector<size_t>& qubits) const;

    // ---- Expectation values; none changes the state ----

    // <Z> on the one listed qubit, contracted over its site alone.
    std::complex<double> expectation_value_pauli(const std::vector<size_t>& qubits) const;
    // The expectation of paulis[k - 1 - j] on sites[j] for j < k (the last Pauli on the first listed
    // site), with I on the filler sites that follow in the list; the list holds every site from first to
    // last once.
    std::complex<double> expectation_value_pauli_internal(const std::vector<size_t>& sites,
                                                          const std::vector<GateType>& paulis, size_t first,
                                                          size_t last, size_t fillers) const;
    // ||A psi||^2 for the operator A that a Kraus branch applies through apply_gate: row-major, on one
    // or two qubits, the first listed qubit on bit 0 of its index.
    double get_expectation_value(const std::vector<size_t>& qubits, const FlatMatrix& matrix) const;
    double get_expectation_value(const std::vector<size_t>& qubits, const MPSMatrix& matrix) const;
    // The two cases of get_expectation_value: one qubit and a 2x2 matrix; two distinct qubits and a 4x4
    // matrix ("insert error" for a qubit listed twice).
    double single_expectation_value(const std::vector<size_t>& qubits, const MPSMatrix& matrix) const;
    double double_expectation_value(const std::vector<size_t>& qubits, const MPSMatrix& matrix) const;

    // ---- Measurement; the qubits end in sorted placement ----

    // One draw of random_generator19937: outcome 0 when p0 lies above it. Collapses the qubit and
    // re-splits the bonds around it.
    bool apply_measure(size_t qubit);
    bool measure_one_collapsing(size_t qubit);
    bool qubit_measure(size_t qubit);
    // The listed qubits one after another, each collapsing the state. Pass a named vector: a braced {q}
    // selects the one-qubit form.
    std::vector<size_t> apply_measure(std::vector<size_t> qubits);
    // `shots` samples of the listed qubits, each measured on its own copy of this state, which keeps its
    // amplitudes. The draws are taken on the calling thread, shot by shot, so that the samples do not
    // depend on the number of threads. A negative number of shots is refused with std::invalid_argument.
    std::vector<std::vector<size_t>> measure_all_noncollapsing(std::vector<size_t> qubits, int shots);

    // ---- Amplitudes of single outcomes; none changes the state ----

    // bits: one character per qubit, the last one qubit 0.
    std::complex<double> pmeasure_bin_index(std::string bits) const;
    std::vector<std::complex<double>> pmeasure_bin_subset(const std::vector<std::string>& list) const;
    // A decimal, 0x-hexadecimal or 0-octal unsigned 128-bit index, taken modulo 2^n; text that is no such
    // number selects the outcome with every qubit 1.
    std::complex<double> pmeasure_dec_index(std::string index) const;
    std::vector<std::complex<double>> pmeasure_dec_subset(const std::vector<std::string>& list) const;

  private:
    void check_ready() const;
    // ||A psi||^2 for a matrix on the listed qubits, whose count it checks against the matrix side.
    double weight_after(const std::vector<size_t>& qubits, const MPSMatrix& matrix) const;
    // Sorts the placement and measures with the given uniform draw.
    bool measure_with_draw(size_t qubit, double draw);
    // The outcome amplitude of one bit string whose length has been checked.
    std::complex<double> amplitude_of(const std::string& bits) const;
    void check_site(size_t site) const;
    void check_qubits(const std::vector<size_t>& qubits) const;
    // The bond left of the site, or [1.0] at the chain's start; the bond right of it, or [1.0] at its end.
    const MPSLambda& left_bond(size_t site) const;
    const MPSLambda& right_bond(size_t site) const;
    // Exchanges the qubits of sites l and l + 1 through one split.
    void swap_neighbours(size_t l);
    // Contracts sites left and left + 1 with their outer bonds, lets `change` act on the four-entry tensor
    // and splits it back; a failed split changes nothing.
    void split_pair(size_t left, const std::function<void(MPS_Tensor&)>& change);
    // Re-splits the bonds outward from sites first..last (rightward from last, leftward from first) up to
    // the first bond of a single value, so that every bond again holds the singular values of the state:
    // needed after a matrix that is not unitary, which leaves the local read-outs wrong otherwise.
    void restore_canonical_form(size_t first, size_t last);
    // The 2^k x 2^k matrix on the k sites from first on, the first site the most significant bit.
    void apply_on_run(size_t first, const MPSMatrix& matrix);
    // Runs body; should it throw, sites first..last, the bonds around them and the placement are put back
    // as they were before the exception passes on.
    void restoring_sites_on_failure(size_t first, size_t last, const std::function<void()>& body);
    // The target matrix on the last qubits of the list, controlled by the ones before them.
    void apply_controlled(const std::vector<size_t>& qubits, const MPSMatrix& target);
    // The matrix (first listed qubit most significant) on the qubits, by the routine their count needs.
    void apply_ordered(const std::vector<size_t>& qubits, const MPSMatrix& matrix);
    // Sites first..last contracted with both outer bonds: (2^m * D_left) x D_right, row block e (D_left
    // rows) the entry whose bit t is the value at site first + t.
    MPSMatrix contract_run(size_t first, size_t last) const;
    // One row per outcome of the qubits (bit j of the row index the value of qubits[j]) holding the
    // amplitudes of that outcome over the rest of the chain, from a copy on which the qubits are gathered
    // onto one run: its rows' squared norms are the outcome probabilities.
    MPSMatrix outcome_rows(const std::vector<size_t>& qubits) const;

    Amplitudes m_held_state;
    std::vector<size_t> m_qubit_ordering;
    std::vector<size_t> m_qubit_location;
    size_t m_qubits_num = 0;
    bool m_holding_init_state = false;
    std::vector<MPS_Tensor> m_gammas;
    std::vector<MPSLambda> m_lambdas;
};

}  // namespace Vantor3
