#pragma once

// k devices in host memory behind the device runtime: memory with its limits, streams whose work runs
// when they are synchronised, copies, peer links and the last-error rule of the platform, plus errors
// injected by call number. The GPU machine runs on it unchanged, kernels included, so that everything
// but the launch on a device can be tested on any host.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Core/QuantumMachine/GPUQVM/DeviceRuntime.h"

namespace QCuda {

struct EmulatedDevice {
    std::size_t total_bytes;
    std::size_t free_bytes;
};

class EmulatedRuntime final : public DeviceRuntime {
  public:
    enum Status : int {
        Success = 0,
        InvalidValue = 1,
        OutOfMemory = 2,
        InvalidDevice = 3,
        InvalidStream = 4,
        PeerAccessAlreadyEnabled = 5,
        PeerAccessNotEnabled = 6,
        PeerAccessUnsupported = 7,
        LaunchFailure = 8,
        NoDriver = 9,
    };

    explicit EmulatedRuntime(std::vector<EmulatedDevice> devices);
    ~EmulatedRuntime() override;

    // Runtime calls are numbered from 1 in the order made; call `number` answers `status` instead of
    // doing anything.
    void fail_call(std::size_t number, int status);
    std::size_t calls() const { return m_calls; }
    void set_peer_capable(bool capable) { m_peer_capable = capable; }

    std::size_t live_allocations() const { return m_allocations.size(); }
    std::size_t live_streams() const { return m_streams.size(); }
    // Directed links enabled, as (device, peer).
    const std::set<std::pair<int, int>>& peer_links() const { return m_peer_links; }
    std::size_t launches() const { return m_launches; }

    int device_count(int& count) override;
    int set_device(int id) override;
    int memory_info(std::size_t& free, std::size_t& total) override;
    int stream_create(Stream& stream) override;
    int stream_destroy(Stream stream) override;
    int stream_synchronize(Stream stream) override;
    int allocate(void*& pointer, std::size_t bytes) override;
    int release(void* pointer) override;
    int copy_async(void* destination, const void* source, std::size_t bytes, CopyKind kind,
                   Stream stream) override;
    int fill_zero_async(void* pointer, std::size_t bytes, Stream stream) override;
    int can_access_peer(int& can, int device, int peer) override;
    int enable_peer_access(int peer) override;
    int disable_peer_access(int peer) override;
    int last_error() override;
    std::string error_text(int status) const override;
    bool is_peer_access_already_enabled(int status) const override;
    void launch(const KernelCall& call, LaunchShape shape, WorkShare share, Stream stream) override;
    int run_pass(const PassCall& call, std::size_t n, Stream stream, double& sum) override;

  private:
    struct Allocation {
        int device;
        std::size_t bytes;
        std::unique_ptr<std::byte[]> storage;
    };
    struct StreamQueue {
        int device;
        std::vector<std::function<void()>> work;
    };

    // Counts the call and answers an injected failure; every failure is also the last error.
    int begin_call();
    int finish(int status);
    StreamQueue* find_stream(Stream stream);
    // True when [pointer, pointer + bytes) lies in one live allocation.
    bool is_device_range(const void* pointer, std::size_t bytes) const;

    std::vector<EmulatedDevice> m_devices;
    int m_current = 0;
    std::size_t m_calls = 0;
    std::map<std::size_t, int> m_failures;
    int m_last_error = Success;
    bool m_peer_capable = true;
    std::map<const void*, Allocation> m_allocations;
    std::map<Stream, std::unique_ptr<StreamQueue>> m_streams;
    std::set<std::pair<int, int>> m_peer_links;
    std::size_t m_launches = 0;
};

}  // namespace QCuda
