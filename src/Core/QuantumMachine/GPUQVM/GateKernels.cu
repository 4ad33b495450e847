// The device forms of the gate kernels and of the two measurement passes; built by nvcc only.

#include <cuda_runtime.h>
#include <thrust/execution_policy.h>
#include <thrust/for_each.h>
#include <thrust/functional.h>
#include <thrust/iterator/counting_iterator.h>
#include <thrust/system/cuda/execution_policy.h>
#include <thrust/system_error.h>
#include <thrust/transform_reduce.h>

#include <new>

#include "Core/QuantumMachine/GPUQVM/GateKernels.h"

namespace QCuda {

namespace {

// One thread per work item of the device's share; the functor arrives by value.
template <class F>
__global__ void exec_gate_kernel(F functor, std::size_t m, std::size_t first, std::size_t count) {
    const std::size_t t = static_cast<std::size_t>(blockIdx.x) * blockDim.x + threadIdx.x;
    run_work_item<F, false>(functor, m, first, count, t);
}

template <class F>
__global__ void exec_gate_kernel_multi(F functor, std::size_t m, std::size_t first, std::size_t count) {
    const std::size_t t = static_cast<std::size_t>(blockIdx.x) * blockDim.x + threadIdx.x;
    run_work_item<F, true>(functor, m, first, count, t);
}

cudaStream_t as_cuda(Stream stream) { return static_cast<cudaStream_t>(stream); }

// Failures of the device library come as exceptions; the runtime reports them as statuses.
template <class Pass>
int guarded(Pass&& pass) {
    try {
        pass();
    } catch (const thrust::system_error& error) {
        return error.code().value();
    } catch (const std::bad_alloc&) {
        return static_cast<int>(cudaErrorMemoryAllocation);
    }
    return static_cast<int>(cudaGetLastError());
}

}  // namespace

template <class F, bool ChunkList>
void device_gate_kernel(const void* functor, LaunchShape shape, WorkShare share, Stream stream) {
    const F& f = *static_cast<const F*>(functor);
    const dim3 blocks(static_cast<unsigned>(shape.blocks));
    const dim3 threads(static_cast<unsigned>(shape.threads));
    if constexpr (ChunkList) {
        exec_gate_kernel_multi<F><<<blocks, threads, 0, as_cuda(stream)>>>(f, share.m, share.first, share.count);
    } else {
        exec_gate_kernel<F><<<blocks, threads, 0, as_cuda(stream)>>>(f, share.m, share.first, share.count);
    }
}

#define VANTOR3_INSTANTIATE_GATE_KERNELS(F)                                                                 \
    template void device_gate_kernel<F, false>(const void*, LaunchShape, WorkShare, Stream);                 \
    template void device_gate_kernel<F, true>(const void*, LaunchShape, WorkShare, Stream);
VANTOR3_GPU_GATE_FUNCTORS(VANTOR3_INSTANTIATE_GATE_KERNELS)
#undef VANTOR3_INSTANTIATE_GATE_KERNELS

template <>
int device_pass<MeasureFun>(const void* functor, std::size_t n, Stream stream, double& sum) {
    const MeasureFun f = *static_cast<const MeasureFun*>(functor);
    const int status = guarded([&] {
        sum = thrust::transform_reduce(thrust::cuda::par.on(as_cuda(stream)), thrust::counting_iterator<std::size_t>(0),
                                       thrust::counting_iterator<std::size_t>(n), f, 0.0, thrust::plus<double>());
    });
    return status != 0 ? status : static_cast<int>(cudaStreamSynchronize(as_cuda(stream)));
}

template <>
int device_pass<NormlizeFun>(const void* functor, std::size_t n, Stream stream, double& sum) {
    const NormlizeFun f = *static_cast<const NormlizeFun*>(functor);
    sum = 0.0;
    const int status = guarded([&] {
        thrust::for_each(thrust::cuda::par.on(as_cuda(stream)), thrust::counting_iterator<std::size_t>(0),
                         thrust::counting_iterator<std::size_t>(n), f);
    });
    return status != 0 ? status : static_cast<int>(cudaStreamSynchronize(as_cuda(stream)));
}

}  // namespace QCuda
