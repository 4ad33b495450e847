#pragma once

#include <array>
#include <cstddef>

namespace Vantor3 {

class QCircuit;
class QProg;

// The gate-fusion optimiser behind `QCircuit::fusion` and `QProg::fusion`. It rewrites its argument in
// place into a program (or circuit) of gates only: measurements, Kraus operations and branch and loop
// programs do not survive, and the qubit and classical-bit caches start afresh.
class OCircuitFusion {
  public:
    static constexpr size_t size_cost_count = 64;

    // `size_costs[k - 1]` is the cost of a block of k qubits; a value of -1.0 leaves it unset.
    OCircuitFusion(double cost_factor, const std::array<double, size_cost_count>& size_costs)
        : m_cost_factor(cost_factor), m_size_costs(size_costs) {}

    void fusion(QProg& prog);
    // Fuses a program holding the circuit and turns it back into a circuit; on failure the circuit
    // is left as it was.
    void fusion(QCircuit& circuit);

  private:
    double m_cost_factor;
    std::array<double, size_cost_count> m_size_costs;
};

}  // namespace Vantor3
