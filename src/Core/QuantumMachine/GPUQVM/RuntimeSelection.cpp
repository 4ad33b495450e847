/*
 * Picks the DeviceRuntime that device calls go through: a process-wide override when one is set,
 * otherwise the platform runtime. The platform runtime is the CUDA runtime in a CUDA build and a
 * stub that fails every call in any other build. ScopedRuntime sets an override for its own
 * lifetime and puts back the one it replaced, so scopes that end in reverse order of their start
 * unwind correctly. check turns a nonzero status into a std::runtime_error carrying the runtime's
 * text for it.
 */
#include <atomic>
#include <stdexcept>
#include <string>

#include "Core/QuantumMachine/GPUQVM/DeviceRuntime.h"

#if defined(VANTOR3_WITH_CUDA)
#include "Core/QuantumMachine/GPUQVM/CudaRuntime.h"
#endif

namespace QCuda {

namespace {

#if !defined(VANTOR3_WITH_CUDA)
// A build without nvcc has no way to reach a device: every call answers one error.
class MissingRuntime final : public DeviceRuntime {
  public:
    // Any nonzero status makes check() throw, and error_text ignores the code, so every failure
    // reads the same.
    static constexpr int kNoRuntime = 1;

    int device_count(int&) override { return kNoRuntime; }
    int set_device(int) override { return kNoRuntime; }
    int memory_info(std::size_t&, std::size_t&) override { return kNoRuntime; }
    int stream_create(Stream&) override { return kNoRuntime; }
    int stream_destroy(Stream) override { return kNoRuntime; }
    int stream_synchronize(Stream) override { return kNoRuntime; }
    int allocate(void*&, std::size_t) override { return kNoRuntime; }
    int release(void*) override { return kNoRuntime; }
    int copy_async(void*, const void*, std::size_t, CopyKind, Stream) override { return kNoRuntime; }
    int fill_zero_async(void*, std::size_t, Stream) override { return kNoRuntime; }
    int can_access_peer(int&, int, int) override { return kNoRuntime; }
    int enable_peer_access(int) override { return kNoRuntime; }
    int disable_peer_access(int) override { return kNoRuntime; }
    int last_error() override { return kNoRuntime; }
    std::string error_text(int) const override {
        return "no GPU runtime: this build of the library was made without the CUDA compiler";
    }
    bool is_peer_access_already_enabled(int) const override { return false; }
    // launch returns no status, so here it does nothing; run_pass below leaves its double output
    // untouched.
    void launch(const KernelCall&, LaunchShape, WorkShare, Stream) override {}
    int run_pass(const PassCall&, std::size_t, Stream, double&) override { return kNoRuntime; }
};
#endif

DeviceRuntime& platform_runtime() {
#if defined(VANTOR3_WITH_CUDA)
    return cuda_runtime();
#else
    static MissingRuntime runtime;
    return runtime;
#endif
}

// Null means no override. The pointee is not owned here and must outlive every reference that
// current_runtime hands out for it.
std::atomic<DeviceRuntime*> g_override{nullptr};

}  // namespace

DeviceRuntime& current_runtime() {
    DeviceRuntime* chosen = g_override.load();
    return chosen != nullptr ? *chosen : platform_runtime();
}

// exchange installs the new runtime and returns the one it displaces in one atomic step; the
// destructor stores that one back.
ScopedRuntime::ScopedRuntime(DeviceRuntime& runtime) : m_previous(g_override.exchange(&runtime)) {}

ScopedRuntime::~ScopedRuntime() { g_override.store(m_previous); }

void check(const DeviceRuntime& runtime, int status) {
    if (status != 0) {
        throw std::runtime_error(runtime.error_text(status));
    }
}

}  // namespace QCuda
