#pragma once

#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3 {

// Whether a gate may be multiplied into a product that is later re-emitted as unitary gates: a unitary
// kind, or an oracle whose matrix is unitary. Projectors, waits, measurements and reserved codes may not.
bool is_product_unitary(const QGate& gate);

}  // namespace Vantor3
