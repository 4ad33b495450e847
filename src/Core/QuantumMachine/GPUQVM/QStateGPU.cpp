#include "Core/QuantumMachine/GPUQVM/QStateGPU.h"

#include <algorithm>
#include <stdexcept>

#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"
#include "Core/QuantumMachine/GPUQVM/DeviceQPU.h"

namespace Vantor3 {

namespace {

// The controls, then the targets: the list the device machine reads.
std::vector<size_t> controls_then(const std::vector<size_t>& controls,
                                  std::initializer_list<size_t> targets) {
    std::vector<size_t> qubits(controls);
    qubits.insert(qubits.end(), targets);
    return qubits;
}

}  // namespace

QStateGPU::QStateGPU() : m_device(std::make_unique<DeviceQPU>()) {}

QStateGPU::~QStateGPU() = default;

size_t QStateGPU::get_qstate_size() const { return m_holding ? size_t{1} << m_qubit_num : 0; }

void QStateGPU::init_state() { m_device->init_state(m_qubit_num, m_holding ? m_init_state : Matrix{}); }

// The amplitudes decide the qubit count, and the backend records the count the devices now hold, so
// that the two never disagree. A count that is no power of two is refused by the device machine rather
// than cut down to the largest power of two below it.
void QStateGPU::init_state(size_t n, const std::vector<std::complex<double>>& v) {
    m_device->init_state(n, v);
    m_qubit_num = v.empty() ? n : m_device->qubit_count();
    m_holding = !v.empty();
    if (m_holding) {
        m_init_state = v;
    }
}

std::vector<std::complex<double>> QStateGPU::get_state_vector() {
    std::vector<std::complex<double>> state;
    m_device->get_qstate(state);
    return state;
}

void QStateGPU::apply_single_gate(size_t q, Matrix& matrix, bool dagger, GateType type) {
    m_device->exec_gate(type, matrix, {q}, 1, dagger);
}

void QStateGPU::apply_single_gate_with_control(size_t q, const std::vector<size_t>& controls, Matrix& matrix,
                                               bool dagger, GateType type) {
    m_device->exec_gate(type, matrix, controls_then(controls, {q}), 1, dagger);
}

void QStateGPU::apply_double_gate(size_t q0, size_t q1, Matrix& matrix, bool dagger, GateType type) {
    m_device->exec_gate(type, matrix, {q0, q1}, 2, dagger);
}

void QStateGPU::apply_double_gate_with_control(size_t q0, size_t q1, const std::vector<size_t>& controls,
                                               Matrix& matrix, bool dagger, GateType type) {
    m_device->exec_gate(type, matrix, controls_then(controls, {q0, q1}), 2, dagger);
}

void QStateGPU::apply_gate(std::vector<size_t>& targets, Matrix& matrix, bool dagger) {
    std::sort(targets.begin(), targets.end());
    m_device->exec_gate(GateType::ORACLE, matrix, targets, targets.size(), dagger);
}

void QStateGPU::apply_control_gate(std::vector<size_t>& targets, const std::vector<size_t>& controls,
                                   Matrix& matrix, bool dagger) {
    std::sort(targets.begin(), targets.end());
    m_device->exec_gate(GateType::ORACLE, matrix, targets, controls, dagger);
}

bool QStateGPU::apply_measure(size_t q) { return m_device->qubit_measure(q); }

void QStateGPU::apply_reset(size_t q) { m_device->reset(q); }

void QStateGPU::pmeasure(const std::vector<size_t>& qubits, std::vector<double>& probs) {
    m_device->probs_measure(qubits, probs);
}

double QStateGPU::get_expectation_value(std::vector<size_t> qubits, Matrix& K) {
    QStateCPU<double> host;
    host.init_state(m_device->qubit_count(), get_state_vector());
    return host.get_expectation_value(std::move(qubits), K);
}

}  // namespace Vantor3
