/*
 * Manages the device memory behind a DeviceQPU's state. init_state either reuses the current split
 * or calls device_data_alloc, which reserves devices under the host-wide lock, plans the split,
 * creates each device's stream, chunk, buffers and chunk list, gives back unneeded devices and
 * then enables peer links. release_state undoes links before memory, and the destructor then
 * returns the devices and detaches. Work is queued on each device's stream, and synchronize_all
 * waits on every stream before results are used or host buffers may go away.
 */
#include "Core/QuantumMachine/GPUQVM/DeviceQPU.h"

#include <algorithm>
#include <bit>
#include <iostream>
#include <stdexcept>
#include <string>

#include "Core/QuantumMachine/GPUQVM/GPUQVMErrors.h"
#include "Core/QuantumMachine/GPUQVM/Reservation.h"

// The device machine's state: reservation, split over devices, peer links, initial state, copy back.

namespace Vantor3 {

using QCuda::check;

namespace {

int read_device_count(QCuda::DeviceRuntime& runtime) {
    int count = 0;
    check(runtime, runtime.device_count(count));
    return count;
}

// Only reports, so teardown paths can keep going after a failed call.
void report(const QCuda::DeviceRuntime& runtime, int status, const char* what) noexcept {
    if (status != 0) {
        std::cerr << "GPUQVM: " << what << ": " << runtime.error_text(status) << std::endl;
    }
}

}  // namespace

DeviceQPU::DeviceQPU() : m_runtime(QCuda::current_runtime()), m_device_count(read_device_count(m_runtime)) {}

// State is released before the devices are given back; a failure to give them back is printed, not
// thrown, and detaching happens only if this machine attached.
DeviceQPU::~DeviceQPU() {
    release_state();
    try {
        QCuda::Reservation::give_back(m_held);
    } catch (const std::exception& error) {
        std::cerr << "GPUQVM: devices not given back: " << error.what() << std::endl;
    }
    if (m_attached) {
        QCuda::Reservation::uninit();
    }
}

// Selects each candidate in turn to query it, leaving the last one current; the first failure
// throws.
std::vector<QCuda::device_status> DeviceQPU::device_status_init(const std::vector<int>& candidates) {
    std::vector<QCuda::device_status> statuses;
    for (int id : candidates) {
        QCuda::device_status status{id, 0, 0};
        check(m_runtime, m_runtime.set_device(id));
        check(m_runtime, m_runtime.memory_info(status.free, status.total));
        statuses.push_back(status);
    }
    return statuses;
}

// The devices this machine holds already are used again before free ones; a held device the new split
// does not need goes back. On any failure the devices taken by this call go back and the mutex is
// released, so other processes never wait on a machine that has failed.
bool DeviceQPU::device_data_alloc(size_t amplitudes) {
    // Attaches to the host-wide reservation once per machine, on the first allocation.
    if (!m_attached) {
        QCuda::Reservation::device_share();
        m_attached = true;
    }
    QCuda::Reservation::Lock lock =
        QCuda::Reservation::acquire_for_allocation(m_device_count, m_held.empty());
    // Sorted ascending so plan_allocation fills the lowest ids first.
    std::vector<int> candidates = m_held;
    for (int id : lock.free_devices()) {
        if (id < m_device_count) {
            candidates.push_back(id);
        }
    }
    std::sort(candidates.begin(), candidates.end());
    const auto plan = QCuda::plan_allocation(device_status_init(candidates), amplitudes, kReserveBytes);
    if (!plan) {
        // Nothing has been taken or created yet; init_state turns false into memory_out_of_range.
        return false;
    }
    std::vector<int> taken;
    try {
        for (const QCuda::ChunkPlan& chunk : *plan) {
            // m_held stays sorted through upper_bound insertion, which binary_search needs; only
            // devices newly taken here go into taken, for the rollback below.
            if (!std::binary_search(m_held.begin(), m_held.end(), chunk.id)) {
                lock.take(chunk.id);
                taken.push_back(chunk.id);
                m_held.insert(std::upper_bound(m_held.begin(), m_held.end(), chunk.id), chunk.id);
            }
            check(m_runtime, m_runtime.set_device(chunk.id));
            // The state is listed before its stream and buffers exist, so device_data_unalloc
            // frees whatever part was created when a later step throws.
            auto& device = *m_states.emplace_back(std::make_unique<QCuda::device_state>());
            device.id = chunk.id;
            device.size = chunk.size;
            device.offset = chunk.offset;
            check(m_runtime, m_runtime.stream_create(device.stream));
            device.chunk = QCuda::DeviceArray<QCuda::Complex>(m_runtime, chunk.size);
            // 1024 entries hold a 32 x 32 matrix; the qubit buffer holds 64 indices.
            device.matrix = QCuda::DeviceArray<QCuda::Complex>(m_runtime, kMatrixBufferLength);
            device.qubits = QCuda::DeviceArray<std::uint64_t>(m_runtime, kQubitBufferLength);
            device.chunk_list = QCuda::DeviceArray<QCuda::device_data_ptr>(m_runtime, plan->size());
            for (const auto& [pointer, bytes] :
                 {std::pair<void*, size_t>{device.chunk.data(), device.chunk.bytes()},
                  std::pair<void*, size_t>{device.matrix.data(), device.matrix.bytes()},
                  std::pair<void*, size_t>{device.qubits.data(), device.qubits.bytes()}}) {
                check(m_runtime, m_runtime.fill_zero_async(pointer, bytes, device.stream));
            }
        }
        // Every device gets its own copy of the chunk list, linked through its own memory.
        std::vector<std::vector<QCuda::device_data_ptr>> lists;
        // Node k describes chunk k, but its next points to entry k + 1 of this device's own list;
        // the last next is null. The host nodes stay alive in lists because the copies read them
        // asynchronously until synchronize_all.
        for (auto& device : m_states) {
            std::vector<QCuda::device_data_ptr>& nodes = lists.emplace_back();
            for (size_t k = 0; k < m_states.size(); ++k) {
                QCuda::device_data_ptr* next =
                    k + 1 < m_states.size() ? device->chunk_list.data() + k + 1 : nullptr;
                nodes.push_back({m_states[k]->size, m_states[k]->offset, m_states[k]->chunk.data(), next});
            }
            check(m_runtime, m_runtime.set_device(device->id));
            check(m_runtime,
                  m_runtime.copy_async(device->chunk_list.data(), nodes.data(), device->chunk_list.bytes(),
                                       QCuda::CopyKind::HostToDevice, device->stream));
        }
        // Waits for the zero fills and list copies before surplus devices are given back.
        synchronize_all();
        // Loops over a copy because m_held is erased inside the loop.
        for (int id : std::vector<int>(m_held)) {
            const bool used = std::any_of(plan->begin(), plan->end(),
                                          [id](const QCuda::ChunkPlan& chunk) { return chunk.id == id; });
            if (!used) {
                lock.give_back(id);
                m_held.erase(std::find(m_held.begin(), m_held.end(), id));
            }
        }
    } catch (...) {
        // Only devices taken by this call go back; those held before stay held, and the error is
        // rethrown.
        device_data_unalloc();
        for (int id : taken) {
            lock.give_back(id);
            m_held.erase(std::find(m_held.begin(), m_held.end(), id));
        }
        throw;
    }
    // The lock is released before peer links are set up; a link failure frees the state but keeps
    // the devices held.
    lock.unlock();
    try {
        device_links();
    } catch (...) {
        release_state();
        throw;
    }
    return true;
}

void DeviceQPU::device_data_unalloc() noexcept {
    for (auto& device : m_states) {
        // Each device is selected before its stream and buffers are released, so they are released
        // on that device; failures are only reported.
        report(m_runtime, m_runtime.set_device(device->id), "device not selected");
        if (device->stream != nullptr) {
            report(m_runtime, m_runtime.stream_destroy(device->stream), "stream not destroyed");
        }
        device.reset();
    }
    m_states.clear();
    m_states.shrink_to_fit();
}

// Zeroes the existing chunks for a new shot without reallocating; callers synchronize afterwards.
void DeviceQPU::device_data_init() {
    for (auto& device : m_states) {
        check(m_runtime, m_runtime.set_device(device->id));
        check(m_runtime,
              m_runtime.fill_zero_async(device->chunk.data(), device->chunk.bytes(), device->stream));
    }
}

// Both directions between every pair of devices of the state. A link found enabled already is kept:
// the runtime reports it as an error that would otherwise surface at the next launch check.
void DeviceQPU::device_links() {
    // Each unordered pair is visited once and linked in both directions.
    for (size_t i = 0; i < m_states.size(); ++i) {
        for (size_t j = i + 1; j < m_states.size(); ++j) {
            const int a = m_states[i]->id;
            const int b = m_states[j]->id;
            int can = 0;
            check(m_runtime, m_runtime.can_access_peer(can, a, b));
            // The kernels of a split state reach every chunk from every device.
            if (can == 0) {
                throw std::runtime_error(gpuqvm_errors::devices_unreachable(a, b));
            }
            for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
                check(m_runtime, m_runtime.set_device(from));
                const int status = m_runtime.enable_peer_access(to);
                if (m_runtime.is_peer_access_already_enabled(status)) {
                    // Reading the last error consumes the already-enabled report so a later check
                    // does not see it.
                    m_runtime.last_error();
                } else {
                    check(m_runtime, status);
                }
                // Recorded even when found already enabled, so device_unlink also disables it.
                m_links.emplace_back(from, to);
            }
        }
    }
}

void DeviceQPU::device_unlink() noexcept {
    for (const auto& [from, to] : m_links) {
        report(m_runtime, m_runtime.set_device(from), "device not selected");
        report(m_runtime, m_runtime.disable_peer_access(to), "peer link not dropped");
    }
    m_links.clear();
}

void DeviceQPU::release_state() noexcept {
    // Links go before the memory and streams they connect.
    device_unlink();
    device_data_unalloc();
}

void DeviceQPU::synchronize_all() {
    for (auto& device : m_states) {
        check(m_runtime, m_runtime.set_device(device->id));
        check(m_runtime, m_runtime.stream_synchronize(device->stream));
    }
}

void DeviceQPU::require_state() const {
    if (m_states.empty()) {
        throw std::runtime_error(gpuqvm_errors::no_state);
    }
}

void DeviceQPU::init_state(size_t n, const std::vector<std::complex<double>>& amplitudes) {
    size_t qubits = n;
    if (!amplitudes.empty()) {
        // The count must be a power of two of at least 2, which sets the qubit count: 8 amplitudes
        // give 3 qubits and n is ignored.
        if (amplitudes.size() < 2 || !std::has_single_bit(amplitudes.size())) {
            throw std::runtime_error(gpuqvm_errors::amplitude_count);
        }
        qubits = static_cast<size_t>(std::countr_zero(amplitudes.size()));
    }
    // Reached only with no amplitudes and n = 0.
    if (qubits == 0) {
        throw std::runtime_error(gpuqvm_errors::no_qubits);
    }
    if (qubits == m_qubit_count && !m_states.empty()) {
        device_data_init();
    } else {
        release_state();
        m_qubit_count = qubits;
        // Counts stay at zero until allocation succeeds; 60 or more qubits are refused before the
        // shift, since 2^60 amplitudes of 16 bytes already overflow a 64-bit byte count.
        m_amplitude_count = 0;
        if (qubits >= 60 || !device_data_alloc(size_t{1} << qubits)) {
            throw std::runtime_error(gpuqvm_errors::memory_out_of_range);
        }
        m_amplitude_count = size_t{1} << qubits;
    }
    // Static, so the source outlives the asynchronous copy; only the chunk at offset 0 gets the
    // single 1, the others are already zero.
    static constexpr QCuda::Complex one{1.0, 0.0};
    for (auto& device : m_states) {
        check(m_runtime, m_runtime.set_device(device->id));
        if (!amplitudes.empty()) {
            // Each device copies its own slice, amplitudes[offset, offset + size).
            check(m_runtime,
                  m_runtime.copy_async(device->chunk.data(), amplitudes.data() + device->offset,
                                       device->chunk.bytes(), QCuda::CopyKind::HostToDevice, device->stream));
        } else if (device->offset == 0) {
            check(m_runtime, m_runtime.copy_async(device->chunk.data(), &one, sizeof(one),
                                                  QCuda::CopyKind::HostToDevice, device->stream));
        }
    }
    // The caller's amplitudes must stay valid until the copies end, hence the wait before
    // returning.
    synchronize_all();
}

void DeviceQPU::get_qstate(std::vector<std::complex<double>>& out) {
    require_state();
    out.resize(m_amplitude_count);
    for (auto& device : m_states) {
        check(m_runtime, m_runtime.set_device(device->id));
        check(m_runtime,
              m_runtime.copy_async(out.data() + device->offset, device->chunk.data(), device->chunk.bytes(),
                                   QCuda::CopyKind::DeviceToHost, device->stream));
    }
    // out is complete only after every stream has finished its copy.
    synchronize_all();
}

// A debugging aid: the array argument is not read, the machine's own chunks are printed.
void DeviceQPU::device_debug(const std::string& label, const QCuda::DeviceArray<QCuda::Complex>& /*array*/) {
    // With no state only the label is printed; get_qstate has already waited on the devices.
    std::vector<std::complex<double>> amplitudes;
    if (!m_states.empty()) {
        get_qstate(amplitudes);
    }
    std::cout << label << '\n';
    for (const std::complex<double>& amplitude : amplitudes) {
        std::cout << amplitude << '\n';
    }
    std::cout.flush();
}

}  // namespace Vantor3
