#include <complex>
#include <cstddef>
#include <vector>

#include "Core/QuantumMachine/CPUQVM.h"
#include "Support/BackendConformance.h"
#include "Support/ThreadCountGuard.h"

namespace {

// The CPU state behind the machine's own gate walk, so that a gate reaches the state exactly as in a run.
template <typename T, int Threads>
class CpuStateAdapter {
  public:
    using Precision = T;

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
    test_support::ThreadCountGuard m_threads{Threads};
    Vantor3::CPUQVM<T> m_machine;
};

using CpuDoubleOneThread = CpuStateAdapter<double, 1>;
using CpuDoubleManyThreads = CpuStateAdapter<double, test_support::many_threads>;
using CpuFloatOneThread = CpuStateAdapter<float, 1>;
using CpuFloatManyThreads = CpuStateAdapter<float, test_support::many_threads>;

}  // namespace

namespace test_support {

INSTANTIATE_TYPED_TEST_SUITE_P(CpuDoubleOneThread, BackendConformance, CpuDoubleOneThread);
INSTANTIATE_TYPED_TEST_SUITE_P(CpuDoubleManyThreads, BackendConformance, CpuDoubleManyThreads);
INSTANTIATE_TYPED_TEST_SUITE_P(CpuFloatOneThread, BackendConformance, CpuFloatOneThread);
INSTANTIATE_TYPED_TEST_SUITE_P(CpuFloatManyThreads, BackendConformance, CpuFloatManyThreads);

}  // namespace test_support
