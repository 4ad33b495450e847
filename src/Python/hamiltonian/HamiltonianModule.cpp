/*
 * Builds the hamiltonian module. PauliOperator and Hamiltonian get one shared set of constructors
 * and operators from bind_observable, then each adds its own methods. The constructors take a
 * letter text, a term map, parallel texts and coefficients, a numpy matrix, a list of term tuples,
 * or nested lists of rows. The term arguments are read by the casters of the TermArguments types,
 * and matrices go through real_matrix. Observables combine with each other and with complex
 * scalars.
 */
#include <pybind11/complex.h>
#include <pybind11/eigen.h>
#include <pybind11/operators.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <stdexcept>
#include <string_view>

#include "BindingErrors.h"
#include "Core/Hamiltonian/Hamiltonian.h"
#include "Core/Hamiltonian/PauliOperator.h"
#include "hamiltonian/HamiltonianErrors.h"
#include "hamiltonian/TermArguments.h"

namespace py = pybind11;
using Vantor3::Hamiltonian;
using Vantor3::PauliOperator;
using Complex = std::complex<double>;
using namespace Vantor3::Python;

namespace {

// A complex matrix is refused before numpy would drop its imaginary parts with a mere warning.
Eigen::MatrixXd real_matrix(const py::handle& matrix) {
    // ensure yields a null array when the object cannot become one; kind then falls back to 'O',
    // so the refusal below reports it as not rectangular.
    const py::array array = py::array::ensure(matrix);
    const char kind = array ? array.dtype().kind() : 'O';
    // The complex check comes before the kind filter, so a complex matrix gets its own message
    // rather than the rectangular one.
    if (kind == 'c') {
        throw std::invalid_argument(
            binding_errors::complex_refused("The input matrix must be real", "matrix"));
    }
    // Only the kinds bool, signed int, unsigned int and float pass. Others, such as the object
    // arrays that ragged rows may give, are refused.
    if (std::string_view("biuf").find(kind) == std::string_view::npos) {
        throw std::invalid_argument(binding_errors::matrix_not_rectangular);
    }
    // A 3-dimensional array is refused as "not 3"; only a 2-dimensional array is converted.
    if (array.ndim() != 2) {
        throw std::invalid_argument(hamiltonian_errors::matrix_dimensions(array.ndim()));
    }
    // The cast turns bool and integer entries into double.
    return array.cast<Eigen::MatrixXd>();
}

// Both observable classes share one Python face; the Hamiltonian forwards to its operator.
template <typename Observable>
void bind_observable(py::class_<Observable>& cls) {
    // The binding library tries these constructors in the order they are defined and uses the
    // first whose arguments all load. A term reader that returns false lets the next constructor
    // try, while one that throws ends the call.
    cls.def(py::init<>())
        .def(py::init<const std::string&>(), py::arg("letter"))
        .def(py::init([](const TermMapping& map) { return Observable(map.terms); }),
             py::arg("pauli_with_coef_s"))
        .def(py::init([](const TermTexts& texts, const TermCoefs& coefs) {
                 // Each of the two lists is read by its own caster, which refuses a bad item by
                 // its position. Nothing here checks that their lengths match.
                 return Observable(texts.texts, coefs.coefs);
             }),
             py::arg("texts"), py::arg("coefs"))
        // Numpy arrays come first, so that an empty array reaches the matrix's shape check rather than the
        // list of term tuples; nested lists of rows come last, as the term list leaves lists of rows alone.
        .def(py::init([](const py::array& matrix) { return Observable(real_matrix(matrix)); }),
             py::arg("matrix"))
        .def(py::init([](const TermTuples& terms) { return Observable(terms.terms); }), py::arg("terms"))
        .def(py::init([](const py::list& rows) { return Observable(real_matrix(rows)); }), py::arg("matrix"))
        .def("__str__", [](const Observable& o) { return o.to_string_without_I(false); })
        .def("to_string_with_I", &Observable::to_string_with_I, py::arg("reversed") = false)
        .def("to_string_without_I", &Observable::to_string_without_I, py::arg("reversed") = false)
        .def(py::self + py::self)
        .def(py::self - py::self)
        .def(py::self * py::self)
        .def(py::self * Complex())
        .def(Complex() * py::self)
        .def(py::self + Complex())
        .def(py::self - Complex())
        .def(-py::self)
        .def(py::self == py::self)
        .def(
            "tensor", [](const Observable& a, const Observable& b) { return a ^ b; }, py::arg("other"))
        .def("__copy__", [](const Observable& o) { return Observable(o); })
        .def(
            "__deepcopy__", [](const Observable& o, py::dict) { return Observable(o); }, py::arg("memo"));
}

}  // namespace

PYBIND11_MODULE(hamiltonian, module) {
    module.doc() = "Pauli operators and Hamiltonians.";

    // The class object is kept in a variable so that bind_observable can add the shared members
    // before the PauliOperator-only methods are chained on.
    py::class_<PauliOperator> pauli_operator(module, "PauliOperator",
                                             "A sum of Pauli terms with complex coefficients.");
    bind_observable(pauli_operator);
    // from_dict_str is static, so it is called on the class with a text and returns a new
    // operator.
    pauli_operator.def("data_dict", &PauliOperator::data_dict_complex_coeff)
        .def("data_dict_str", &PauliOperator::data_dict_str, py::arg("complex_coef") = true,
             py::arg("double_quotes") = true)
        .def("data_3tuple_list", &PauliOperator::data_3tuple_list_complex_coeff)
        .def_static("from_dict_str", &PauliOperator::from_dict_str, py::arg("text"));

    py::class_<Hamiltonian> hamiltonian(module, "Hamiltonian",
                                        "An observable: a wrapper of one Pauli operator.");
    bind_observable(hamiltonian);
    // The constructor from a PauliOperator is registered after the shared ones, so it is tried
    // after all of them.
    hamiltonian.def(py::init<const PauliOperator&>(), py::arg("pauli_operator"))
        .def("paulis", &Hamiltonian::paulis);
}
