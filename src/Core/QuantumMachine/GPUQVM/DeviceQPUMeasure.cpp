#include <cmath>
#include <stdexcept>

#include "Core/Kernels/MeasureKernels.h"
#include "Core/QuantumMachine/GPUQVM/DeviceQPU.h"
#include "Core/QuantumMachine/GPUQVM/GPUQVMErrors.h"
#include "Core/QuantumMachine/GPUQVM/GateKernels.h"
#include "Core/QuantumMachine/RandomGenerator.h"

// Measurement on the device machine: the probability of 0 is summed on one device, which reaches the
// chunks of the others through its chunk list; the draw is made on the host; the collapse is a second
// pass on the same device.

namespace Vantor3 {

using QCuda::check;

bool DeviceQPU::qubit_measure(size_t q) {
    require_state();
    if (q >= m_qubit_count) {
        throw std::runtime_error(gpuqvm_errors::qubit_measure);
    }
    // The device whose chunk holds amplitude 2^q - 1.
    size_t total = 0;
    auto chosen = m_states.begin();
    while ((total += (*chosen)->size) < (size_t{1} << q)) {
        ++chosen;
    }
    QCuda::device_state& device = **chosen;
    check(m_runtime, m_runtime.set_device(device.id));
    const size_t pairs = size_t{1} << (m_qubit_count - 1);

    auto measure = bound_functor<QCuda::MeasureFun>(device);
    measure.first_target_bit = std::uint64_t{1} << q;
    measure.target_count = 1;
    double p0 = 0.0;
    check(m_runtime, m_runtime.run_pass(QCuda::pass_call(measure), pairs, device.stream, p0));

    const bool outcome = Kernels::measurement_outcome(p0, random_generator19937(0.0, 1.0));
    auto collapse = bound_functor<QCuda::NormlizeFun>(device);
    collapse.first_target_bit = measure.first_target_bit;
    collapse.target_count = 1;
    collapse.scale = 1.0 / std::sqrt(outcome ? 1.0 - p0 : p0);
    collapse.outcome = outcome;
    double unused = 0.0;
    check(m_runtime, m_runtime.run_pass(QCuda::pass_call(collapse), pairs, device.stream, unused));
    return outcome;
}

void DeviceQPU::reset(size_t q) {
    if (qubit_measure(q)) {
        Matrix x = {0.0, 1.0, 1.0, 0.0};
        exec_gate(GateType::X, x, {q}, 1, false);
    }
}

void DeviceQPU::probs_measure(const std::vector<size_t>& qubits, std::vector<double>& probs) {
    require_state();
    for (size_t q : qubits) {
        if (q >= m_qubit_count) {
            throw std::runtime_error(gpuqvm_errors::qubit_measure);
        }
    }
    if (qubits.size() > m_qubit_count) {
        throw std::runtime_error(gpuqvm_errors::qubit_measure);
    }
    std::vector<std::complex<double>> amplitudes;
    get_qstate(amplitudes);
    probs.resize(size_t{1} << qubits.size(), 0.0);
    Kernels::add_marginal_probabilities(amplitudes.data(), m_qubit_count, qubits, probs.data());
}

}  // namespace Vantor3
