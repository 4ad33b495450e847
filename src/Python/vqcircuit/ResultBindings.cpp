/*
 * Binds the result types of variational-circuit evaluation: single records of gradients, with or
 * without an expectation value, batches of those records, and the DiffMethod enum. Results are
 * read through copies, since gradients(), data() and a batch's at() build new vectors, tuples or
 * records from the stored ones. Gradients are indexed by gradient_at and batches by group_at,
 * which refuses an index past the end with an error. DiffMethod has its constructor, comparisons
 * and pickling replaced, so that any 32-bit integer value converts and compares.
 */
#include <fmt/format.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "Core/Variational/Parameter.h"
#include "Core/Variational/VQCircuitResult.h"
#include "Core/Variational/VQCircuitResultText.h"
#include "Core/Variational/VariationalQuantumCircuit.h"
#include "ArgumentTypes.h"
#include "vqcircuit/Bindings.h"
#include "vqcircuit/Docstrings.h"
#include "vqcircuit/LongCalls.h"
#include "vqcircuit/VqcircuitErrors.h"

namespace py = pybind11;

namespace Vantor3::Python {

using VQCircuitResult::gradient_at;
using VQCircuitResult::ResGradients;
using VQCircuitResult::ResGradientsAndExpectation;
using VQCircuitResult::ResN;
using VQCircuitResult::to_text;

namespace {

// Returns a copy of record idx; with three records, idx 2 yields the last one and idx 3 raises,
// with a message built from record_name so that it names the batch's record type.
template <typename Record>
Record group_at(const ResN<Record>& batch, size_t idx, const char* record_name) {
    if (idx >= batch.data.size()) {
        throw std::runtime_error(vqcircuit_errors::batch_index(record_name));
    }
    return batch.data[idx];
}

// Shared by ResGradientsAndExpectation.data() and the batch data(), so both give the expectation
// first and the gradient vector second.
std::tuple<double, std::vector<double>> expectation_and_gradients(const ResGradientsAndExpectation& record) {
    return {record.expectation, record.gradients};
}

// A method equals what its integer value equals under Python's comparison: the methods and the numbers of
// that value (1 and 1.0 alike, as their hashes agree), and nothing else; None never.
bool equals_value(DiffMethod method, const py::object& other) {
    // Two methods compare by their enum values directly.
    if (py::isinstance<DiffMethod>(other)) {
        return method == other.cast<DiffMethod>();
    }
    // Anything else is compared by Python's == with the method's value as a Python int, so
    // Python's rules for comparing an int with other types apply.
    return !other.is_none() && py::int_(static_cast<std::uint32_t>(method)).equal(other);
}

}  // namespace

void bind_parameter(py::class_<Parameter>& cls) {
    // Only size is bound here, holding SharedStateLock for the call like the other methods that
    // touch circuit state.
    cls.def("size", &Parameter::size, py::call_guard<SharedStateLock>(), Docs::parameter_size);
}

void bind_res_gradients(py::class_<ResGradients>& cls) {
    cls.def(
           "at",
           [](const ResGradients& r, const List<size_t>& idx_s) {
               // The list form is defined before the flat form, and pybind11 tries the at
               // overloads in that order; gradient_at resolves the tensor index against the
               // record's stored shape.
               return gradient_at(r.gradients, r.shape, idx_s.items);
           },
           py::arg("idx_s"), Docs::at_multi_index)
        .def(
            "at", [](const ResGradients& r, Number<size_t> idx) { return gradient_at(r.gradients, idx); },
            py::arg("idx"), Docs::at_flat_index)
        .def(
            "gradients", [](const ResGradients& r) { return r.gradients; }, Docs::gradients)
        .def("__str__", [](const ResGradients& r) { return to_text(r); })
        .def(
            "__len__", [](const ResGradients& r) { return r.gradients.size(); }, Docs::res_gradients_len);
}

void bind_res_n_gradients(py::class_<ResN<ResGradients>>& cls) {
    cls.def("__str__", [](const ResN<ResGradients>& batch) { return to_text(batch); })
        .def(
            "__len__", [](const ResN<ResGradients>& batch) { return batch.data.size(); },
            Docs::res_n_gradients_len)
        .def(
            "at",
            [](const ResN<ResGradients>& batch, Number<size_t> idx) {
                return group_at(batch, idx, "ResGradients");
            },
            py::arg("idx"), py::return_value_policy::reference_internal, Docs::res_n_gradients_at)
        .def(
            "data",
            [](const ResN<ResGradients>& batch) {
                // Copies each record's gradient vector, in batch order, into a new nested list;
                // reserve sizes the outer vector once for the known count.
                std::vector<std::vector<double>> data;
                data.reserve(batch.data.size());
                for (const auto& record : batch.data) {
                    data.push_back(record.gradients);
                }
                return data;
            },
            Docs::res_n_gradients_data);
}

void bind_diff_method(py::enum_<DiffMethod>& diff_method) {
    diff_method.value("ADJOINT_DIFF", DiffMethod::ADJOINT_DIFF, Docs::adjoint_diff).export_values();
    // Defined again for the plain "int" in its signature: any 32-bit value is taken, named or not.
    py::delattr(diff_method, "__init__");
    // The delattr above is needed because pybind11's def chains a new overload onto an existing
    // attribute of the same name, so without it the enum's own constructor would still be tried.
    diff_method.def(
        py::init([](Number<std::uint32_t> value) { return static_cast<DiffMethod>(value.value); }),
        py::arg("value"));
    // The comparisons and the pickling pair defined again for the same reason, taking their arguments by
    // keyword too.
    for (const char* name : {"__eq__", "__ne__", "__getstate__", "__setstate__"}) {
        // Removed for the same reason as __init__, so that the defs below replace these methods
        // instead of joining them as overloads.
        py::delattr(diff_method, name);
    }
    // Pickling stores the method as its integer value and rebuilds it with the same cast as the
    // constructor, so an unnamed value survives the round trip too.
    diff_method
        .def(
            "__eq__", [](DiffMethod a, const py::object& other) { return equals_value(a, other); },
            py::arg("other"))
        .def(
            "__ne__", [](DiffMethod a, const py::object& other) { return !equals_value(a, other); },
            py::arg("other"))
        .def(py::pickle([](DiffMethod method) { return Number<std::uint32_t>{method}; },
                        [](Number<std::uint32_t> state) { return static_cast<DiffMethod>(state.value); }),
             py::arg("state"));
}

void bind_res_gradients_and_expectation(py::class_<ResGradientsAndExpectation>& cls) {
    cls.def("__str__", [](const ResGradientsAndExpectation& r) { return to_text(r); })
        .def("data", &expectation_and_gradients, Docs::res_gradients_and_expectation_data)
        .def(
            "expectation_val", [](const ResGradientsAndExpectation& r) { return r.expectation; },
            Docs::expectation_val)
        .def(
            "gradients", [](const ResGradientsAndExpectation& r) { return r.gradients; }, Docs::gradients)
        .def(
            "at",
            [](const ResGradientsAndExpectation& r, const List<size_t>& idx_s) {
                // The same two at forms, in the same order, as on ResGradients, reading this
                // record's gradients and shape.
                return gradient_at(r.gradients, r.shape, idx_s.items);
            },
            py::arg("idx_s"), Docs::at_multi_index)
        .def(
            "at",
            [](const ResGradientsAndExpectation& r, Number<size_t> idx) {
                return gradient_at(r.gradients, idx);
            },
            py::arg("idx"), Docs::at_flat_index);
}

void bind_res_n_gradients_and_expectation(py::class_<ResN<ResGradientsAndExpectation>>& cls) {
    using Batch = ResN<ResGradientsAndExpectation>;
    cls.def(
           "at",
           [](const Batch& batch, Number<size_t> idx) {
               // An index past the end raises an error naming ResGradientsAndExpectation; the
               // record returned is a copy.
               return group_at(batch, idx, "ResGradientsAndExpectation");
           },
           py::arg("idx"), py::return_value_policy::reference_internal, Docs::res_n_res_at)
        .def("__str__", [](const Batch& batch) { return to_text(batch); })
        .def(
            "__len__", [](const Batch& batch) { return batch.data.size(); }, Docs::res_n_res_len)
        .def(
            "data",
            [](const Batch& batch) {
                std::vector<std::tuple<double, std::vector<double>>> data;
                data.reserve(batch.data.size());
                for (const auto& record : batch.data) {
                    data.push_back(expectation_and_gradients(record));
                }
                return data;
            },
            Docs::res_n_res_data);
}

}  // namespace Vantor3::Python
