#pragma once

// GPU machines on emulated devices, with a reservation key of the test's own.

#include <complex>
#include <cstddef>
#include <vector>

#include "Core/QuantumMachine/GPUQVM/DeviceQPU.h"
#include "Core/QuantumMachine/GPUQVM/EmulatedRuntime.h"
#include "Core/QuantumMachine/GPUQVM/ReservationTestSupport.h"

namespace gpu_test {

// Devices whose free memory beyond the machine's reserve holds exactly the given numbers of amplitudes.
inline std::vector<QCuda::EmulatedDevice> devices_with_room(const std::vector<std::size_t>& amplitudes) {
    std::vector<QCuda::EmulatedDevice> devices;
    for (std::size_t room : amplitudes) {
        const std::size_t free = Vantor3::DeviceQPU::kReserveBytes + 16 * room;
        devices.push_back({2 * free, free});
    }
    return devices;
}

// Emulated devices made current for the lifetime of the object. Machines made meanwhile reserve them
// under a key of this test's own, whose segment is gone again at the end.
class EmulatedGpu {
  public:
    explicit EmulatedGpu(const std::vector<std::size_t>& room) : runtime(devices_with_room(room)), m_scope(runtime) {}

    QCuda::EmulatedRuntime runtime;

  private:
    reservation_test::ScopedReservationKey m_key;
    QCuda::ScopedRuntime m_scope;
};

}  // namespace gpu_test
