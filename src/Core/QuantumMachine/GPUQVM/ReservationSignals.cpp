#include "Core/QuantumMachine/GPUQVM/ReservationSignals.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <cstddef>

#include "Core/QuantumMachine/GPUQVM/Reservation.h"

namespace QCuda {

namespace {

constexpr std::array<int, 6> kSignals = {SIGFPE, SIGILL, SIGINT, SIGABRT, SIGSEGV, SIGTERM};

// Written before the handler is installed and read by it: the disposition it chains to.
struct EarlierDisposition {
    struct sigaction action;
    std::atomic<bool> replaced{false};
};
std::array<EarlierDisposition, kSignals.size()> g_earlier;

std::size_t slot_of(int signal) {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (kSignals[i] == signal) {
            return i;
        }
    }
    return kSignals.size();
}

bool is_handler(const struct sigaction& action) {
    if ((action.sa_flags & SA_SIGINFO) != 0) {
        return action.sa_sigaction != nullptr;
    }
    return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

void call_handler(const struct sigaction& action, int signal, siginfo_t* info, void* context) {
    if ((action.sa_flags & SA_SIGINFO) != 0) {
        action.sa_sigaction(signal, info, context);
    } else {
        action.sa_handler(signal);
    }
}

// Interrupts and terminations that the program handles itself go to its handler alone: the program goes
// on, and its machines give the devices back as they are destroyed. Everything else ends the process,
// so the devices go back first; then the earlier handler runs, or the earlier disposition is restored
// and the signal raised again, so that the exit status tells which signal ended the process.
void release_handler(int signal, siginfo_t* info, void* context) {
    const std::size_t slot = slot_of(signal);
    if (slot == kSignals.size()) {
        return;
    }
    const struct sigaction& earlier = g_earlier[slot].action;
    const bool program_handles = is_handler(earlier);
    if (program_handles && (signal == SIGINT || signal == SIGTERM)) {
        call_handler(earlier, signal, info, context);
        return;
    }
    Reservation::release_from_signal();
    if (program_handles) {
        call_handler(earlier, signal, info, context);
        return;
    }
    sigaction(signal, &earlier, nullptr);
    raise(signal);
}

}  // namespace

void install_release_handlers() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction current {};
        sigaction(kSignals[i], nullptr, &current);
        if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) {
            continue;
        }
        g_earlier[i].action = current;
        struct sigaction ours {};
        ours.sa_sigaction = release_handler;
        ours.sa_flags = SA_SIGINFO;
        sigemptyset(&ours.sa_mask);
        if (sigaction(kSignals[i], &ours, nullptr) == 0) {
            g_earlier[i].replaced.store(true, std::memory_order_release);
        }
    }
}

void restore_release_handlers() noexcept {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (g_earlier[i].replaced.exchange(false, std::memory_order_acq_rel)) {
            sigaction(kSignals[i], &g_earlier[i].action, nullptr);
        }
    }
}

}  // namespace QCuda
