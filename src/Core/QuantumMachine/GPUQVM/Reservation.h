#pragma once

// The reservation of the host's GPUs, shared by every process on the host through one System V
// segment (see ReservationSegment.h). A process attaches once, however many GPU machines it runs;
// each machine takes whole devices under the segment mutex and gives them back when it is done.
// A fatal or terminating signal gives back whatever the process holds before the process ends.

#include <sys/types.h>

#include <chrono>
#include <vector>

#include "Core/QuantumMachine/GPUQVM/ReservationSegment.h"

namespace QCuda {

struct ReservationSettings {
    key_t key = kDefaultReservationKey;
    // How long a process waits for the segment mutex, or for a free device, before it gives up.
    std::chrono::milliseconds wait_limit{30000};
};

class Reservation {
  public:
    // Takes effect at the next attachment; refused while the process is attached.
    static void configure(const ReservationSettings& settings);
    static ReservationSettings settings();

    // Attaches this process, creating the segment when there is none; a process that is attached
    // already only counts one more user. Throws std::runtime_error when the segment cannot be created,
    // attached or trusted.
    static void device_share();
    // One user leaves; the last one gives back every device the process still holds, detaches, removes
    // the segment when no other process is attached, and restores the signal dispositions. Never
    // throws: a failure is reported on standard error and the rest is still undone.
    static void uninit() noexcept;
    static bool attached();
    // The devices this process holds, in the order taken.
    static std::vector<int> held();

    // The segment mutex, held from the choice of devices to the end of an allocation.
    class Lock {
      public:
        Lock(Lock&& other) noexcept;
        Lock& operator=(Lock&&) = delete;
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        ~Lock();

        // Devices no process holds, ascending.
        std::vector<int> free_devices() const;
        // Moves a free device to this process.
        void take(int id);
        void give_back(int id);
        void unlock() noexcept;

      private:
        friend class Reservation;
        explicit Lock(device_used* segment) : m_segment(segment) {}
        device_used* m_segment;
    };

    // Locks the segment and makes sure its table describes the host's `device_count` devices (ids from
    // 32 on are never used). With `needs_free_device`, waits with growing pauses until some device is
    // free. Throws "can't find gpu." for a device count below 1, and a std::runtime_error when the wait
    // limit passes; either way the mutex is not held afterwards.
    static Lock acquire_for_allocation(int device_count, bool needs_free_device);
    // Gives back the listed devices of this process under the segment mutex.
    static void give_back(const std::vector<int>& ids);

    // For the signal handler only: returns what the process holds and detaches, with async-signal-safe
    // calls alone and a bounded wait for the mutex.
    static void release_from_signal() noexcept;
};

}  // namespace QCuda
