#pragma once

#include "Transpiler/DAGQCircuit.h"

namespace Vantor3 {

// Rewrites every gate of the DAG whose type lies outside the standard gate set (CU, CZ, CP, ORACLE,
// CNOT, TOFFOLI, H, I, RX, RY, RZ, U1, U2, U3, U4, X, X1, Y, Y1, Z, Z1, S, P, T, Measure, BARRIER) by the
// standard library's rule chains; gates in the set stay as they are. The DAG is refilled in gate order
// without edges (call `build()` before reading them); from 2,001 gates on the work runs in ten parallel
// chunks with the same result. A controlled source keeps its controls on every piece, with a phase
// gate on a control where the chain's global phase would otherwise become a relative one; a daggered
// source gives the inverted list. If no chain exists the DAG is left unchanged; if a rule fails in a
// chunk the DAG is left empty.
void pre_handle(DAGQCircuit& dag);

}  // namespace Vantor3
