/*
 * Applies Pauli terms and operators to state vectors of 2^n amplitudes. evolve_state adds one
 * term's action, times scale, into an out the caller has sized. evolve_state_by_pauli_operator
 * turns every term into masks first, then adds each term into out on a team sized from the state.
 * The v1 variant multiplies by the transpose of the operator's dense matrix and prints its inputs,
 * and the X_, Y_ and Z_evolove functions change a state in place for one letter.
 */
#include "Core/Hamiltonian/PauliEvolve.h"

#include <iostream>
#include <stdexcept>
#include <string>

#include "Core/Hamiltonian/MatrixToPauli.h"
#include "Core/Hamiltonian/PauliErrors.h"
#include "Core/Hamiltonian/PauliKernels.h"
#include "Core/Hamiltonian/PauliMasks.h"
#include "Core/Kernels/WorkDivision.h"
#include "Core/Utilities/Interruption.h"

namespace Vantor3 {

using Complex = std::complex<double>;
using HamiltonianPauli::PauliMasks;

namespace {

int evolution_team(size_t size) {
    const auto amplitudes = static_cast<std::int64_t>(size);
    // The team depends only on the amplitude count, so every term of one evolution gets the same
    // team.
    return Kernels::pauli_pass_thread_count(amplitudes, Kernels::half_team_thread_count(amplitudes));
}

void check_distinct(const std::vector<Complex>& state, const std::vector<Complex>& out, const char* caller) {
    // Only the addresses of the two vector objects are compared.
    if (&state == &out) {
        throw HamiltonianPauli::Errors::out_aliases_state(caller);
    }
}

// An identity term always runs on the evolution's team; team is that of the other terms.
void apply_term(const std::vector<Complex>& state, const PauliMasks& masks, Complex coef,
                std::vector<Complex>& out, int team, Complex scale) {
    if (masks.is_identity()) {
        HamiltonianPauli::add_identity_term(state.data(), out.data(), state.size(), coef, scale,
                                            evolution_team(state.size()));
        return;
    }
    Complex phase = scale;
    // This gives phase = scale * (-i)^y_count, so three Ys turn a scale of 1 into i.
    add_y_phase(masks.y_count, phase);
    HamiltonianPauli::add_pauli_term(state.data(), out.data(), state.size(), masks, coef, phase, team);
}

void check_single_letter(const std::vector<Complex>& state, size_t qubit_count, size_t qubit,
                         const char* caller) {
    // qubit_count must be 1 to 63 so that 1 << qubit_count fits, the state must hold exactly that
    // many amplitudes, and qubit must be below qubit_count. For example, qubit_count 3 needs 8
    // amplitudes and qubit 0, 1 or 2.
    if (qubit_count == 0 || qubit_count > 63 || state.size() != (size_t{1} << qubit_count) ||
        qubit >= qubit_count) {
        throw HamiltonianPauli::Errors::qubit_outside_state(caller, qubit, state.size(), qubit_count);
    }
}

}  // namespace

// Multiplies value by (-i) raised to y_count mod 4. Case 1 maps a + bi to b - ai, which is -i(a +
// bi), and y_count 5 acts like 1.
void add_y_phase(size_t y_count, Complex& value) {
    const double re = value.real();
    const double im = value.imag();
    switch (y_count % 4) {
        case 1:
            value = Complex(im, -re);
            break;
        case 2:
            value = Complex(-re, -im);
            break;
        case 3:
            value = Complex(-im, re);
            break;
        default:
            break;
    }
}

void evolve_state(const std::vector<Complex>& state, const HamiltonianPauli::PauliTerm& term,
                  std::vector<Complex>& out, size_t threads, Complex scale) {
    constexpr const char* caller = "evolve_state";
    const size_t qubit_count = HamiltonianPauli::state_qubit_count(state.size(), caller);
    check_distinct(state, out, caller);
    // Unlike the operator form, this never resizes out; out is only checked to be long enough, so
    // a longer out keeps its length.
    if (out.size() < state.size()) {
        throw HamiltonianPauli::Errors::out_shorter_than_state(caller, out.size(), state.size());
    }
    const PauliMasks masks = HamiltonianPauli::pauli_masks(term, qubit_count, caller);
    // threads only chooses between the calling thread (for 0 or 1) and the evolution team; a
    // larger value does not set the team size.
    apply_term(state, masks, term.coef(), out, threads < 2 ? 1 : evolution_team(state.size()), scale);
}

void evolve_state_by_pauli_operator(const std::vector<Complex>& state, const PauliOperator& op,
                                    std::vector<Complex>& out) {
    constexpr const char* caller = "evolve_state_by_pauli_operator";
    const size_t qubit_count = HamiltonianPauli::state_qubit_count(state.size(), caller);
    check_distinct(state, out, caller);
    // Every term is checked before out changes, so a refused operator leaves out as it was.
    std::vector<PauliMasks> masks;
    masks.reserve(op.indexed_terms().size());
    for (const auto& entry : op.indexed_terms()) {
        masks.push_back(HamiltonianPauli::pauli_masks(entry.second, qubit_count, caller));
    }
    // resize keeps out's leading entries and zero-fills any added ones, so out ends with exactly
    // state.size() entries.
    out.resize(state.size());
    const int team = evolution_team(state.size());
    // masks was filled in the same iteration order, so k pairs each term with its own masks.
    size_t k = 0;
    for (const auto& entry : op.indexed_terms()) {
        // Interruption is checked between terms, not during a term's pass.
        interruption_point();
        apply_term(state, masks[k++], entry.second.coef(), out, team, Complex(1.0, 0.0));
    }
}

std::vector<Complex> evolve_state_by_pauli_operator_v1(const std::vector<Complex>& state,
                                                       const PauliOperator& op) {
    const Eigen::MatrixXcd matrix = transPauliOperatorToMatrix(op);
    // The dense matrix must have as many rows as the state has amplitudes.
    if (state.size() != static_cast<size_t>(matrix.rows())) {
        throw HamiltonianPauli::Errors::state_and_operator_matrix_differ(state.size(), matrix.rows());
    }
    const Eigen::VectorXcd vec = Eigen::Map<const Eigen::VectorXcd>(state.data(), matrix.rows());
    // Every call prints the operator, the state, the matrix, its transpose and the vector to
    // std::cout before computing the product.
    std::cout << "pauli_operator:\n"
              << op.to_string_without_I(false) << "\n"
              << "state:\n";
    for (const Complex& amplitude : state) std::cout << amplitude << ",";
    std::cout << "\n"
              << "mat:\n"
              << matrix << "\n"
              << "mat.T:\n"
              << matrix.transpose() << "\n"
              << "vec:" << vec << "\n";
    // The product is taken with the transpose of the matrix, not with the matrix itself.
    const Eigen::VectorXcd product = matrix.transpose() * vec;
    return std::vector<Complex>(product.data(), product.data() + product.size());
}

}  // namespace Vantor3

// The three single-letter entries differ only in their letter. Each checks qubit_count, the state
// size and qubit first, so a refused call leaves state unchanged.
void X_evolove(std::vector<std::complex<double>>& state, const size_t& qubit_count, size_t qubit) {
    Vantor3::check_single_letter(state, qubit_count, qubit, "X_evolove");
    Vantor3::HamiltonianPauli::apply_x_in_place(state.data(), state.size(), qubit);
}

void Y_evolove(std::vector<std::complex<double>>& state, const size_t& qubit_count, size_t qubit) {
    Vantor3::check_single_letter(state, qubit_count, qubit, "Y_evolove");
    Vantor3::HamiltonianPauli::apply_y_in_place(state.data(), state.size(), qubit);
}

void Z_evolove(std::vector<std::complex<double>>& state, const size_t& qubit_count, size_t qubit) {
    Vantor3::check_single_letter(state, qubit_count, qubit, "Z_evolove");
    Vantor3::HamiltonianPauli::apply_z_in_place(state.data(), state.size(), qubit);
}
