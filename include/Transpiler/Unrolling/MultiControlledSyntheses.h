#pragma once

// Gates under any number of controls as gates on one and two qubits, without clean ancillas. Every list
// is in circuit order, the first gate applied first. Lists for a daggered source: where a function reads
// the gate's dagger mark it returns the inverse itself; `mcsu2_real_diagonal` leaves that to its caller.

#include <cstddef>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3 {

// X on the target controlled by every qubit of `controls`. Reads the gate's dagger mark only.
std::vector<QGate> x_syn(const QGate& gate, const std::vector<size_t>& controls, size_t target);

// P(lambda) on the target under the controls, lambda being the gate's first parameter, by halving the
// angle down a chain of controlled RZ rotations. Reads that parameter and the dagger mark.
std::vector<QGate> u1_p_syn(const QGate& gate, const std::vector<size_t>& controls, size_t target);

// The gate's 2x2 matrix (its kind and parameters, without controls) on the target under the controls,
// by its Z-Y-Z Euler angles and a controlled phase; angles of at most 1e-8 emit nothing. Reads the
// gate's matrix and its dagger mark.
std::vector<QGate> single_unitary_syn(const QGate& gate, const std::vector<size_t>& controls, size_t target);

// A one-qubit special unitary with one real diagonal on the target under `n` controls, by four
// multi-controlled X gates on the two halves of the controls, each half borrowing the other as dirty
// ancillas, around an inner gate and its inverse. RX, RY and RZ are read by their angle, any other kind
// by its 2x2 matrix. With fewer than two controls the gate itself comes back. The dagger mark is not
// read.
std::vector<QGate> mcsu2_real_diagonal(const QGate& gate, int n, const std::vector<size_t>& controls,
                                       size_t target);

// X on the target under the k controls, borrowing the first k - 2 ancillas (for k of 4 or more) in any
// state and returning them to it. For k = 3 the circuit holds the three-control network as one nested
// circuit.
QCircuit synth_mcx_n_dirty_i15(int k, const std::vector<size_t>& controls, const std::vector<size_t>& ancillas,
                               size_t target);

// X on qubits[3] controlled by qubits[0], qubits[1] and qubits[2]: 31 gates, no ancilla.
QCircuit synth_c3x(const std::vector<size_t>& qubits);

// The Toffoli network: X on t controlled by a and b, in 15 gates (H, T, T daggered, CNOT).
std::vector<QGate> toffoli_network(size_t a, size_t b, size_t t);

}  // namespace Vantor3
