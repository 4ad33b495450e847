#pragma once

// The arithmetic of the device machine that needs no device: how a state is split over devices, how
// many blocks of how many threads a gate launches, and which work items each device takes.

#include <cstddef>
#include <optional>
#include <vector>

#include "Core/QuantumMachine/GPUQVM/DeviceRuntime.h"

namespace QCuda {

// Free and total bytes of one device, as the runtime reports them.
struct device_status {
    int id;
    std::size_t free;
    std::size_t total;
};

// One device's part of a state: `size` amplitudes from index `offset`.
struct ChunkPlan {
    int id;
    std::size_t size;
    std::size_t offset;
};

inline constexpr std::size_t kAmplitudeBytes = 16;

// Fills the devices in the order given, each up to its free memory less `reserve` bytes, in whole
// amplitudes; none when the amplitudes do not fit. Devices with room for no amplitude are skipped.
std::optional<std::vector<ChunkPlan>> plan_allocation(const std::vector<device_status>& statuses,
                                                      std::size_t amplitudes, std::size_t reserve);

// 1024 threads per block above 1024 work items, otherwise ceil(m / 32) threads; enough blocks for m.
LaunchShape launch_shape(std::size_t m);

// The work items of a gate with 2^k amplitudes per item that the device holding the chunk
// [offset, offset + size) takes: the shares of consecutive chunks follow each other without gap or
// overlap and together cover the m = 2^(N - k) items.
WorkShare work_share(std::size_t offset, std::size_t size, std::size_t k, std::size_t m);

}  // namespace QCuda
