/*
 * Registers the Python methods of VariationalQuantumCircuit on a pybind11 class: inserting gates
 * and circuits with <<, binding values by calling the circuit, appending a sub-circuit through a
 * placeholder map, declaring and looking up parameters, and computing gradients and expectations
 * for one or N parameter sets. Every method except the constructor carries the SharedStateLock
 * call guard. Computing methods first copy the NumPy values into a std::vector while the
 * interpreter lock is held, then run the core call through without_interpreter_lock. Counts, index
 * ranks, index ranges and labels are checked here, with texts from vqcircuit_errors, before any
 * core method sees them.
 */
#include <string>
#include <tuple>
#include <vector>

#include "Core/Hamiltonian/Hamiltonian.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/Variational/VariationalQuantumCircuit.h"
#include "Core/Variational/VariationalQuantumGate.h"
#include "ArgumentTypes.h"
#include "vqcircuit/Bindings.h"
#include "vqcircuit/LongCalls.h"
#include "vqcircuit/VQCircuitDocstrings.h"
#include "vqcircuit/VqcircuitErrors.h"

namespace py = pybind11;

namespace Vantor3::Python {

namespace {

using VQCParamSystem::ParamExpression;
using PlaceholderMap = List<std::tuple<ParamExpression, ParamExpression>>;
using Indices = List<size_t>;
using Guarded = py::call_guard<SharedStateLock>;

// The element count must match before any work; arrays of more than one dimension are read in
// row-major order after a warning. The values are copied: the computation runs while other Python
// threads may write to the array.
std::vector<double> checked_values(const ParamArray& params, size_t expected, const char* method) {
    // Only the total element count is compared, so a 2x3 array passes where 6 values are expected;
    // the shape itself is never rejected.
    if (static_cast<size_t>(params.size()) != expected) {
        throw std::runtime_error(vqcircuit_errors::params_total(method));
    }
    // More than one dimension raises a Python warning, not an error, and processing continues on
    // the flat data.
    if (params.ndim() > 1) {
        py::module_::import("warnings").attr("warn")(vqcircuit_errors::params_not_one_dimensional(method));
    }
    // Copies size() doubles starting at data(); the core call later reads only this copy.
    return {params.data(), params.data() + params.size()};
}

// N groups of the circuit's parameters; a product beyond 64 bits matches no element count.
size_t batch_total(size_t total, size_t groups) {
    size_t product = 0;
    // On overflow the result is SIZE_MAX, which no array size reaches, so checked_values reports a
    // count mismatch instead of comparing against a wrapped product. A group count of 0 gives 0,
    // so only an empty array passes.
    if (__builtin_mul_overflow(total, groups, &product)) {
        return static_cast<size_t>(-1);
    }
    return product;
}

// Checks run in order: empty, rank, then each position. With dims [2, 3], idxs [1, 3] passes the
// first two checks and fails at position 1, giving the message built with n = "1".
void check_param_indices(const VariationalQuantumCircuit& vqc, const std::vector<size_t>& idxs) {
    if (idxs.empty()) {
        throw std::runtime_error(vqcircuit_errors::param_indices_empty);
    }
    const auto dims = vqc.get_Param_dims();
    if (idxs.size() != dims.size()) {
        throw std::runtime_error(vqcircuit_errors::param_indices_rank);
    }
    for (size_t i = 0; i < idxs.size(); ++i) {
        if (idxs[i] >= dims[i]) {
            const auto n = std::to_string(i);
            throw std::runtime_error(vqcircuit_errors::param_index_range(n));
        }
    }
}

// The member pointer lets one helper serve both get_gradients and get_gradients_and_expectation;
// name is used only in error and warning texts.
template <typename Result>
Result single_set(VariationalQuantumCircuit& vqc, const ParamArray& params, const Hamiltonian& observable,
                  DiffMethod method, const char* name,
                  Result (VariationalQuantumCircuit::*run)(const double*, const Hamiltonian&, DiffMethod)) {
    const std::vector<double> values = checked_values(params, vqc.mutable_parameter_total(), name);
    // The lambda captures by reference; values and observable live in this frame until the call
    // returns, after the lock is taken back.
    return without_interpreter_lock([&] { return (vqc.*run)(values.data(), observable, method); });
}

template <typename Result>
Result parameter_groups(VariationalQuantumCircuit& vqc, const ParamArray& params,
                        const Hamiltonian& observable, size_t groups, DiffMethod method, const char* name,
                        Result (VariationalQuantumCircuit::*run)(const double*, const Hamiltonian&, size_t,
                                                                 DiffMethod)) {
    // Example: 3 mutable parameters and 4 groups need exactly 12 elements.
    const std::vector<double> values =
        checked_values(params, batch_total(vqc.mutable_parameter_total(), groups), name);
    return without_interpreter_lock([&] { return (vqc.*run)(values.data(), observable, groups, method); });
}

}  // namespace

void bind_vqcircuit(py::class_<VariationalQuantumCircuit>& cls) {
    using VQC = VariationalQuantumCircuit;
    using namespace VQCircuitResult;
    // Methods returning VQC& use reference_internal, so a chained vqc << a << b acts on the same
    // circuit object and keeps it alive.
    cls.def(py::init<bool>(), py::arg("pre_split") = true, Docs::vqcircuit_init)
        .def(
            "__lshift__", [](VQC& vqc, const QGate& gate) -> VQC& { return vqc << gate; }, py::arg("qgate"),
            py::return_value_policy::reference_internal, Guarded(), Docs::lshift_gate)
        .def(
            "__lshift__", [](VQC& vqc, const QCircuit& circuit) -> VQC& { return vqc << circuit; },
            py::arg("qcircuit"), py::return_value_policy::reference_internal, Guarded(), Docs::lshift_circuit)
        .def(
            "__lshift__", [](VQC& vqc, const VariationalQuantumGate& gate) -> VQC& { return vqc << gate; },
            py::arg("vqgate"), py::return_value_policy::reference_internal, Guarded(), Docs::lshift_vqgate)
        .def(
            "__call__",
            [](VQC& vqc, const ParamArray& params) {
                // No count check here; the shape is passed along so apply_params can interpret the
                // copied values.
                const std::vector<size_t> shape = params.shape();
                const std::vector<double> values(params.data(), params.data() + params.size());
                return without_interpreter_lock([&] { return vqc.apply_params(values.data(), shape); });
            },
            py::arg("params"), Guarded(), Docs::call)
        .def(
            "append",
            [](VQC& vqc, const VQC& sub_vqc, const PlaceholderMap& placeholder_map) -> VQC& {
                return vqc.append(sub_vqc, placeholder_map.items);
            },
            py::arg("sub_vqc"), py::arg("placeholder_map"), py::return_value_policy::reference_internal,
            Guarded(), Docs::append)
        .def(
            "get_gradients",
            [](VQC& vqc, const ParamArray& params, const Hamiltonian& observable, DiffMethod method) {
                // &VQC::get_gradients is overloaded; the run parameter type of single_set selects
                // the overload without a group count.
                return single_set<ResGradients>(vqc, params, observable, method, "get_gradients",
                                                &VQC::get_gradients);
            },
            py::arg("params"), py::arg("observable"), py::arg("diff_method"), Guarded(), Docs::get_gradients)
        .def(
            "get_gradients",
            [](VQC& vqc, const ParamArray& params, const Hamiltonian& observable, Number<size_t> groups,
               DiffMethod method) {
                // Here the parameter type of parameter_groups selects the overload taking a size_t
                // group count.
                return parameter_groups<ResN<ResGradients>>(vqc, params, observable, groups, method,
                                                            "get_gradients", &VQC::get_gradients);
            },
            py::arg("params"), py::arg("observable"), py::arg("param_group_total"), py::arg("diff_method"),
            Guarded(), Docs::get_gradients_batch)
        .def(
            "get_gradients_and_expectation",
            [](VQC& vqc, const ParamArray& params, const Hamiltonian& observable, DiffMethod method) {
                return single_set<ResGradientsAndExpectation>(vqc, params, observable, method,
                                                              "get_gradients_and_expectation",
                                                              &VQC::get_gradients_and_expectation);
            },
            py::arg("params"), py::arg("observable"), py::arg("diff_method"), Guarded(),
            Docs::get_gradients_and_expectation)
        .def(
            "get_gradients_and_expectation",
            [](VQC& vqc, const ParamArray& params, const Hamiltonian& observable, Number<size_t> groups,
               DiffMethod method) {
                return parameter_groups<ResN<ResGradientsAndExpectation>>(
                    vqc, params, observable, groups, method, "get_gradients_and_expectation",
                    &VQC::get_gradients_and_expectation);
            },
            py::arg("params"), py::arg("observable"), py::arg("param_group_total"), py::arg("diff_method"),
            Guarded(), Docs::get_gradients_and_expectation_batch)
        .def("display_ansatz", &VQC::display_ansatz, Guarded(), Docs::display_ansatz)
        .def("get_Param_dims", &VQC::get_Param_dims, Guarded(), Docs::get_param_dims)
        .def(
            "set_Param",
            [](VQC& vqc, const Indices& dim_size_s, const List<std::string>& dim_label_s) {
                // Two set_Param overloads are registered; pybind11 picks this one when a label
                // list is given.
                vqc.set_Param(dim_size_s.items, dim_label_s.items);
            },
            py::arg("dim_size_s"), py::arg("dim_label_s"), Guarded(), Docs::set_param_labels)
        .def(
            "set_Param", [](VQC& vqc, const Indices& dim_size_s) { vqc.set_Param(dim_size_s.items); },
            py::arg("dim_size_s"), Guarded(), Docs::set_param)
        .def(
            "Param",
            [](VQC& vqc, const Indices& idxs, const std::string& label) {
                // Indices are checked before the label, so a call with bad indices and an empty
                // label reports the index error.
                check_param_indices(vqc, idxs.items);
                if (label.empty()) {
                    throw std::runtime_error(vqcircuit_errors::param_empty_label);
                }
                // This overload takes a non-const circuit because it attaches a label; the
                // unlabelled lookup below works on a const circuit.
                return vqc.Param(idxs.items, label);
            },
            py::arg("idxs"), py::arg("emement_label"), Guarded(), Docs::param_labelled)
        .def(
            "Param",
            [](const VQC& vqc, const Indices& idxs) {
                check_param_indices(vqc, idxs.items);
                return vqc.Param(idxs.items);
            },
            py::arg("idxs"), Guarded(), Docs::param)
        .def(
            "Param",
            [](const VQC& vqc, const std::string& label) {
                // Any std::exception from the lookup is replaced by the label-missing message, so
                // the original text does not reach Python.
                try {
                    return vqc.Param(label);
                } catch (const std::exception&) {
                    throw std::runtime_error(vqcircuit_errors::param_label_missing(label));
                }
            },
            py::arg("emement_label"), Guarded(), Docs::param_by_label)
        .def("mutable_parameter_total", &VQC::mutable_parameter_total, Guarded(),
             Docs::mutable_parameter_total)
        .def("qubits", &VQC::qubits, Guarded(), Docs::qubits);
}

}  // namespace Vantor3::Python
