/*
 * Holds the docstring texts handed to pybind11 as doc arguments for the circuit class, its
 * constructor and its methods. Each is an inline constexpr pointer to a raw string literal, so
 * every file including this header shares one definition. The names are those referenced as Docs::
 * in the circuit bindings and in the module's class constructor. The Raises sections list the
 * checks done in the binding layer and the gradient error of the core.
 */
#pragma once

// The docstrings of VQCircuit, VQCResult and ParamExpression, in the numpy convention.
namespace Vantor3::Python::Docs {

// Attached when the VQCircuit class_ is created, before any method is bound. The example imports
// from vodovere3, so those package paths must match the registered module names.
inline constexpr const char* vqcircuit_class = R"doc(
Build and evaluate variational quantum circuit templates.

A ``VQCircuit`` stores an ansatz of fixed gates and parameterized gates. Parameters are created with
``set_Param`` and ``Param``, inserted into gates, and later bound by calling the circuit with a NumPy
array or by passing parameter arrays to the gradient and expectation APIs.

Examples
--------
>>> from vodovere3.vqcircuit import VQCircuit
>>> from vodovere3.core import H, RX
>>> vqc = VQCircuit()
>>> vqc.set_Param([1])
>>> vqc << H(0)
>>> vqc << RX(0, vqc.Param([0], "theta"))
)doc";

// The stated default True matches py::arg("pre_split") = true in the constructor binding.
inline constexpr const char* vqcircuit_init = R"doc(
Construct a new variational quantum circuit.

Parameters
----------
pre_split : bool, optional
    Whether to pre-split the circuit template. Default is ``True``.

Examples
--------
>>> from vodovere3.vqcircuit import VQCircuit
>>> vqc = VQCircuit()
)doc";

// pybind11 shows this and the next two __lshift__ texts together under one overloaded method. Each
// overload returns the same circuit, which allows chaining.
inline constexpr const char* lshift_gate = R"doc(
Insert a quantum gate into the variational quantum circuit.

Parameters
----------
qgate : QGate
    A quantum gate with fixed parameters or no parameters.

Returns
-------
VQCircuit
)doc";

inline constexpr const char* lshift_circuit = R"doc(
Insert a quantum circuit into the variational quantum circuit.

Parameters
----------
qcircuit : QCircuit
    A quantum circuit whose gates have fixed parameters or no parameters.

Returns
-------
VQCircuit
)doc";

// Unlike the other two insertion texts, this one has no Returns section, although the binding also
// returns the circuit.
inline constexpr const char* lshift_vqgate = R"doc(
Insert a variational quantum gate into the variational quantum circuit.

Parameters
----------
vqgate : VariationalQuantumGate
)doc";

// The binding copies the array values and passes their shape to apply_params without checking the
// count.
inline constexpr const char* call = R"doc(
Apply parameter values and generate quantum circuits.

The provided parameter values are applied to the circuit and the resulting circuits are returned as a
``VQCResult`` object.

Parameters
----------
params : numpy.ndarray
)doc";

// The placeholder_map argument arrives as a list of pairs and is unwrapped through its items
// before append.
inline constexpr const char* append = R"doc(
Append a sub-VQCircuit with a placeholder map.

All gates of ``sub_vqc`` are added to this circuit. Only placeholders are re-mapped: an expression
parameter keeps its form while its placeholders are replaced from ``sub_vqc`` placeholders to the
current circuit's placeholders.

Parameters
----------
sub_vqc : VQCircuit
    The sub-circuit to append.
placeholder_map : list of tuple of (ParamExpression, ParamExpression)
    Each tuple maps a placeholder from ``sub_vqc`` (first element) to a placeholder in the current
    circuit (second element).

Returns
-------
VQCircuit
    The current circuit with ``sub_vqc`` appended.
)doc";

// The binding enforces the length in checked_values; an array with more than one dimension passes
// after a warning and is read in row-major order.
inline constexpr const char* get_gradients = R"doc(
Compute gradients of the expectation value for a single parameter set.

Parameters
----------
params : numpy.ndarray
    A 1-D array of parameter values whose length must equal ``mutable_parameter_total()``.
observable : Hamiltonian
    The Hamiltonian for which expectation value gradients are computed.
diff_method : DiffMethod
    The differentiation method to use.

Returns
-------
ResGradients

Raises
------
RuntimeError
    If the total number of parameters does not match ``mutable_parameter_total()``.
RuntimeError
    "Cannot implement gradient for GateType:" followed by the gate's name, when a gate whose first
    parameter is a ``Param`` expression is not RX, RY, RZ, CRX, CRY or CRZ. Those six have adjoint
    gradients also when daggered or given further controls; gates of other kinds may only carry fixed
    angles.
)doc";

// The required length is computed with an overflow check, so a product too large for size_t always
// fails the count test.
inline constexpr const char* get_gradients_batch = R"doc(
Compute gradients of the expectation value for N parameter sets.

Parameters
----------
params : numpy.ndarray
    Parameter values whose length must equal ``mutable_parameter_total() * param_group_total``.
observable : Hamiltonian
    The Hamiltonian for which expectation value gradients are computed.
param_group_total : int
    The number of parameter groups (N).
diff_method : DiffMethod
    The differentiation method to use.

Returns
-------
ResNGradients

Raises
------
RuntimeError
    If the total number of parameters does not match
    ``mutable_parameter_total() * param_group_total``.
RuntimeError
    "Cannot implement gradient for GateType:" followed by the gate's name, when a gate whose first
    parameter is a ``Param`` expression is not RX, RY, RZ, CRX, CRY or CRZ. Those six have adjoint
    gradients also when daggered or given further controls; gates of other kinds may only carry fixed
    angles.
)doc";

// Same checks and warning as the gradient-only single-set text.
inline constexpr const char* get_gradients_and_expectation = R"doc(
Compute gradients and expectation value for a single parameter set.

Parameters
----------
params : numpy.ndarray
    A 1-D array of parameter values whose length must equal ``mutable_parameter_total()``.
observable : Hamiltonian
    The Hamiltonian for which expectation value and gradients are computed.
diff_method : DiffMethod
    The differentiation method to use.

Returns
-------
ResGradientsAndExpectation

Raises
------
RuntimeError
    If the total number of parameters does not match ``mutable_parameter_total()``.
RuntimeError
    "Cannot implement gradient for GateType:" followed by the gate's name, when a gate whose first
    parameter is a ``Param`` expression is not RX, RY, RZ, CRX, CRY or CRZ. Those six have adjoint
    gradients also when daggered or given further controls; gates of other kinds may only carry fixed
    angles.
)doc";

// Same product check as the batch gradient text; the record type named here is the
// ResNResGradientsAndExpectation class registered by the module.
inline constexpr const char* get_gradients_and_expectation_batch = R"doc(
Compute gradients and expectation value for N parameter sets.

Parameters
----------
params : numpy.ndarray
    Parameter values whose length must equal ``mutable_parameter_total() * param_group_total``.
observable : Hamiltonian
    The Hamiltonian for which expectation value and gradients are computed.
param_group_total : int
    The number of parameter groups (N).
diff_method : DiffMethod
    The differentiation method to use.

Returns
-------
ResNResGradientsAndExpectation

Raises
------
RuntimeError
    If the total number of parameters does not match
    ``mutable_parameter_total() * param_group_total``.
RuntimeError
    "Cannot implement gradient for GateType:" followed by the gate's name, when a gate whose first
    parameter is a ``Param`` expression is not RX, RY, RZ, CRX, CRY or CRZ. Those six have adjoint
    gradients also when daggered or given further controls; gates of other kinds may only carry fixed
    angles.
)doc";

// Bound directly to VQC::display_ansatz, under the call guard.
inline constexpr const char* display_ansatz = R"doc(
Display the structure of the variational quantum circuit ansatz.

Returns
-------
str
    A string representation of the ansatz structure.
)doc";

// The returned sizes are also the bounds that Param checks its indices against.
inline constexpr const char* get_param_dims = R"doc(
Get the dimension sizes of the parameter array.

Returns
-------
list of int
)doc";

// The binding unwraps both lists and passes them to set_Param without comparing their lengths.
inline constexpr const char* set_param_labels = R"doc(
Set the dimension sizes and labels for the parameter array.

Parameters
----------
dim_size_s : list of int
    Dimension sizes.
dim_label_s : list of str
    Labels for each dimension.
)doc";

inline constexpr const char* set_param = R"doc(
Set the dimension sizes for the parameter array.

Parameters
----------
dim_size_s : list of int
    Dimension sizes.
)doc";

// The Raises list follows the binding's order: empty, rank, range, then the empty label. The name
// emement_label matches py::arg, so keyword calls must spell it this way.
inline constexpr const char* param_labelled = R"doc(
Create a parameter placeholder at the given indices with a label.

Parameters
----------
idxs : list of int
    Multi-dimensional indices specifying a position in the parameter array.
emement_label : str
    Label to associate with the parameter.

Returns
-------
ParamExpression

Raises
------
RuntimeError
    If ``idxs`` is empty, has wrong dimensionality, is out of range, or if ``emement_label`` is an
    empty string.
)doc";

// The same index checks as the labelled form, without the label test.
inline constexpr const char* param = R"doc(
Create a parameter placeholder at the given indices.

Parameters
----------
idxs : list of int
    Multi-dimensional indices specifying a position in the parameter array.

Returns
-------
ParamExpression

Raises
------
RuntimeError
    If ``idxs`` is empty, has wrong dimensionality, or is out of range.
)doc";

// Any exception from the core lookup becomes this RuntimeError naming the label.
inline constexpr const char* param_by_label = R"doc(
Get a parameter placeholder by label.

Parameters
----------
emement_label : str
    Label identifying the parameter.

Returns
-------
ParamExpression

Raises
------
RuntimeError
    If no parameter with the given label is found.
)doc";

// The value that single-set params lengths must equal, and that batch lengths multiply by the
// group count.
inline constexpr const char* mutable_parameter_total = R"doc(
Get the total number of mutable parameters.

Returns
-------
int
)doc";

inline constexpr const char* qubits = R"doc(
Get the qubit indices used by the circuit.

Returns
-------
list of int
)doc";

}  // namespace Vantor3::Python::Docs
