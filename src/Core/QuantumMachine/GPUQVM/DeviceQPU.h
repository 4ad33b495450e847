#pragma once

// One GPU machine: the state of N qubits, 2^N amplitudes in double precision, split into contiguous
// chunks over devices reserved through the host-wide reservation. The lowest free device ids take as
// many amplitudes as their memory holds beyond a reserve, so a state that fits on one device uses that
// device alone. Gates run as one kernel per device on that device's stream; a state split over devices
// is reached from every device through its chunk list and peer access. Every operation returns when the
// devices have finished it.

#include <complex>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumMachine/GPUQVM/DeviceArray.h"
#include "Core/QuantumMachine/GPUQVM/DevicePlanning.h"
#include "Core/QuantumMachine/GPUQVM/DeviceRuntime.h"
#include "Core/QuantumMachine/GPUQVM/GateFunctors.h"

namespace QCuda {

// One device in use: its chunk of the state, its stream and the buffers every gate refills.
struct device_state {
    int id = 0;
    std::size_t size = 0;
    std::size_t offset = 0;
    Stream stream = nullptr;
    DeviceArray<Complex> chunk;
    DeviceArray<Complex> matrix;
    DeviceArray<std::uint64_t> qubits;
    DeviceArray<device_data_ptr> chunk_list;
};

}  // namespace QCuda

namespace Vantor3 {

class DeviceQPU {
  public:
    using Matrix = std::vector<std::complex<double>>;

    static constexpr std::size_t kReserveBytes = 314572800;
    static constexpr std::size_t kQubitBufferLength = 64;
    static constexpr std::size_t kMatrixBufferLength = 1024;

    // On the runtime current at construction; reads its device count, and throws the runtime's text
    // when it cannot (no driver, no device runtime).
    DeviceQPU();
    // Frees the device memory, drops the peer links and gives the devices back. Never throws.
    ~DeviceQPU();
    DeviceQPU(const DeviceQPU&) = delete;
    DeviceQPU& operator=(const DeviceQPU&) = delete;

    int device_count() const { return m_device_count; }
    std::size_t qubit_count() const { return m_qubit_count; }

    // Prepares a shot: the given amplitudes (2^N of them, N >= 1) or, when none are given, |0...0> of
    // n qubits. A state of the same qubit count keeps its devices and memory; another count is
    // allocated anew ("memory out of range" when the free devices cannot hold it).
    void init_state(std::size_t n, const std::vector<std::complex<double>>& amplitudes);
    // All 2^N amplitudes in index order; `out` is resized.
    void get_qstate(std::vector<std::complex<double>>& out);
    // Prints the label, then every amplitude as "(re,im)" on a line of its own, on standard output once
    // the devices have finished their queued work. The array is not read.
    void device_debug(const std::string& label, const QCuda::DeviceArray<QCuda::Complex>& array);

    // `matrix` (row-major, 2^n x 2^n, conjugate-transposed when dagger is set) on the last n entries of
    // `qubits`; the entries before them are controls. The kind chooses the kernel; fixed kinds read no
    // matrix.
    void exec_gate(GateType type, Matrix& matrix, const std::vector<size_t>& qubits, size_t n, bool dagger);
    // A matrix gate (ORACLE only) on `targets` under `controls`.
    void exec_gate(GateType type, Matrix& matrix, const std::vector<size_t>& targets,
                   const std::vector<size_t>& controls, bool dagger);

    // Measures qubit q with one draw of random_generator19937, collapses and renormalises; true for 1.
    bool qubit_measure(size_t q);
    void reset(size_t q);
    // Adds the probability of every outcome of `qubits` into probs, resized to 2^qubits.size(); bit i of
    // an outcome is the value of qubits[i].
    void probs_measure(const std::vector<size_t>& qubits, std::vector<double>& probs);

    const std::vector<std::unique_ptr<QCuda::device_state>>& device_states() const { return m_states; }
    // The devices this machine holds, ascending.
    const std::vector<int>& held_devices() const { return m_held; }

  private:
    bool device_data_alloc(size_t amplitudes);
    void device_data_unalloc() noexcept;
    void device_data_init();
    std::vector<QCuda::device_status> device_status_init(const std::vector<int>& candidates);
    void device_links();
    void device_unlink() noexcept;
    void release_state() noexcept;
    void synchronize_all();
    void require_state() const;
    // A functor of class F bound to the device's buffers and to its chunk, or to its chunk list when the
    // state is split.
    template <class F>
    F bound_functor(const QCuda::device_state& device) const {
        F functor{};
        if (m_states.size() > 1) {
            functor.chunk_list = device.chunk_list.data();
        } else {
            functor.state = device.chunk.data();
        }
        functor.matrix = device.matrix.data();
        functor.qubits = device.qubits.data();
        return functor;
    }
    template <class F>
    void apply_gate(const Matrix& matrix, std::span<const size_t> controls, std::span<const size_t> targets,
                    bool dagger);
    template <class F>
    void launch_gate(const F& functor, const QCuda::device_state& device, size_t k, size_t m);

    QCuda::DeviceRuntime& m_runtime;
    int m_device_count = 0;
    std::size_t m_qubit_count = 0;
    std::size_t m_amplitude_count = 0;
    bool m_attached = false;
    std::vector<int> m_held;
    // Peer links this machine enabled, as (device, peer).
    std::vector<std::pair<int, int>> m_links;
    std::vector<std::unique_ptr<QCuda::device_state>> m_states;
};

}  // namespace Vantor3
