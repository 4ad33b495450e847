#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3 {

class QCircuit;
class QProg;

// The gate-fusion optimiser behind `QCircuit::fusion` and `QProg::fusion`. It rewrites its argument in
// place into a program (or circuit) of gates only: measurements, Kraus operations and branch and loop
// programs do not survive, and the qubit and classical-bit caches start afresh. The gates on every
// qubit keep their order and the program's unitary is unchanged, global phase included.
//
// A fused gate of one qubit is a U4 gate; one of more qubits is an ORACLE gate over its qubits in
// ascending order. Gates without a unitary matrix (barriers, waits, projectors) are never fused: they
// stay where they are and nothing is moved across them. On failure the argument is left as it was.
class OCircuitFusion {
  public:
    static constexpr size_t size_cost_count = 64;

    // `size_costs[k - 1]` is the cost of a block of k qubits; a value of 0 or less leaves it unset.
    OCircuitFusion(double cost_factor, const std::array<double, size_cost_count>& size_costs)
        : m_cost_factor(cost_factor), m_size_costs(size_costs) {}

    // Programs of at most 17 qubits first get the one- and two-qubit pass, which fuses the gates that
    // act on a seed gate's qubits alone and commute up to it; then every program gets the window pass.
    void fusion(QProg& prog);
    // Fuses a program holding the circuit and turns it back into a circuit.
    void fusion(QCircuit& circuit);
    // The window pass alone.
    void multi_bit_gate_fusion(QProg& prog);

    // The window pass on a gate list: cuts it into consecutive windows of at most 5 qubits at the least
    // total cost and replaces every window of two or more gates by its fused gate. Returns whether any
    // window was fused.
    bool aggreate(std::vector<QGate>& gates) const;
    // The cost of fusing the gates from .. to (inclusive) into one: by the number of qubits they touch,
    // from the size cost table where set, otherwise 1.0 for 1 or 2 qubits, 1.1 for 3, 3.0 for 4 and the
    // cost factor to the power k - 2 for k >= 5. An empty range costs the cost factor.
    double distance_cost(const std::vector<QGate>& gates, int from, int to) const;

  private:
    // The fusion works on a copy of the program's gates; only once every fused gate has been built does
    // the flattened copy, holding the gates alone, replace the program.
    static void replace_by_gates(QProg& prog, QProg& flat, const std::vector<QGate>& gates);
    double size_cost(size_t qubit_count) const;
    void fuse_around_seeds(std::vector<QGate>& gates, size_t seed_size) const;

    double m_cost_factor;
    std::array<double, size_cost_count> m_size_costs;
};

}  // namespace Vantor3
