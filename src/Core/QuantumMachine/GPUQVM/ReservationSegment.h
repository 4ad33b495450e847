#pragma once

// The bytes of the segment that every process using the GPU machine shares. The layout is a format
// between processes, so it is fixed to the byte.

#include <pthread.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace QCuda {

inline constexpr int kMaxDevices = 32;

struct device_used {
    // Devices that no process holds: always the number of free entries of device_table.
    std::int32_t free_count;
    // 1 once device_table describes the host's devices.
    std::uint8_t table_ready;
    // 1 once the creator has set up the mutex; nobody touches the mutex before.
    std::uint8_t mutex_ready;
    std::uint8_t reserved[2];
    // Attachments not yet undone; changed atomically. Removal is decided by the kernel's attach count.
    std::int64_t attach_count;
    // Process-shared and robust, so that a holder's death does not leave it locked for ever.
    pthread_mutex_t mutex;
    // Entry i is i while device i is free, -1 while some process holds it or the host has no device i.
    std::int32_t device_table[kMaxDevices];
};

static_assert(sizeof(pthread_mutex_t) == 40);
static_assert(sizeof(device_used) == 184);
static_assert(offsetof(device_used, free_count) == 0);
static_assert(offsetof(device_used, table_ready) == 4);
static_assert(offsetof(device_used, mutex_ready) == 5);
static_assert(offsetof(device_used, attach_count) == 8);
static_assert(offsetof(device_used, mutex) == 16);
static_assert(offsetof(device_used, device_table) == 56);

// h <- (h * 33 + byte) mod 65536 over the bytes of the name, from h = 0.
constexpr key_t reservation_key(std::string_view name) {
    std::uint32_t h = 0;
    for (char c : name) {
        h = (h * 33U + static_cast<unsigned char>(c)) % 65536U;
    }
    return static_cast<key_t>(h);
}

inline constexpr key_t kDefaultReservationKey = reservation_key("GPU_USED");
static_assert(kDefaultReservationKey == 41596);

// The number of entries of the table that mark a free device.
int free_entries(const device_used& segment);

}  // namespace QCuda
