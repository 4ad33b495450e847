#pragma once

// What the reservation tests need beside the code under test: a segment key of their own, a read-only
// view of the segment's bytes, and probe processes driven through pipes.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Core/QuantumMachine/GPUQVM/Reservation.h"
#include "Core/QuantumMachine/GPUQVM/ReservationSegment.h"

extern char** environ;

namespace reservation_test {

// A key no other test process uses: derived from the process id, one more per call.
inline key_t fresh_key() {
    static std::atomic<int> next{0};
    return static_cast<key_t>(0x40000000 + (static_cast<int>(getpid()) << 4) + (next++ % 16));
}

// The segment as its bytes read, through a read-only attachment, plus the kernel's attach count.
struct SegmentView {
    std::int32_t free_count;
    int table_ready;
    int mutex_ready;
    std::int64_t attach_count;
    std::array<std::int32_t, QCuda::kMaxDevices> table;
    unsigned long kernel_attachments;

    // The table with the first `devices` entries free and the rest -1, except the listed ids held.
    static std::array<std::int32_t, QCuda::kMaxDevices> table_of(int devices, const std::vector<int>& held = {}) {
        std::array<std::int32_t, QCuda::kMaxDevices> table{};
        for (int id = 0; id < QCuda::kMaxDevices; ++id) {
            table[id] = id < devices ? id : -1;
        }
        for (int id : held) {
            table[id] = -1;
        }
        return table;
    }
};

inline std::optional<SegmentView> inspect(key_t key) {
    const int id = shmget(key, 0, 0);
    if (id < 0) {
        return std::nullopt;
    }
    struct shmid_ds status {};
    shmctl(id, IPC_STAT, &status);
    const void* address = shmat(id, nullptr, SHM_RDONLY);
    if (address == reinterpret_cast<void*>(-1)) {
        throw std::runtime_error("inspect: cannot attach the segment read-only");
    }
    std::array<unsigned char, sizeof(QCuda::device_used)> bytes{};
    std::memcpy(bytes.data(), address, bytes.size());
    shmdt(address);
    SegmentView view{};
    std::memcpy(&view.free_count, bytes.data() + 0, 4);
    view.table_ready = bytes[4];
    view.mutex_ready = bytes[5];
    std::memcpy(&view.attach_count, bytes.data() + 8, 8);
    std::memcpy(view.table.data(), bytes.data() + 56, 4 * QCuda::kMaxDevices);
    // The inspector's own attachment is gone again.
    view.kernel_attachments = status.shm_nattch;
    return view;
}

inline bool segment_exists(key_t key) { return shmget(key, 0, 0) >= 0; }

// Sets this process's reservation to a key of its own for one test and removes whatever segment is
// left under it at the end, so that no test touches the real segment or leaves one behind.
class ScopedReservationKey {
  public:
    explicit ScopedReservationKey(std::chrono::milliseconds wait_limit = std::chrono::milliseconds(2000))
        : m_key(fresh_key()) {
        QCuda::ReservationSettings settings;
        settings.key = m_key;
        settings.wait_limit = wait_limit;
        QCuda::Reservation::configure(settings);
    }
    ~ScopedReservationKey() {
        const int id = shmget(m_key, 0, 0);
        if (id >= 0) {
            shmctl(id, IPC_RMID, nullptr);
        }
    }
    ScopedReservationKey(const ScopedReservationKey&) = delete;
    ScopedReservationKey& operator=(const ScopedReservationKey&) = delete;
    key_t key() const { return m_key; }

  private:
    key_t m_key;
};

// One probe process (Probe/ReservationProbe.cpp) on the given key, spoken to through its standard input
// and output. Every read has a time limit, so a test fails instead of hanging.
class ProbeProcess {
  public:
    ProbeProcess(key_t key, int wait_limit_ms) {
        // A probe that died must fail the test, not end it through SIGPIPE.
        signal(SIGPIPE, SIG_IGN);
        int to_child[2];
        int from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0) {
            throw std::runtime_error("probe: pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
        for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) {
            posix_spawn_file_actions_addclose(&actions, fd);
        }
        const std::string program = VANTOR3_RESERVATIONPROBE;
        const std::string key_text = std::to_string(key);
        const std::string wait_text = std::to_string(wait_limit_ms);
        std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(key_text.c_str()),
                                   const_cast<char*>(wait_text.c_str()), nullptr};
        // Under the sanitizers the fatal signals must reach the probe's own dispositions.
        std::vector<std::string> environment = {
            "ASAN_OPTIONS=handle_segv=0:handle_sigill=0:handle_sigfpe=0:handle_abort=0:detect_leaks=0"};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (std::strncmp(*entry, "ASAN_OPTIONS=", 13) != 0) {
                environment.emplace_back(*entry);
            }
        }
        std::vector<char*> envp;
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        const int status = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(to_child[0]);
        close(from_child[1]);
        m_input = to_child[1];
        m_output = from_child[0];
        if (status != 0) {
            throw std::runtime_error("probe: cannot start " + program);
        }
    }

    ~ProbeProcess() {
        close(m_input);
        close(m_output);
        if (!m_reaped) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;

    pid_t pid() const { return m_pid; }

    void send(const std::string& command) {
        const std::string line = command + "\n";
        if (write(m_input, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            throw std::runtime_error("probe: write");
        }
    }

    // The next line the probe writes, or "timeout" / "closed".
    std::string read_line(int timeout_ms = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            const auto end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return "timeout";
            }
            pollfd ready{m_output, POLLIN, 0};
            if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            char chunk[256];
            const ssize_t got = read(m_output, chunk, sizeof(chunk));
            if (got <= 0) {
                return "closed";
            }
            m_buffer.append(chunk, static_cast<size_t>(got));
        }
    }

    std::string ask(const std::string& command, int timeout_ms = 10000) {
        send(command);
        return read_line(timeout_ms);
    }

    void kill(int signal) { ::kill(m_pid, signal); }

    // The wait status once the probe has ended, or nothing within the time limit.
    std::optional<int> wait_end(int timeout_ms = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_reaped = true;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return std::nullopt;
    }

  private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    bool m_reaped = false;
    std::string m_buffer;
};

}  // namespace reservation_test
