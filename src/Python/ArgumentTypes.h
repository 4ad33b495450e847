#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <string_view>
#include <type_traits>
#include <vector>

#include "BindingErrors.h"

// Argument types of the binding modules' methods whose names in the rendered signatures are written here:
// "int", "float", "list[...]" and "numpy.ndarray[numpy.float64]". The binding library's own names for
// the plain types change from one of its versions to the next, and the docstrings must not.
namespace Vantor3::Python {

// A Python int (integral T) or float (floating-point T), converted as the binding library converts T.
template <typename T>
struct Number {
    T value{};
    operator T() const { return value; }
};

// A Python list or other sequence, each item converted as T is.
template <typename T>
struct List {
    std::vector<T> items;
};

// Parameter values: a float64 array in row-major order. A float64 row-major numpy array is read in place;
// any other real array or sequence arrives as a fresh float64 copy. A complex array is refused rather
// than cast, which would drop its imaginary parts.
struct ParamArray {
    pybind11::array_t<double, pybind11::array::c_style | pybind11::array::forcecast> array;

    const double* data() const { return array.data(); }
    pybind11::ssize_t size() const { return array.size(); }
    pybind11::ssize_t ndim() const { return array.ndim(); }
    std::vector<size_t> shape() const { return {array.shape(), array.shape() + array.ndim()}; }
};

// A gate angle: a finite real number. A complex one is refused rather than cut to its real part.
struct Angle {
    double value{};
    operator double() const { return value; }
};

}  // namespace Vantor3::Python

namespace pybind11::detail {

template <typename T>
constexpr auto rendered_name() {
    if constexpr (std::is_integral_v<T>) {
        return const_name("int");
    } else if constexpr (std::is_floating_point_v<T>) {
        return const_name("float");
    } else {
        return make_caster<T>::name;
    }
}

template <typename T>
struct type_caster<Vantor3::Python::Number<T>> {
    PYBIND11_TYPE_CASTER(Vantor3::Python::Number<T>, rendered_name<T>());

    bool load(handle source, bool convert) {
        make_caster<T> inner;
        if (!inner.load(source, convert)) {
            return false;
        }
        value.value = cast_op<T>(inner);
        return true;
    }

    static handle cast(const Vantor3::Python::Number<T>& number, return_value_policy policy, handle parent) {
        return make_caster<T>::cast(number.value, policy, parent);
    }
};

template <typename T>
struct type_caster<Vantor3::Python::List<T>> {
    PYBIND11_TYPE_CASTER(Vantor3::Python::List<T>,
                         const_name("list[") + rendered_name<T>() + const_name("]"));

    bool load(handle source, bool convert) {
        make_caster<std::vector<T>> inner;
        if (!inner.load(source, convert)) {
            return false;
        }
        value.items = cast_op<std::vector<T>&&>(std::move(inner));
        return true;
    }

    static handle cast(const Vantor3::Python::List<T>& list, return_value_policy policy, handle parent) {
        return make_caster<std::vector<T>>::cast(list.items, policy, parent);
    }
};

template <>
struct type_caster<Vantor3::Python::ParamArray> {
    PYBIND11_TYPE_CASTER(Vantor3::Python::ParamArray, const_name("numpy.ndarray[numpy.float64]"));

    bool load(handle source, bool convert) {
        if (isinstance<array>(source) || convert) {
            const array natural = array::ensure(source);
            if (natural && natural.dtype().kind() == 'c') {
                throw type_error(
                    Vantor3::Python::binding_errors::complex_refused("params must hold real numbers", "array"));
            }
        }
        using Array = decltype(value.array);
        if (!convert && !Array::check_(source)) {
            return false;
        }
        value.array = Array::ensure(source);
        return static_cast<bool>(value.array);
    }

    static handle cast(const Vantor3::Python::ParamArray& params, return_value_policy, handle) {
        return params.array.inc_ref();
    }
};

template <>
struct type_caster<Vantor3::Python::Angle> {
    PYBIND11_TYPE_CASTER(Vantor3::Python::Angle, const_name("float"));

    bool load(handle source, bool convert) {
        if (is_complex(source)) {
            throw type_error(
                Vantor3::Python::binding_errors::complex_refused("the angles of a gate must be real numbers", "angle"));
        }
        make_caster<double> inner;
        if (!inner.load(source, convert)) {
            return false;
        }
        value.value = cast_op<double>(inner);
        if (!std::isfinite(value.value)) {
            throw value_error(Vantor3::Python::binding_errors::angle_not_finite);
        }
        return true;
    }

    // A numpy scalar or array of complex type, or a Python complex number.
    static bool is_complex(handle source) {
        if (PyComplex_Check(source.ptr())) {
            return true;
        }
        if (!hasattr(source, "dtype")) {
            return false;
        }
        const object kind = source.attr("dtype");
        return isinstance<dtype>(kind) && kind.cast<dtype>().kind() == 'c';
    }

    static handle cast(const Vantor3::Python::Angle& angle, return_value_policy policy, handle parent) {
        return make_caster<double>::cast(angle.value, policy, parent);
    }
};

}  // namespace pybind11::detail
