#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/Variational/ParamExpression.h"
#include "Core/Variational/VariationalQuantumGate.h"

namespace Vantor3 {

// How a parametrised gate G changes with its first parameter theta:
//     dG/dtheta = coefficient * (product over the controls of |1><1|) (x) letter(target) * G.
// The rotations R(theta) = exp(-i theta P / 2) give -i/2 with P as the letter; a daggered gate is
// R(-theta) and gives the conjugate; controls restrict both the gate and its derivative to the subspace
// where all of them are 1.
struct DerivativeRule {
    GateType rotation;  // RX, RY or RZ: the rotation acting on the target
    GateType letter;    // X, Y or Z: its generator
    size_t target;
    std::vector<size_t> controls;
    std::complex<double> coefficient;
};

// The rule of a parametrised gate. A kind without one raises "Cannot implement gradient for GateType:"
// followed by its name.
DerivativeRule derivative_rule(const VariationalQuantumGate& gate);

// The gate's first parameter, the one that is differentiated. A plain number there raises
// std::bad_variant_access with "Unexpected index".
VQCParamSystem::ParamExpression first_expression(const VariationalQuantumGate& gate);

}  // namespace Vantor3
