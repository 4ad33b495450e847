/*
 * Splits a state over devices by free memory, sizes a kernel launch, and maps a device's chunk to
 * its range of work items.
 */
#include "Core/QuantumMachine/GPUQVM/DevicePlanning.h"

#include <algorithm>
#include <cmath>

namespace QCuda {

std::optional<std::vector<ChunkPlan>> plan_allocation(const std::vector<device_status>& statuses,
                                                      std::size_t amplitudes, std::size_t reserve) {
    std::vector<ChunkPlan> plan;
    std::size_t remaining = amplitudes;
    std::size_t offset = 0;
    for (const device_status& status : statuses) {
        if (remaining == 0) {
            break;
        }
        // Whole 16-byte amplitudes after the reserve: free = reserve + 160 bytes gives room 10.
        const std::size_t room = status.free > reserve ? (status.free - reserve) / kAmplitudeBytes : 0;
        if (room == 0) {
            continue;
        }
        const std::size_t size = std::min(room, remaining);
        plan.push_back({status.id, size, offset});
        offset += size;
        remaining -= size;
    }
    // An empty state also yields no plan.
    if (remaining != 0 || amplitudes == 0) {
        return std::nullopt;
    }
    return plan;
}

LaunchShape launch_shape(std::size_t m) {
    // Example: m = 100 gives ceil(3.125) = 4 threads and 25 blocks; m = 0 gives one thread and no
    // block.
    const std::size_t threads =
        m > 1024 ? 1024 : std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(static_cast<float>(m * 0.03125))));
    return {(m + threads - 1) / threads, threads};
}

WorkShare work_share(std::size_t offset, std::size_t size, std::size_t k, std::size_t m) {
    // Item i covers amplitudes [i * 2^k, (i + 1) * 2^k): with k = 3, offset 8 and size 16 give
    // items 1 and 2, and a chunk inside one item gets none.
    const std::size_t first = std::min(offset >> k, m);
    const std::size_t end = std::min((offset + size) >> k, m);
    return {m, first, end - first};
}

}  // namespace QCuda
