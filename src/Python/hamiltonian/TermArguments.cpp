/*
 * Reads the Python arguments of the observable constructors into TermTuples, TermMapping,
 * TermTexts and TermCoefs. When the argument has the wrong overall shape, each read_terms returns
 * false so the next constructor is tried. Once the shape matches, a bad item raises a TypeError or
 * ValueError that names its position. Sequences are taken through items_of, which treats texts and
 * maps as single values. Items are converted by the binding library's own casters through load_as.
 */
#include "hamiltonian/TermArguments.h"

#include <pybind11/complex.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hamiltonian/HamiltonianErrors.h"

namespace py = pybind11;

namespace Vantor3::Python {

namespace {

namespace errors = hamiltonian_errors;

// Bytes count as text, just as str does.
bool is_text(py::handle object) { return PyUnicode_Check(object.ptr()) || PyBytes_Check(object.ptr()); }

// The repr keeps quotes and types visible in messages, e.g. 'XZ' rather than XZ.
std::string shown(py::handle object) { return py::repr(object).cast<std::string>(); }

// The items of what the binding library reads as a vector (lists, tuples, sets, generators...); none for
// texts, maps and single values.
std::optional<py::sequence> items_of(py::handle source) {
    // The library's own vector test decides, so a text or a map is refused here just as the
    // library would refuse it as a vector.
    if (!py::detail::object_is_convertible_to_std_vector(source)) {
        return std::nullopt;
    }
    if (py::isinstance<py::sequence>(source)) {
        return py::reinterpret_borrow<py::sequence>(source);
    }
    // An iterable that is not a sequence, such as a set or a generator, is drained into a tuple so
    // it can be sized and indexed; a generator is used up by this.
    return py::tuple(py::reinterpret_borrow<py::iterable>(source));
}

template <typename T>
bool load_as(py::handle object, T& into) {
    // Loads with conversion allowed, as the binding library does when it converts arguments.
    py::detail::make_caster<T> caster;
    if (!caster.load(object, true)) {
        return false;
    }
    into = py::detail::cast_op<T&&>(std::move(caster));
    return true;
}

// A matrix row holds numbers; a text, or a sequence that starts with a text and goes on with something
// other than texts (qubits, a coefficient), is meant as a term.
bool meant_as_term(py::handle item) {
    // A text item, e.g. the 'XZ' in ['XZ', ...], marks the list as a term list.
    if (is_text(item)) {
        return true;
    }
    if (!py::isinstance<py::sequence>(item)) {
        return false;
    }
    const auto parts = py::reinterpret_borrow<py::sequence>(item);
    // An empty item, or one that does not start with a text, such as the row [1.0, 2.0], is not a
    // term.
    if (parts.size() == 0 || !is_text(parts[0])) {
        return false;
    }
    // ('XZ', [0, 2], 0.5) counts as a term because [0, 2] is not a text; ['X', 'Z'], made only of
    // texts, does not.
    for (const auto part : parts) {
        if (!is_text(part)) {
            return true;
        }
    }
    return false;
}

// term is used only to place the position in messages.
std::vector<size_t> qubits_of(py::handle qubits, size_t term) {
    const auto items = items_of(qubits);
    if (!items) {
        throw py::type_error(errors::term_qubits(term, shown(qubits)));
    }
    std::vector<size_t> indices(items->size());
    for (size_t position = 0; position < indices.size(); ++position) {
        const py::object qubit = (*items)[position];
        // A negative integer, or one of 2**64 or more, fails to load but passes PyIndex_Check, so
        // it is raised as a ValueError; a text such as '0' raises a TypeError.
        if (!load_as(qubit, indices[position])) {
            const auto message = errors::term_qubit(term, position, shown(qubit));
            // An integer of the wrong range is a wrong value; anything else is of the wrong kind.
            if (PyIndex_Check(qubit.ptr())) {
                throw py::value_error(message);
            }
            throw py::type_error(message);
        }
    }
    return indices;
}

PauliOperator::TermTuple term_of(py::handle item, size_t term) {
    // A term must have exactly three items. A text of length three is refused even though it is a
    // sequence, so 'XZ0' is never split into parts.
    if (is_text(item) || !py::isinstance<py::sequence>(item) || py::len(item) != 3) {
        throw py::type_error(errors::term_not_a_tuple(term, shown(item)));
    }
    const auto parts = py::reinterpret_borrow<py::sequence>(item);
    PauliOperator::TermTuple result;
    // The structured binding names the three fields of result, so the loads below fill result in
    // place.
    auto& [letters, qubits, coef] = result;
    if (!load_as(parts[0], letters)) {
        throw py::type_error(errors::term_letters(term, shown(parts[0])));
    }
    qubits = qubits_of(parts[1], term);
    if (!load_as(parts[2], coef)) {
        throw py::type_error(errors::term_coefficient(term, shown(parts[2])));
    }
    return result;
}

// The items of a flat list, each converted as T is; the refusal names the first that is not.
template <typename T>
bool read_items(py::handle source, std::vector<T>& into, std::string (*refusal)(size_t, std::string_view)) {
    const auto items = items_of(source);
    if (!items) {
        return false;
    }
    // The vector is sized with default items first and then filled in place. A failure partway
    // leaves it partly filled, but the exception ends the call.
    into.assign(items->size(), T{});
    for (size_t position = 0; position < into.size(); ++position) {
        const py::object item = (*items)[position];
        if (!load_as(item, into[position])) {
            // The first item that does not convert stops the read; position counts from 0.
            throw py::type_error(refusal(position, shown(item)));
        }
    }
    return true;
}

}  // namespace

// Reads a list of term tuples. An empty list counts as terms, so Observable([]) is built from no
// terms.
bool read_terms(py::handle source, TermTuples& into) {
    const auto items = items_of(source);
    if (!items) {
        return false;
    }
    // One term-like item is enough to read the whole list as terms, after which every item must be
    // a valid 3-item term. [[1, 2], [3, 4]] has no such item, so false lets the nested-rows
    // constructor try it.
    bool terms = items->size() == 0;
    for (const auto item : *items) {
        terms = terms || meant_as_term(item);
    }
    if (!terms) {
        return false;
    }
    // The target is cleared before the first term is read, so only this call's terms end up in it.
    into.terms.clear();
    for (size_t term = 0; term < items->size(); ++term) {
        into.terms.push_back(term_of((*items)[term], term));
    }
    return true;
}

// Reads a term map whose keys are texts of Pauli terms and whose values are complex coefficients.
bool read_terms(py::handle source, TermMapping& into) {
    if (!py::detail::object_is_convertible_to_std_map(source, true)) {
        return false;
    }
    // A mapping that is not a dict is copied into a dict before it is read.
    const py::dict entries(py::reinterpret_borrow<py::object>(source));
    into.terms.clear();
    for (const auto& [key, coef] : entries) {
        std::string text;
        // Each key must load as a string and each value as a complex number; the message for a bad
        // value repeats its key's repr.
        if (!load_as(key, text)) {
            throw py::type_error(errors::map_key(shown(key)));
        }
        std::complex<double> value;
        if (!load_as(coef, value)) {
            throw py::type_error(errors::map_coefficient(shown(key), shown(coef)));
        }
        into.terms.emplace(std::move(text), value);
    }
    return true;
}

// Reads a flat list of Pauli texts; a bad item is refused with text_item and its position.
bool read_terms(py::handle source, TermTexts& into) {
    return read_items(source, into.texts, errors::text_item);
}

// Reads a flat list of complex coefficients; a bad item is refused with coef_item and its
// position.
bool read_terms(py::handle source, TermCoefs& into) {
    return read_items(source, into.coefs, errors::coef_item);
}

}  // namespace Vantor3::Python
