#pragma once

#include <pybind11/pybind11.h>

#include <complex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Hamiltonian/PauliOperator.h"

// The term forms the observable constructors take, read entry by entry: a wrong entry is refused with its
// position and what was expected, instead of the call falling through to the matrix form or to the binding
// library's list of every signature.
namespace Vantor3::Python {

// [(letters, qubit indices, coefficient), ...]
struct TermTuples {
    std::vector<PauliOperator::TermTuple> terms;
};

// {"X0 Z1": coefficient, ...}
struct TermMapping {
    std::unordered_map<std::string, std::complex<double>> terms;
};

// The two parallel lists ["X0 Z1", ...] and [coefficient, ...].
struct TermTexts {
    std::vector<std::string> texts;
};
struct TermCoefs {
    std::vector<std::complex<double>> coefs;
};

// Each is false when the object is not of the form at all, so that another constructor may take it, and
// throws TypeError or ValueError when it is but one of its entries is wrong. A list of term tuples is told
// from the rows of a matrix by its items: a row holds numbers only.
bool read_terms(pybind11::handle source, TermTuples& into);
bool read_terms(pybind11::handle source, TermMapping& into);
bool read_terms(pybind11::handle source, TermTexts& into);
bool read_terms(pybind11::handle source, TermCoefs& into);

}  // namespace Vantor3::Python

namespace pybind11::detail {

// Every entry is converted as in the binding library's conversion pass, in either pass: no other
// constructor takes these forms, and integer or float coefficients must not wait for the second pass.
template <typename Form>
struct term_form_caster {
    PYBIND11_TYPE_CASTER(Form, const_name("terms"));
    bool load(handle source, bool) { return Vantor3::Python::read_terms(source, value); }
};

// The rendered names of the signatures.
template <>
struct type_caster<Vantor3::Python::TermTuples> : term_form_caster<Vantor3::Python::TermTuples> {
    static constexpr auto name = const_name("list[tuple[str, list[int], complex]]");
};
template <>
struct type_caster<Vantor3::Python::TermMapping> : term_form_caster<Vantor3::Python::TermMapping> {
    static constexpr auto name = const_name("dict[str, complex]");
};
template <>
struct type_caster<Vantor3::Python::TermTexts> : term_form_caster<Vantor3::Python::TermTexts> {
    static constexpr auto name = const_name("list[str]");
};
template <>
struct type_caster<Vantor3::Python::TermCoefs> : term_form_caster<Vantor3::Python::TermCoefs> {
    static constexpr auto name = const_name("list[complex]");
};

}  // namespace pybind11::detail
