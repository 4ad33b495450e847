#pragma once

// The launches of the gate functors and of the two measurement passes, as calls the device runtime
// makes: each carries the host form of its kernel and, in builds made with nvcc, the device form.

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "Core/QuantumMachine/GPUQVM/DeviceRuntime.h"
#include "Core/QuantumMachine/GPUQVM/GateFunctors.h"

namespace QCuda {

// The kernel on the host: every thread of the shape in turn.
template <class F, bool ChunkList>
void host_gate_kernel(const void* functor, LaunchShape shape, WorkShare share) {
    F f;
    std::memcpy(static_cast<void*>(&f), functor, sizeof(F));
    for (std::size_t block = 0; block < shape.blocks; ++block) {
        for (std::size_t thread = 0; thread < shape.threads; ++thread) {
            run_work_item<F, ChunkList>(f, share.m, share.first, share.count, block * shape.threads + thread);
        }
    }
}

template <class F>
double host_pass(const void* functor, std::size_t n) {
    F f;
    std::memcpy(static_cast<void*>(&f), functor, sizeof(F));
    double sum = 0.0;
    for (std::size_t w = 0; w < n; ++w) {
        sum += f(w);
    }
    return sum;
}

#if defined(VANTOR3_WITH_CUDA)
// Defined with the kernels in GateKernels.cu, for every class of VANTOR3_GPU_GATE_FUNCTORS.
template <class F, bool ChunkList>
void device_gate_kernel(const void* functor, LaunchShape shape, WorkShare share, Stream stream);
template <class F>
int device_pass(const void* functor, std::size_t n, Stream stream, double& sum);
template <>
int device_pass<MeasureFun>(const void* functor, std::size_t n, Stream stream, double& sum);
template <>
int device_pass<NormlizeFun>(const void* functor, std::size_t n, Stream stream, double& sum);
#endif

template <class F, bool ChunkList>
KernelCall gate_kernel_call(const F& functor) {
    static_assert(std::is_trivially_copyable_v<F>, "kernels receive their functor as plain bytes");
#if defined(VANTOR3_WITH_CUDA)
    return {&functor, sizeof(F), &host_gate_kernel<F, ChunkList>, &device_gate_kernel<F, ChunkList>};
#else
    return {&functor, sizeof(F), &host_gate_kernel<F, ChunkList>, nullptr};
#endif
}

template <class F>
PassCall pass_call(const F& functor) {
    static_assert(std::is_trivially_copyable_v<F>, "passes receive their functor as plain bytes");
#if defined(VANTOR3_WITH_CUDA)
    return {&functor, sizeof(F), &host_pass<F>, &device_pass<F>};
#else
    return {&functor, sizeof(F), &host_pass<F>, nullptr};
#endif
}

}  // namespace QCuda
