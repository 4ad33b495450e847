/*
 * Runs the shared BackendConformance typed suite on the GPU machine over emulated devices, once
 * each with one, two and three devices. EmulatedRoom makes a room list into a
 * default-constructible type for the adapter, and each list sums to 4096, e.g. 1000 + 3096 or 1500
 * + 1301 + 1295.
 */
#include "Core/QuantumMachine/GPUQVM.h"
#include "Core/QuantumMachine/GPUQVM/EmulatedGpuSupport.h"
#include "Support/BackendConformance.h"
#include "Support/MachineAdapter.h"

namespace {

// Emulated devices whose room splits the 2^12 amplitudes of the suite's states into the given chunks.
template <std::size_t... Room>
struct EmulatedRoom : gpu_test::EmulatedGpu {
    EmulatedRoom() : EmulatedGpu({Room...}) {}
};

template <std::size_t... Room>
using EmulatedGpuAdapter = test_support::MachineAdapter<Vantor3::GPUQVM, double, EmulatedRoom<Room...>>;

using EmulatedGpuOneDevice = EmulatedGpuAdapter<4096>;
using EmulatedGpuTwoDevices = EmulatedGpuAdapter<1000, 3096>;
using EmulatedGpuThreeDevices = EmulatedGpuAdapter<1500, 1301, 1295>;

}  // namespace

namespace test_support {

INSTANTIATE_TYPED_TEST_SUITE_P(EmulatedGpuOneDevice, BackendConformance, EmulatedGpuOneDevice);
INSTANTIATE_TYPED_TEST_SUITE_P(EmulatedGpuTwoDevices, BackendConformance, EmulatedGpuTwoDevices);
INSTANTIATE_TYPED_TEST_SUITE_P(EmulatedGpuThreeDevices, BackendConformance, EmulatedGpuThreeDevices);

}  // namespace test_support
