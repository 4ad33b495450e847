#pragma once

// When and how the CPU machine simulates a large program as dense blocks of a few qubits. Every small
// gate sweeps the whole state once; a block of four qubits replaces a run of them by one sweep with a
// 16 x 16 matrix, which the dense kernels apply at little more cost per amplitude. Before the blocks are
// formed, the transpiler (no chip, level 2, no basis) unrolls gates of three to five qubits and
// resynthesises two-qubit blocks, so that fewer gates reach the blocks.

#include <cstddef>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"

namespace Vantor3::LargeProgramPath {

inline constexpr int block_qubits = 4;

// Whether `CPUQVM::run` transpiles the program, of qubit_count qubits, and simulates it as blocks: more
// than 10 qubits, no noise, a plain program holding no branch, loop or Kraus operation, no gate on a
// qubit after a measurement of it, and every gate on at most 5 qubits, controls included, and a unitary
// (not P0, P1, P00 or P11) or a barrier or wait. The result is then that of the gate-by-gate walk.
bool suits_run(const QProg& prog, size_t qubit_count, bool noisy);
// Whether `CPUQVM::evolve` transpiles the circuit and simulates it as blocks: at least 18 qubits
// touched, more than 1000 gates, every gate one that `suits_run` accepts.
bool suits_evolve(const QCircuit& circuit);

// The program transpiled, then as blocks: every gate, those of nested programs and circuits included,
// in blocks of `block_qubits`, then every measurement, in program order. For programs that suit `run`.
QProg as_blocks(const QProg& prog);
// The circuit transpiled, then as blocks of `block_qubits`, in one flat circuit.
QCircuit as_blocks(const QCircuit& circuit);

}  // namespace Vantor3::LargeProgramPath
