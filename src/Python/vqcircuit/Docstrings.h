/*
 * Holds the vqcircuit module's docstrings as inline constexpr string constants, so every binding
 * file that includes this header uses the same text without a separate definition. The binding
 * functions pass them as the last argument of def or value, and several are shared: gradients and
 * the two at texts serve both ResGradients and ResGradientsAndExpectation. Most are raw strings
 * that open with a newline, so their rendered text starts on its second line.
 */
#pragma once

// The docstrings of the vqcircuit module, in the numpy convention.
namespace Vantor3::Python::Docs {

inline constexpr const char* parameter_class = R"doc(
Descriptor for a variational circuit parameter.

A ``Parameter`` represents one mutable parameter slot or a slice of a parameter tensor used by
``VQCircuit.Param``. Users normally create instances through a ``VQCircuit`` rather than constructing
this class directly.

See Also
--------
VQCircuit.Param : Create a parameter placeholder for a variational gate.
)doc";

inline constexpr const char* parameter_size = R"doc(
Return the number of scalar values represented by this parameter object.

Returns
-------
int
    Parameter size.
)doc";

inline constexpr const char* res_gradients_class = R"doc(
Gradient values for one variational-parameter assignment.

The object stores the derivative of an expectation value with respect to each mutable parameter in a
``VQCircuit``. ``gradients()`` gives a flat list and ``at(...)`` one gradient by flat or tensor index.
)doc";

// Paired with at_flat_index as the two overloads of at; a list of ints selects this form, e.g.
// at([1, 0]) for a gradient placed with Param([1, 0]).
inline constexpr const char* at_multi_index = R"doc(
Get a gradient value by multi-dimensional index.

For a mutable parameter placeholder-ed with ``vqc.Param([idx_dim0, idx_dim1, ..., idx_dimn])``, the
gradient is obtained with ``at([idx_dim0, idx_dim1, ..., idx_dimn])``.

Parameters
----------
idx_s : list of int
    Multi-dimensional index, e.g. ``[idx_dim0, idx_dim1, ..., idx_dimn]``.

Returns
-------
float
    The gradient value at the specified index.
)doc";

// Flat indices follow the order of the value array passed in: with values [0.3, 0.7, 1.1], at(2)
// is the gradient for 1.1.
inline constexpr const char* at_flat_index = R"doc(
Get a gradient value by flat index.

When an array ``[val_0, val_1, ..., val_n]`` is passed as the parameter values, the gradient of
``val_i`` is ``at(i)``.

Parameters
----------
idx : int
    Flat index into the parameter array.

Returns
-------
float
    The gradient value at the specified index.
)doc";

// Bound as gradients on both ResGradients and ResGradientsAndExpectation; each returns a copy of
// the record's gradient vector as a list.
inline constexpr const char* gradients = R"doc(
Get all gradient values.

For parameter values ``[val_0, val_1, ..., val_n]`` the result is
``[gradient_0, gradient_1, ..., gradient_n]``, ``gradient_i`` belonging to ``val_i``.

Returns
-------
list of float
)doc";

inline constexpr const char* res_gradients_len = R"doc(
Return the number of gradient values.

Returns
-------
int
    The size of the gradient array, equal to the number of mutable parameters.
)doc";

inline constexpr const char* res_n_gradients_class = R"doc(
Gradient batches for multiple parameter assignments.

The container is returned when the same ansatz is evaluated for N different parameter vectors; each
item is a ``ResGradients`` for one parameter vector.
)doc";

inline constexpr const char* res_n_gradients_len = R"doc(
Return the total number of gradient groups (N).

Returns
-------
int
)doc";

// An idx past the last group is refused with an error naming ResGradients instead of returning a
// record; see group_at.
inline constexpr const char* res_n_gradients_at = R"doc(
Get all gradient values for a specific parameter group.

N parameter sets generate N circuits and N sets of gradient values; ``at(idx)`` retrieves the
gradients of the idx-th set.

Parameters
----------
idx : int
    Index of the parameter group (0-based).

Returns
-------
ResGradients
    Gradient values for the specified parameter group.
)doc";

inline constexpr const char* res_n_gradients_data = R"doc(
Get all gradient data as nested lists.

Returns
-------
list of list of float
    Each inner list contains the gradient values for a specific parameter set.
)doc";

// Unlike the other raw strings, this one starts right after the opening delimiter and ends at the
// closing delimiter, so its rendered text has no leading or trailing newline.
inline constexpr const char* diff_method_class =
    R"doc(Differentiation methods available for variational circuit gradients.

The enum is passed to gradient APIs such as ``VQCircuit.get_gradients`` and
``VQCircuit.get_gradients_and_expectation``.)doc";

// A plain literal with escaped quotes rather than a raw string; bind_diff_method attaches it to
// the ADJOINT_DIFF enumerator.
inline constexpr const char* adjoint_diff =
    "Adjoint differentiation method. See T. Jones and J. Gacon, \"Efficient calculation of gradients in "
    "classical simulations of variational quantum algorithms\", arXiv:2009.02823 (2020).";

inline constexpr const char* res_gradients_and_expectation_class = R"doc(
Expectation value and gradients for one parameter assignment.

This is the common result type for evaluating a variational circuit against one Hamiltonian; it
contains both the scalar expectation value and the gradient vector with respect to all mutable
parameters.
)doc";

// The tuple is built by expectation_and_gradients in the result bindings: the expectation first,
// then the gradient list.
inline constexpr const char* res_gradients_and_expectation_data = R"doc(
Get internal data as a tuple of expectation value and gradient list.

Returns
-------
tuple of (float, list of float)
)doc";

inline constexpr const char* expectation_val = R"doc(
Get the expectation value.

Returns
-------
float
)doc";

inline constexpr const char* res_n_res_class = R"doc(
Batched expectation values and gradients.

The container stores one ``ResGradientsAndExpectation`` result per parameter assignment and is useful
for optimizers or sweeps that evaluate the same ansatz over many candidate parameter vectors.
)doc";

inline constexpr const char* res_n_res_at = R"doc(
Get gradients and expectation value for a specific parameter group.

Parameters
----------
idx : int
    Index of the parameter group (0-based).

Returns
-------
ResGradientsAndExpectation
)doc";

inline constexpr const char* res_n_res_len = R"doc(
Return the total number of gradient and expectation groups (N).

Returns
-------
int
)doc";

// Each tuple has the same layout as ResGradientsAndExpectation.data(), and the outer list keeps
// batch order, so item i matches at(i).
inline constexpr const char* res_n_res_data = R"doc(
Get all gradient and expectation data as a list of tuples.

Returns
-------
list of tuple of (float, list of float)
    Each tuple contains the expectation value and the gradient list for a specific parameter set.
)doc";

}  // namespace Vantor3::Python::Docs
