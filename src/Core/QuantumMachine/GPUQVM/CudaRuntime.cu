// The device runtime over the CUDA runtime; built by nvcc only.

#include <cuda_runtime.h>

#include "Core/QuantumMachine/GPUQVM/CudaRuntime.h"

namespace QCuda {

namespace {

cudaStream_t as_cuda(Stream stream) { return static_cast<cudaStream_t>(stream); }

class CudaRuntime final : public DeviceRuntime {
  public:
    int device_count(int& count) override { return cudaGetDeviceCount(&count); }
    int set_device(int id) override { return cudaSetDevice(id); }
    int memory_info(std::size_t& free, std::size_t& total) override { return cudaMemGetInfo(&free, &total); }
    int stream_create(Stream& stream) override {
        cudaStream_t created = nullptr;
        const cudaError_t status = cudaStreamCreateWithFlags(&created, cudaStreamNonBlocking);
        stream = created;
        return status;
    }
    int stream_destroy(Stream stream) override { return cudaStreamDestroy(as_cuda(stream)); }
    int stream_synchronize(Stream stream) override { return cudaStreamSynchronize(as_cuda(stream)); }
    int allocate(void*& pointer, std::size_t bytes) override { return cudaMalloc(&pointer, bytes); }
    int release(void* pointer) override { return cudaFree(pointer); }
    int copy_async(void* destination, const void* source, std::size_t bytes, CopyKind kind, Stream stream) override {
        return cudaMemcpyAsync(destination, source, bytes,
                               kind == CopyKind::HostToDevice ? cudaMemcpyHostToDevice : cudaMemcpyDeviceToHost,
                               as_cuda(stream));
    }
    int fill_zero_async(void* pointer, std::size_t bytes, Stream stream) override {
        return cudaMemsetAsync(pointer, 0, bytes, as_cuda(stream));
    }
    int can_access_peer(int& can, int device, int peer) override { return cudaDeviceCanAccessPeer(&can, device, peer); }
    int enable_peer_access(int peer) override { return cudaDeviceEnablePeerAccess(peer, 0); }
    int disable_peer_access(int peer) override { return cudaDeviceDisablePeerAccess(peer); }
    int last_error() override { return cudaGetLastError(); }
    std::string error_text(int status) const override { return cudaGetErrorString(static_cast<cudaError_t>(status)); }
    bool is_peer_access_already_enabled(int status) const override {
        return status == cudaErrorPeerAccessAlreadyEnabled;
    }
    void launch(const KernelCall& call, LaunchShape shape, WorkShare share, Stream stream) override {
        call.on_device(call.functor, shape, share, stream);
    }
    int run_pass(const PassCall& call, std::size_t n, Stream stream, double& sum) override {
        return call.on_device(call.functor, n, stream, sum);
    }
};

}  // namespace

DeviceRuntime& cuda_runtime() {
    static CudaRuntime runtime;
    return runtime;
}

}  // namespace QCuda
