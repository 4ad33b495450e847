#pragma once

#include <pybind11/stl.h>

#include <cstddef>
#include <utility>
#include <variant>
#include <vector>

#include "ArgumentTypes.h"
#include "Core/Variational/VariationalQuantumGate.h"

// The gate factories take their angles as Angle and their qubits as plain numbers, so that a complex or non-finite
// angle is refused at the call instead of being cut to its real part, and the signatures name plain types.
namespace Vantor3::Python {

template <typename T>
struct Checked {
    using type = T;
    static T from(T value) { return std::forward<T>(value); }
};

template <>
struct Checked<double> {
    using type = Angle;
    static double from(Angle angle) { return angle; }
};

template <>
struct Checked<size_t> {
    using type = Number<size_t>;
    static size_t from(Number<size_t> qubit) { return qubit; }
};

template <>
struct Checked<const VariationalParam&> {
    using type = std::variant<Angle, VQCParamSystem::ParamExpression>;
    static VariationalParam from(const type& param) {
        if (const Angle* angle = std::get_if<Angle>(&param)) {
            return angle->value;
        }
        return std::get<VQCParamSystem::ParamExpression>(param);
    }
};

template <>
struct Checked<const std::vector<size_t>&> {
    using type = const List<size_t>&;
    static const std::vector<size_t>& from(const List<size_t>& qubits) { return qubits.items; }
};

template <>
struct Checked<std::vector<double>> {
    using type = List<Angle>;
    static std::vector<double> from(const List<Angle>& angles) { return {angles.items.begin(), angles.items.end()}; }
};

template <typename Result, typename... Args>
auto checked(Result (*factory)(Args...)) {
    return [factory](typename Checked<Args>::type... args) { return factory(Checked<Args>::from(args)...); };
}

}  // namespace Vantor3::Python
