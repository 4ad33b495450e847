/*
 * Shares GPU devices among processes through one System V shared memory segment found by the
 * configured key, which holds a device table, a robust process-shared mutex and an attach count. A
 * process attaches once, on the first device_share, and detaches on the matching last uninit;
 * configure must come before that. In between, acquire_for_allocation returns a Lock holding the
 * segment mutex, through which devices are listed, taken and given back. The ids this process
 * holds are mirrored in atomics, so release_from_signal can return them from a signal handler.
 */
#include "Core/QuantumMachine/GPUQVM/Reservation.h"

#include <errno.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "Core/QuantumMachine/GPUQVM/GPUQVMErrors.h"
#include "Core/QuantumMachine/GPUQVM/ReservationSignals.h"

namespace QCuda {

// An entry is free when it holds its own id and taken or unusable when it holds -1, so any
// nonnegative entry counts: the table {0, -1, 2, -1, ...} gives 2.
int free_entries(const device_used& segment) {
    return static_cast<int>(std::count_if(std::begin(segment.device_table), std::end(segment.device_table),
                                          [](std::int32_t entry) { return entry >= 0; }));
}

namespace {

using Clock = std::chrono::steady_clock;

// What the signal handler reads: atomics only, no container that could be moved while it looks.
struct ProcessState {
    // Null while this process is not attached; attached() and the signal path test it.
    std::atomic<device_used*> segment{nullptr};
    std::atomic<int> segment_id{-1};
    // This process holds the segment mutex.
    std::atomic<bool> locked{false};
    // Only held[0 .. held_count) are meaningful; a device can be listed at most once, since take
    // refuses an entry that is not its own id, so the list never passes kMaxDevices.
    std::atomic<int> held_count{0};
    std::array<std::atomic<int>, kMaxDevices> held{};
    // The process that attached: a child made by fork inherits the mapping and these fields, but not
    // the devices, which it must never give back.
    std::atomic<pid_t> owner{0};
};

// constinit makes these statically initialized, so a signal arriving at any point finds them
// valid.
constinit ProcessState g_state;
constinit std::mutex g_process_mutex;
// Machines of this process that are attached; guarded by g_process_mutex.
constinit int g_users = 0;
// Read and written under g_process_mutex by configure, settings and device_share.
ReservationSettings g_settings;

// Pauses from 1 microsecond, doubling up to 4 milliseconds.
class Backoff {
  public:
    // The pauses run 1, 2, 4, ... 2048 microseconds, then stay at 4000.
    void pause() {
        std::this_thread::sleep_for(m_pause);
        m_pause = std::min(m_pause * 2, std::chrono::microseconds(4000));
    }

  private:
    std::chrono::microseconds m_pause{1};
};

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

// A count of exactly 1 means the caller is the only process attached.
bool is_attached_alone(int segment_id) {
    struct shmid_ds status {};
    return shmctl(segment_id, IPC_STAT, &status) == 0 && status.shm_nattch == 1;
}

// Try-lock until held or until the deadline. A holder that died leaves the mutex to the next taker,
// who finds the protected fields as the holder left them.
bool lock_mutex(device_used& segment, Clock::time_point deadline, bool& owner_died) {
    owner_died = false;
    Backoff backoff;
    for (;;) {
        const int status = pthread_mutex_trylock(&segment.mutex);
        // Marking the mutex consistent is needed before unlocking it; otherwise the robust mutex
        // becomes unusable for every process.
        if (status == EOWNERDEAD) {
            pthread_mutex_consistent(&segment.mutex);
            owner_died = true;
        }
        if (status == 0 || status == EOWNERDEAD) {
            // Set before returning, so the signal path knows this process already owns the mutex
            // and does not try to take it again.
            g_state.locked.store(true);
            return true;
        }
        // Any failure other than contention is not worth waiting on, so it throws at once.
        if (status != EBUSY) {
            fail("shared memory error: the GPU reservation mutex cannot be used (" + std::string(strerror(status)) +
                 ")");
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        backoff.pause();
    }
}

void unlock_mutex(device_used& segment) noexcept {
    // Cleared before the unlock, so the signal path never counts on a mutex this process has
    // already let go.
    g_state.locked.store(false);
    pthread_mutex_unlock(&segment.mutex);
}

bool held_by_process(int id) {
    const int count = g_state.held_count.load();
    for (int i = 0; i < count; ++i) {
        if (g_state.held[i].load() == id) {
            return true;
        }
    }
    return false;
}

// The handler may run between any two steps: an id is listed before its entry is cleared and unlisted
// only after its entry is restored, and an entry restored twice stays right.
void list_held(int id) {
    const int count = g_state.held_count.load();
    // The slot is written before the count is raised, so the handler never reads an unwritten
    // slot.
    g_state.held[count].store(id);
    g_state.held_count.store(count + 1);
}

void unlist_held(int id) {
    const int count = g_state.held_count.load();
    for (int i = 0; i < count; ++i) {
        if (g_state.held[i].load() == id) {
            // The last id fills the gap, so order is not kept: unlisting 3 from {3, 5, 7} leaves
            // {7, 5}.
            g_state.held[i].store(g_state.held[count - 1].load());
            g_state.held_count.store(count - 1);
            return;
        }
    }
}

// The free count is recomputed rather than incremented, which is why restoring the same entry
// twice leaves it right.
void restore_entry(device_used& segment, int id) noexcept {
    if (id >= 0 && id < kMaxDevices) {
        segment.device_table[id] = id;
    }
    segment.free_count = free_entries(segment);
}

// Ids below the device count are free unless this process still lists them, and ids from
// kMaxDevices up never exist. With 3 devices and device 1 held here, the table is {0, -1, 2, -1,
// ...} and free_count is 2.
void fill_table(device_used& segment, int device_count) {
    const int usable = std::min(device_count, kMaxDevices);
    for (int id = 0; id < kMaxDevices; ++id) {
        segment.device_table[id] = id < usable && !held_by_process(id) ? id : -1;
    }
    segment.free_count = free_entries(segment);
    segment.table_ready = 1;
}

// Sound means each entry holds its id or -1, table_ready is 0 or 1, and free_count matches the
// table.
bool table_is_sound(const device_used& segment) {
    for (int id = 0; id < kMaxDevices; ++id) {
        if (segment.device_table[id] != id && segment.device_table[id] != -1) {
            return false;
        }
    }
    return segment.table_ready <= 1 && segment.free_count == free_entries(segment);
}

[[noreturn]] void corrupt_segment() {
    fail("shared memory error: the GPU reservation segment holds values it cannot hold");
}

struct Mapping {
    int id;
    device_used* segment;
    bool created;
};

// Finds the segment of the key, creating it exclusively when there is none; a segment just removed by
// its last user is looked up again.
Mapping map_segment(key_t key) {
    for (;;) {
        // IPC_EXCL makes exactly one process the creator, and only the creator initializes the
        // mutex.
        int id = shmget(key, sizeof(device_used), IPC_CREAT | IPC_EXCL | 0666);
        const bool created = id >= 0;
        if (!created) {
            if (errno != EEXIST) {
                fail("shared memory error:shmget");
            }
            id = shmget(key, 0, 0);
            if (id < 0) {
                if (errno == ENOENT) {
                    continue;
                }
                fail("shared memory error:shmget");
            }
        }
        void* address = shmat(id, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) {
            // Its last user removed it between the look-up and the attachment.
            if (!created && (errno == EIDRM || errno == EINVAL)) {
                continue;
            }
            if (created) {
                shmctl(id, IPC_RMID, nullptr);
                fail("shared memory error:shmat error");
            }
            fail("shared memory error:shmat");
        }
        struct shmid_ds status {};
        // A segment of another size under the same key is refused rather than used with a
        // mismatched layout.
        if (shmctl(id, IPC_STAT, &status) != 0 || status.shm_segsz != sizeof(device_used)) {
            shmdt(address);
            fail("shared memory error: the segment of key " + std::to_string(key) +
                 " is not a GPU reservation segment");
        }
        return {id, static_cast<device_used*>(address), created};
    }
}

void prepare_mutex(device_used& segment) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    const int status = pthread_mutex_init(&segment.mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    if (status != 0) {
        fail("shared memory error: the GPU reservation mutex cannot be made");
    }
    // The release store, paired with the acquire in wait_mutex_ready, keeps other processes off
    // the mutex until its initialization is visible.
    std::atomic_ref<std::uint8_t>(segment.mutex_ready).store(1, std::memory_order_release);
}

bool wait_mutex_ready(device_used& segment, Clock::time_point deadline) {
    Backoff backoff;
    while (std::atomic_ref<std::uint8_t>(segment.mutex_ready).load(std::memory_order_acquire) != 1) {
        if (Clock::now() >= deadline) {
            return false;
        }
        backoff.pause();
    }
    return true;
}

bool marked_for_removal(int id) {
    struct shmid_ds status {};
    // SHM_DEST is set once a process has asked for removal while attachments remain; a failed stat
    // is treated the same way.
    return shmctl(id, IPC_STAT, &status) != 0 || (status.shm_perm.mode & SHM_DEST) != 0;
}

// Attaches and counts this process once. Under the mutex it checks that the segment was not removed
// by its last user in the meantime: the remover decides under the same mutex, so either it sees this
// attachment or this process sees the removal and starts again with a new segment.
void attach_process(const ReservationSettings& settings) {
    // One deadline covers both the wait for the mutex to be ready and the wait for the lock.
    const auto deadline = Clock::now() + settings.wait_limit;
    for (;;) {
        const Mapping mapping = map_segment(settings.key);
        device_used& segment = *mapping.segment;
        if (mapping.created) {
            prepare_mutex(segment);
        } else if (!wait_mutex_ready(segment, deadline)) {
            // Its creator died before the mutex was made: nobody can use it, so the last one removes it.
            if (is_attached_alone(mapping.id)) {
                shmctl(mapping.id, IPC_RMID, nullptr);
                shmdt(mapping.segment);
                continue;
            }
            shmdt(mapping.segment);
            fail("shared memory error: the GPU reservation segment was never made ready");
        }
        bool owner_died = false;
        if (!lock_mutex(segment, deadline, owner_died)) {
            shmdt(mapping.segment);
            fail("no free gpu: the GPU reservation stayed locked by another process");
        }
        if (marked_for_removal(mapping.id)) {
            unlock_mutex(segment);
            shmdt(mapping.segment);
            continue;
        }
        // The count rises under the mutex, the same mutex under which detach_process decides on
        // removal.
        std::atomic_ref<std::int64_t>(segment.attach_count).fetch_add(1);
        unlock_mutex(segment);
        // The owner pid is stored before the segment pointer, so the signal path never sees a
        // segment without an owner.
        g_state.owner.store(getpid());
        g_state.segment_id.store(mapping.id);
        g_state.segment.store(mapping.segment);
        return;
    }
}

// Under the mutex: removes the segment when this is the last attachment, then detaches.
void detach_process(device_used& segment, int id, bool mutex_held) noexcept {
    // The count falls even without the mutex. The segment is only ever removed under the mutex,
    // and removal takes effect once the last process detaches.
    std::atomic_ref<std::int64_t>(segment.attach_count).fetch_sub(1);
    if (mutex_held) {
        if (is_attached_alone(id)) {
            shmctl(id, IPC_RMID, nullptr);
        }
        unlock_mutex(segment);
    }
    g_state.segment.store(nullptr);
    g_state.segment_id.store(-1);
    shmdt(&segment);
}

void give_back_all(device_used& segment) noexcept {
    // The list is emptied from its end. Each entry is restored before it is unlisted, so an
    // interruption never loses a device.
    while (g_state.held_count.load() > 0) {
        const int id = g_state.held[g_state.held_count.load() - 1].load();
        restore_entry(segment, id);
        unlist_held(id);
    }
}

}  // namespace

void Reservation::configure(const ReservationSettings& settings) {
    std::lock_guard guard(g_process_mutex);
    // attach_process reads the settings, so they are frozen while any machine of this process is
    // attached.
    if (g_users > 0) {
        fail("GPU reservation: the settings cannot change while the process is attached");
    }
    g_settings = settings;
}

ReservationSettings Reservation::settings() {
    std::lock_guard guard(g_process_mutex);
    return g_settings;
}

void Reservation::device_share() {
    std::lock_guard guard(g_process_mutex);
    if (g_users == 0) {
        // Only the first user attaches. If attaching throws, the handlers are restored and g_users
        // stays 0, so the next call tries again.
        install_release_handlers();
        try {
            attach_process(g_settings);
        } catch (...) {
            restore_release_handlers();
            throw;
        }
    }
    ++g_users;
}

void Reservation::uninit() noexcept {
    std::lock_guard guard(g_process_mutex);
    if (g_users == 0 || --g_users > 0) {
        return;
    }
    device_used* segment = g_state.segment.load();
    const int id = g_state.segment_id.load();
    // A child made by fork only detaches its inherited mapping; the table and the mutex belong to
    // the parent.
    if (g_state.owner.load() != getpid()) {
        g_state.segment.store(nullptr);
        shmdt(segment);
        restore_release_handlers();
        return;
    }
    try {
        bool owner_died = false;
        const bool held = lock_mutex(*segment, Clock::now() + g_settings.wait_limit, owner_died);
        if (held) {
            give_back_all(*segment);
        } else {
            std::cerr << "GPU reservation: the mutex stayed locked; " << g_state.held_count.load()
                      << " device(s) of this process were not given back" << std::endl;
        }
        detach_process(*segment, id, held);
    } catch (const std::exception& error) {
        std::cerr << "GPU reservation: " << error.what() << std::endl;
        detach_process(*segment, id, false);
    }
    restore_release_handlers();
}

bool Reservation::attached() { return g_state.segment.load() != nullptr; }

// A snapshot of the held list, taken without the segment mutex.
std::vector<int> Reservation::held() {
    std::vector<int> ids;
    for (int i = 0; i < g_state.held_count.load(); ++i) {
        ids.push_back(g_state.held[i].load());
    }
    return ids;
}

// A moved-from Lock holds null, so only one of the two unlocks.
Reservation::Lock::Lock(Lock&& other) noexcept : m_segment(std::exchange(other.m_segment, nullptr)) {}

Reservation::Lock::~Lock() { unlock(); }

void Reservation::Lock::unlock() noexcept {
    if (m_segment != nullptr) {
        unlock_mutex(*std::exchange(m_segment, nullptr));
    }
}

std::vector<int> Reservation::Lock::free_devices() const {
    std::vector<int> ids;
    for (int id = 0; id < kMaxDevices; ++id) {
        if (m_segment->device_table[id] >= 0) {
            ids.push_back(id);
        }
    }
    return ids;
}

void Reservation::Lock::take(int id) {
    if (id < 0 || id >= kMaxDevices || m_segment->device_table[id] != id) {
        fail("GPU reservation: device " + std::to_string(id) + " is not free");
    }
    // The id is listed before its entry is cleared, the order the signal path relies on.
    list_held(id);
    m_segment->device_table[id] = -1;
    m_segment->free_count = free_entries(*m_segment);
}

void Reservation::Lock::give_back(int id) {
    // Only ids in this process's list can be returned; an id held by another process is refused.
    if (!held_by_process(id)) {
        fail("GPU reservation: device " + std::to_string(id) + " is not held by this process");
    }
    restore_entry(*m_segment, id);
    unlist_held(id);
}

Reservation::Lock Reservation::acquire_for_allocation(int device_count, bool needs_free_device) {
    device_used* segment = g_state.segment.load();
    if (segment == nullptr) {
        fail("GPU reservation: the process is not attached");
    }
    const auto deadline = Clock::now() + settings().wait_limit;
    Backoff backoff;
    for (;;) {
        bool owner_died = false;
        if (!lock_mutex(*segment, deadline, owner_died)) {
            fail("no free gpu: the GPU reservation stayed locked by another process");
        }
        // The guard is made at once, so the throws below still release the mutex.
        Lock lock(segment);
        if (device_count < 1) {
            fail(gpuqvm_errors::no_device);
        }
        // Alone, nobody else can hold a device: the table is rebuilt, which also returns the devices
        // of processes that were killed while holding them.
        if (segment->table_ready == 0 || is_attached_alone(g_state.segment_id.load())) {
            // Rebuilding also covers a table that was never filled.
            fill_table(*segment, device_count);
        } else if (!table_is_sound(*segment)) {
            // An unsound table is accepted only when its last holder died mid-update. In that case
            // just free_count is recomputed; otherwise it throws.
            if (!owner_died) {
                corrupt_segment();
            }
            segment->free_count = free_entries(*segment);
        }
        if (!needs_free_device || segment->free_count > 0) {
            return lock;
        }
        // The mutex is dropped while waiting, so other processes can give devices back in the
        // meantime.
        lock.unlock();
        if (Clock::now() >= deadline) {
            fail("no free gpu: every GPU stayed held by other processes");
        }
        backoff.pause();
    }
}

void Reservation::give_back(const std::vector<int>& ids) {
    device_used* segment = g_state.segment.load();
    // Does nothing when not attached, when the list is empty, or in a forked child.
    if (segment == nullptr || ids.empty() || g_state.owner.load() != getpid()) {
        return;
    }
    bool owner_died = false;
    if (!lock_mutex(*segment, Clock::now() + settings().wait_limit, owner_died)) {
        fail("no free gpu: the GPU reservation stayed locked by another process");
    }
    Lock lock(segment);
    for (int id : ids) {
        // An unheld id throws partway through; the ids before it have already been restored.
        lock.give_back(id);
    }
}

void Reservation::release_from_signal() noexcept {
    if (g_state.owner.load() != getpid()) {
        return;
    }
    // The exchange makes a second call return at once.
    device_used* segment = g_state.segment.exchange(nullptr);
    if (segment == nullptr) {
        return;
    }
    const int id = g_state.segment_id.load();
    bool held = g_state.locked.load();
    // Unless the interrupted code held the mutex, it tries up to 100 times, 1 millisecond apart
    // (about 0.1 s). It returns devices only with the mutex held, but it detaches either way.
    for (int attempt = 0; !held && attempt < 100; ++attempt) {
        const int status = pthread_mutex_trylock(&segment->mutex);
        if (status == EOWNERDEAD) {
            pthread_mutex_consistent(&segment->mutex);
        }
        held = status == 0 || status == EOWNERDEAD;
        if (!held) {
            const timespec pause{0, 1000000};
            nanosleep(&pause, nullptr);
        }
    }
    if (held) {
        give_back_all(*segment);
    }
    detach_process(*segment, id, held);
}

}  // namespace QCuda
