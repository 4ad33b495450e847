/*
 * Instantiates the shared BackendConformance typed suite for CPUQVM in double and float precision,
 * each on one thread and on test_support::many_threads. MachineAdapter receives the thread setting
 * as a default-constructible guard type.
 */
#include "Core/QuantumMachine/CPUQVM.h"
#include "Support/BackendConformance.h"
#include "Support/MachineAdapter.h"
#include "Support/ThreadCountGuard.h"

namespace {

// Binds a compile-time thread count into ThreadCountGuard so the count can be passed as a type
// parameter.
template <int Threads>
struct ThreadCount : test_support::ThreadCountGuard {
    ThreadCount() : ThreadCountGuard(Threads) {}
};

template <typename T, int Threads>
using CpuStateAdapter = test_support::MachineAdapter<Vantor3::CPUQVM<T>, T, ThreadCount<Threads>>;

using CpuDoubleOneThread = CpuStateAdapter<double, 1>;
using CpuDoubleManyThreads = CpuStateAdapter<double, test_support::many_threads>;
using CpuFloatOneThread = CpuStateAdapter<float, 1>;
using CpuFloatManyThreads = CpuStateAdapter<float, test_support::many_threads>;

}  // namespace

namespace test_support {

INSTANTIATE_TYPED_TEST_SUITE_P(CpuDoubleOneThread, BackendConformance, CpuDoubleOneThread);
INSTANTIATE_TYPED_TEST_SUITE_P(CpuDoubleManyThreads, BackendConformance, CpuDoubleManyThreads);
INSTANTIATE_TYPED_TEST_SUITE_P(CpuFloatOneThread, BackendConformance, CpuFloatOneThread);
INSTANTIATE_TYPED_TEST_SUITE_P(CpuFloatManyThreads, BackendConformance, CpuFloatManyThreads);

}  // namespace test_support
