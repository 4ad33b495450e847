#include <complex>
#include <cstddef>
#include <vector>

#include "Core/QuantumMachine/MPSQVM/QStateMPS.h"
#include "Core/QuantumMachine/QuantumState.h"
#include "Support/BackendConformance.h"

namespace {

// The MPS backend behind the executor's own gate walk, so that a gate reaches it exactly as in a run.
class MpsStateAdapter {
  public:
    using Precision = double;
    // A random start is fully entangled: eight qubits keep its chains short.
    static constexpr std::size_t program_qubits = 8;

    void init(std::size_t qubits, const std::vector<std::complex<double>>& amplitudes) {
        m_executor.state().set_qubits_num(qubits);
        m_executor.state().init_state(qubits, amplitudes);
        m_executor.state().init_state();
    }
    void apply(const Vantor3::QGate& gate) { m_executor.process_gate(gate); }
    void apply(const std::vector<std::size_t>& targets, const std::vector<std::size_t>& controls,
               const std::vector<std::complex<double>>& matrix, bool dagger) {
        if (controls.empty()) {
            m_executor.state().apply_gate(targets, matrix, dagger);
        } else {
            m_executor.state().apply_control_gate(targets, controls, matrix, dagger);
        }
    }
    std::vector<std::complex<double>> amplitudes() { return m_executor.state().get_state_vector(); }

  private:
    Vantor3::QuantumState<Vantor3::QStateMPS> m_executor;
};

}  // namespace

namespace test_support {

INSTANTIATE_TYPED_TEST_SUITE_P(Mps, BackendConformance, MpsStateAdapter);

}  // namespace test_support
