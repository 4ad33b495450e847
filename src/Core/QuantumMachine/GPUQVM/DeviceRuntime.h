#pragma once

// The device runtime the GPU machine is written against: the calls it makes of the platform, each
// returning a status (0 for success) whose text the runtime gives. Two runtimes answer them: the CUDA
// runtime, in builds made with nvcc, and EmulatedRuntime, which runs k devices in host memory.

#include <cstddef>
#include <string>

namespace QCuda {

using Stream = void*;

enum class CopyKind { HostToDevice, DeviceToHost };

// Blocks of threads of one kernel launch.
struct LaunchShape {
    std::size_t blocks;
    std::size_t threads;
};

// The work items a launch covers: items first .. first + count - 1 of the m of a gate.
struct WorkShare {
    std::size_t m;
    std::size_t first;
    std::size_t count;
};

// One kernel over a work share. The functor is a plain value of `functor_size` bytes that the launch
// copies; `on_host` runs the kernel body for every thread of the shape, `on_device` launches it.
struct KernelCall {
    const void* functor;
    std::size_t functor_size;
    void (*on_host)(const void* functor, LaunchShape shape, WorkShare share);
    void (*on_device)(const void* functor, LaunchShape shape, WorkShare share, Stream stream);
};

// A pass over n work items: the sum of the functor's values, or only its effects.
struct PassCall {
    const void* functor;
    std::size_t functor_size;
    double (*on_host)(const void* functor, std::size_t n);
    int (*on_device)(const void* functor, std::size_t n, Stream stream, double& sum);
};

class DeviceRuntime {
  public:
    virtual ~DeviceRuntime() = default;

    virtual int device_count(int& count) = 0;
    // Later allocations, streams, copies and launches go to this device.
    virtual int set_device(int id) = 0;
    // Free and total bytes of the current device.
    virtual int memory_info(std::size_t& free, std::size_t& total) = 0;
    // A stream of the current device that does not wait for other work.
    virtual int stream_create(Stream& stream) = 0;
    virtual int stream_destroy(Stream stream) = 0;
    // Returns when all work queued on the stream is finished.
    virtual int stream_synchronize(Stream stream) = 0;
    virtual int allocate(void*& pointer, std::size_t bytes) = 0;
    virtual int release(void* pointer) = 0;
    // Queued on the stream; a host source is read before the call returns, a host destination is
    // written when the stream reaches the copy.
    virtual int copy_async(void* destination, const void* source, std::size_t bytes, CopyKind kind,
                           Stream stream) = 0;
    virtual int fill_zero_async(void* pointer, std::size_t bytes, Stream stream) = 0;
    virtual int can_access_peer(int& can, int device, int peer) = 0;
    // From the current device to `peer`.
    virtual int enable_peer_access(int peer) = 0;
    virtual int disable_peer_access(int peer) = 0;
    // The error of the last call that failed, which the call clears.
    virtual int last_error() = 0;
    virtual std::string error_text(int status) const = 0;
    virtual bool is_peer_access_already_enabled(int status) const = 0;

    // Queues a kernel; a launch that fails leaves its error for last_error().
    virtual void launch(const KernelCall& call, LaunchShape shape, WorkShare share, Stream stream) = 0;
    // Runs a pass on the stream and returns when it has finished.
    virtual int run_pass(const PassCall& call, std::size_t n, Stream stream, double& sum) = 0;
};

// The runtime new GPU machines use: the CUDA runtime when the library was built with nvcc, otherwise
// one that finds no device.
DeviceRuntime& current_runtime();

// Makes `runtime` the current one for the lifetime of this object (tests run machines on emulated
// devices this way).
class ScopedRuntime {
  public:
    explicit ScopedRuntime(DeviceRuntime& runtime);
    ~ScopedRuntime();
    ScopedRuntime(const ScopedRuntime&) = delete;
    ScopedRuntime& operator=(const ScopedRuntime&) = delete;

  private:
    DeviceRuntime* m_previous;
};

// Throws std::runtime_error with the runtime's text unless `status` is 0.
void check(const DeviceRuntime& runtime, int status);

}  // namespace QCuda
