#pragma once

// A BackendConformance adapter over a machine's own gate walk, so that a gate reaches the machine's state
// exactly as in a run. `Setting` is made before the machine and outlives it: what the machine runs
// under for the test's length (a thread count, emulated devices).

#include <complex>
#include <cstddef>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace test_support {

template <typename Machine, typename PrecisionType, typename Setting>
class MachineAdapter {
  public:
    using Precision = PrecisionType;

    void init(std::size_t qubits, const std::vector<std::complex<double>>& amplitudes) {
        m_machine.state().init_state(qubits, amplitudes);
    }
    void apply(const Vantor3::QGate& gate) { m_machine.process_gate(gate); }
    void apply(std::vector<std::size_t> targets, const std::vector<std::size_t>& controls,
               std::vector<std::complex<double>> matrix, bool dagger) {
        if (controls.empty()) {
            m_machine.state().apply_gate(targets, matrix, dagger);
        } else {
            m_machine.state().apply_control_gate(targets, controls, matrix, dagger);
        }
    }
    std::vector<std::complex<double>> amplitudes() { return m_machine.state().get_state_vector(); }

  private:
    Setting m_setting;
    Machine m_machine;
};

}  // namespace test_support
