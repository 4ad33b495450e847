#pragma once

#include <cstddef>
#include <vector>

#include "Transpiler/EquivalenceLibrary.h"

namespace Vantor3::equivalence {

// The steps that convert one gate type into the basis, repeated steps merged into their last
// occurrence: what `basic_search` turns into the type's chain. `basis_length` is the length of the
// basis as the caller gave it, repeated entries counted, for the failure message.
std::vector<RuleStep> planned_steps(const EquivalenceLibrary& library, GateType type, const GateTypeSet& basis,
                                    size_t basis_length);

}  // namespace Vantor3::equivalence
