/*
 * Emulates devices in host memory behind DeviceRuntime. Every call first passes through
 * begin_call, which numbers it and may answer a failure injected for that number. Every failure
 * goes through finish, which records it as the last error. Allocations are host byte arrays keyed
 * by their address and charged to the current device's free bytes. Streams are queues of closures
 * that run only when a stream is synchronised or destroyed, or during run_pass. Copies and
 * launches validate streams and ranges when they are queued, and they snapshot host sources and
 * functors so the caller's buffers can be reused.
 */
#include "Core/QuantumMachine/GPUQVM/EmulatedRuntime.h"

#include <cstring>
#include <iterator>

namespace QCuda {

// Device ids are positions in this list.
EmulatedRuntime::EmulatedRuntime(std::vector<EmulatedDevice> devices) : m_devices(std::move(devices)) {}

EmulatedRuntime::~EmulatedRuntime() = default;

// Setting the same call number again replaces the earlier status.
void EmulatedRuntime::fail_call(std::size_t number, int status) { m_failures[number] = status; }

// The count rises even when the call then fails, so the first call made is number 1.
int EmulatedRuntime::begin_call() {
    ++m_calls;
    const auto failure = m_failures.find(m_calls);
    // An injected failure also becomes the last error, and a nonzero return tells each caller to
    // stop.
    return failure == m_failures.end() ? Success : finish(failure->second);
}

// A success leaves the last error as it was; only last_error clears it.
int EmulatedRuntime::finish(int status) {
    if (status != Success) {
        m_last_error = status;
    }
    return status;
}

// Unknown and destroyed streams give nullptr.
EmulatedRuntime::StreamQueue* EmulatedRuntime::find_stream(Stream stream) {
    const auto found = m_streams.find(stream);
    return found == m_streams.end() ? nullptr : found->second.get();
}

// The map is ordered by start address, so the allocation just before upper_bound is the only
// candidate; for example, with a start of 1000 and a size of 64, a range at 1010 of 54 bytes fits
// and one of 55 does not.
bool EmulatedRuntime::is_device_range(const void* pointer, std::size_t bytes) const {
    auto after = m_allocations.upper_bound(pointer);
    if (after == m_allocations.begin()) {
        return false;
    }
    const auto& [start, allocation] = *std::prev(after);
    const auto* begin = static_cast<const std::byte*>(start);
    const auto* first = static_cast<const std::byte*>(pointer);
    return first >= begin && first + bytes <= begin + allocation.bytes;
}

int EmulatedRuntime::device_count(int& count) {
    if (const int injected = begin_call()) {
        return injected;
    }
    count = static_cast<int>(m_devices.size());
    return Success;
}

int EmulatedRuntime::set_device(int id) {
    if (const int injected = begin_call()) {
        return injected;
    }
    if (id < 0 || static_cast<std::size_t>(id) >= m_devices.size()) {
        return finish(InvalidDevice);
    }
    m_current = id;
    return Success;
}

int EmulatedRuntime::memory_info(std::size_t& free, std::size_t& total) {
    if (const int injected = begin_call()) {
        return injected;
    }
    // m_current defaults to 0, so with no devices there is nothing to report.
    if (m_devices.empty()) {
        return finish(InvalidDevice);
    }
    const EmulatedDevice& device = m_devices[static_cast<std::size_t>(m_current)];
    free = device.free_bytes;
    total = device.total_bytes;
    return Success;
}

int EmulatedRuntime::stream_create(Stream& stream) {
    if (const int injected = begin_call()) {
        return injected;
    }
    // The queue belongs to the device that was current here, which launch and run_pass later
    // require; its address serves as the stream handle.
    auto queue = std::make_unique<StreamQueue>();
    queue->device = m_current;
    stream = queue.get();
    m_streams.emplace(stream, std::move(queue));
    return Success;
}

int EmulatedRuntime::stream_destroy(Stream stream) {
    if (const int injected = begin_call()) {
        return injected;
    }
    StreamQueue* queue = find_stream(stream);
    if (queue == nullptr) {
        return finish(InvalidStream);
    }
    // Work queued before the destruction still completes.
    for (auto& work : queue->work) {
        work();
    }
    m_streams.erase(stream);
    return Success;
}

int EmulatedRuntime::stream_synchronize(Stream stream) {
    if (const int injected = begin_call()) {
        return injected;
    }
    StreamQueue* queue = find_stream(stream);
    if (queue == nullptr) {
        return finish(InvalidStream);
    }
    // Swapping first empties the queue, so each queued step runs exactly once.
    std::vector<std::function<void()>> work;
    work.swap(queue->work);
    for (auto& step : work) {
        step();
    }
    return Success;
}

int EmulatedRuntime::allocate(void*& pointer, std::size_t bytes) {
    if (const int injected = begin_call()) {
        return injected;
    }
    EmulatedDevice& device = m_devices.at(static_cast<std::size_t>(m_current));
    // Zero bytes give InvalidValue and a request above the free bytes gives OutOfMemory; for
    // example, with 100 bytes free a request for 101 fails.
    if (bytes == 0 || bytes > device.free_bytes) {
        return finish(bytes == 0 ? InvalidValue : OutOfMemory);
    }
    // The bytes live in a unique_ptr, so the pointer handed out stays valid when the allocation
    // moves into the map.
    Allocation allocation{m_current, bytes, std::make_unique<std::byte[]>(bytes)};
    pointer = allocation.storage.get();
    device.free_bytes -= bytes;
    m_allocations.emplace(pointer, std::move(allocation));
    return Success;
}

int EmulatedRuntime::release(void* pointer) {
    if (const int injected = begin_call()) {
        return injected;
    }
    const auto found = m_allocations.find(pointer);
    if (found == m_allocations.end()) {
        return finish(InvalidValue);
    }
    // The bytes go back to the device that allocated them, whichever device is current.
    m_devices[static_cast<std::size_t>(found->second.device)].free_bytes += found->second.bytes;
    m_allocations.erase(found);
    return Success;
}

int EmulatedRuntime::copy_async(void* destination, const void* source, std::size_t bytes, CopyKind kind,
                                Stream stream) {
    if (const int injected = begin_call()) {
        return injected;
    }
    StreamQueue* queue = find_stream(stream);
    if (queue == nullptr) {
        return finish(InvalidStream);
    }
    const bool to_device = kind == CopyKind::HostToDevice;
    // Only the device side of the copy is range-checked; the host side may be any pointer.
    if (!is_device_range(to_device ? destination : source, bytes)) {
        return finish(InvalidValue);
    }
    if (to_device) {
        // A host source is taken at once, so the caller may reuse it when the call returns.
        std::vector<std::byte> staged(static_cast<const std::byte*>(source),
                                      static_cast<const std::byte*>(source) + bytes);
        queue->work.emplace_back([destination, staged = std::move(staged)] {
            std::memcpy(destination, staged.data(), staged.size());
        });
    } else {
        // A device source is read only when the stream reaches the copy, so it reflects all work
        // queued before it.
        queue->work.emplace_back([destination, source, bytes] { std::memcpy(destination, source, bytes); });
    }
    return Success;
}

int EmulatedRuntime::fill_zero_async(void* pointer, std::size_t bytes, Stream stream) {
    if (const int injected = begin_call()) {
        return injected;
    }
    StreamQueue* queue = find_stream(stream);
    if (queue == nullptr) {
        return finish(InvalidStream);
    }
    if (!is_device_range(pointer, bytes)) {
        return finish(InvalidValue);
    }
    queue->work.emplace_back([pointer, bytes] { std::memset(pointer, 0, bytes); });
    return Success;
}

int EmulatedRuntime::can_access_peer(int& can, int device, int peer) {
    if (const int injected = begin_call()) {
        return injected;
    }
    const int count = static_cast<int>(m_devices.size());
    if (device < 0 || peer < 0 || device >= count || peer >= count) {
        return finish(InvalidDevice);
    }
    // A device never reports peer access to itself.
    can = m_peer_capable && device != peer ? 1 : 0;
    return Success;
}

int EmulatedRuntime::enable_peer_access(int peer) {
    if (const int injected = begin_call()) {
        return injected;
    }
    if (peer < 0 || static_cast<std::size_t>(peer) >= m_devices.size() || peer == m_current) {
        return finish(InvalidDevice);
    }
    if (!m_peer_capable) {
        return finish(PeerAccessUnsupported);
    }
    // Links are directed pairs (current, peer), and enabling the same pair twice answers
    // PeerAccessAlreadyEnabled.
    if (!m_peer_links.emplace(m_current, peer).second) {
        return finish(PeerAccessAlreadyEnabled);
    }
    return Success;
}

int EmulatedRuntime::disable_peer_access(int peer) {
    if (const int injected = begin_call()) {
        return injected;
    }
    // Disabling a pair that was never enabled answers PeerAccessNotEnabled.
    if (m_peer_links.erase({m_current, peer}) == 0) {
        return finish(PeerAccessNotEnabled);
    }
    return Success;
}

int EmulatedRuntime::last_error() {
    // last_error counts as a call, but it ignores injected failures; it returns the recorded error
    // and resets it to Success.
    ++m_calls;
    return std::exchange(m_last_error, Success);
}

std::string EmulatedRuntime::error_text(int status) const {
    switch (status) {
        case Success:
            return "emulated device: no error";
        case InvalidValue:
            return "emulated device: invalid argument";
        case OutOfMemory:
            return "emulated device: out of memory";
        case InvalidDevice:
            return "emulated device: invalid device ordinal";
        case InvalidStream:
            return "emulated device: invalid stream";
        case PeerAccessAlreadyEnabled:
            return "emulated device: peer access is already enabled";
        case PeerAccessNotEnabled:
            return "emulated device: peer access has not been enabled";
        case PeerAccessUnsupported:
            return "emulated device: peer access is not supported between these devices";
        case LaunchFailure:
            return "emulated device: unspecified launch failure";
        case NoDriver:
            return "emulated device: no driver";
        default:
            return "emulated device: unknown error " + std::to_string(status);
    }
}

bool EmulatedRuntime::is_peer_access_already_enabled(int status) const {
    return status == PeerAccessAlreadyEnabled;
}

void EmulatedRuntime::launch(const KernelCall& call, LaunchShape shape, WorkShare share, Stream stream) {
    // launch returns nothing, so every failure here surfaces only through last_error.
    if (begin_call() != Success) {
        return;
    }
    StreamQueue* queue = find_stream(stream);
    // The stream must belong to the current device, as a launch on the platform requires.
    if (queue == nullptr || queue->device != m_current) {
        finish(InvalidStream);
        return;
    }
    // At most 1024 threads per block are accepted, and both dimensions must be nonzero.
    if (shape.blocks == 0 || shape.threads == 0 || shape.threads > 1024) {
        finish(InvalidValue);
        return;
    }
    // Only launches that pass the checks and are queued are counted.
    ++m_launches;
    // The functor's bytes are copied so that the caller's functor may go out of scope before the
    // stream runs.
    std::vector<std::byte> functor(static_cast<const std::byte*>(call.functor),
                                   static_cast<const std::byte*>(call.functor) + call.functor_size);
    queue->work.emplace_back([run = call.on_host, functor = std::move(functor), shape, share] {
        run(functor.data(), shape, share);
    });
}

int EmulatedRuntime::run_pass(const PassCall& call, std::size_t n, Stream stream, double& sum) {
    if (const int injected = begin_call()) {
        return injected;
    }
    StreamQueue* queue = find_stream(stream);
    if (queue == nullptr || queue->device != m_current) {
        return finish(InvalidStream);
    }
    std::vector<std::byte> functor(static_cast<const std::byte*>(call.functor),
                                   static_cast<const std::byte*>(call.functor) + call.functor_size);
    // sum is captured by reference and written when the stream runs, which happens before the
    // synchronise below returns.
    queue->work.emplace_back([run = call.on_host, functor = std::move(functor), n, &sum] {
        sum = run(functor.data(), n);
    });
    // The pass runs now with all work queued before it, and this synchronise is itself a numbered
    // call that can be failed.
    return stream_synchronize(stream);
}

}  // namespace QCuda
