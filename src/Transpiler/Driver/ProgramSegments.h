#pragma once

// Transpiling a program that holds Kraus operations, branches or loops, or is a branch or loop program
// itself, without a chip: the circuit DAG carries gates and measurements only, so each run of them is
// transpiled on its own and everything else keeps its place.

#include <functional>

#include "Core/QuantumCircuit/QProg.h"

namespace Vantor3::FrontEndSteps {

// What becomes of one plain run of gates, circuits, measurements and plain sub-programs.
using RunTranspiler = std::function<QProg(const QProg& run)>;

// A program of the same kind, conditions and control-flow flags as `prog`, with every maximal run of
// elements the DAG carries replaced by its transpiled form (as a sub-program), and every Kraus operation
// in place between them. Branch bodies and loop bodies are walked the same way, at any depth; nothing is
// dropped and the order of every element is kept.
QProg transpile_segments(const QProg& prog, const RunTranspiler& transpile_run);

// `transpile_run` of the whole program when the DAG carries all of it, `transpile_segments` otherwise.
QProg transpile_by_runs(const QProg& prog, const RunTranspiler& transpile_run);

}  // namespace Vantor3::FrontEndSteps
