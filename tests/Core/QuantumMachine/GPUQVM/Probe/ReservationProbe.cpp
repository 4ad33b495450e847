// A process that uses the GPU reservation as the driver of the reservation tests tells it to, one
// command per line on standard input, one answer line per command on standard output ("ok ..." or
// "error <message>").
//
//   reservation_probe <key> <wait limit in ms>
//
//   attach | detach | held | exit
//   take <n> <device count>        waits for a free device, then takes up to n free devices
//   give                           gives back every device this process holds
//   lock <device count> | unlock   holds the segment mutex between the two
//   own-sigint                     installs a SIGINT handler of its own, which writes "handled"
//   raise <signal number>
//   fork-child term | detach       a child made by fork raises SIGTERM, or detaches and exits;
//                                  answers the child's wait status
//   cycles <n> <device count> <marker segment id>
//                                  n times: take one device, claim it in the marker segment, release
//                                  the claim, give it back; claiming a device claimed by another
//                                  process is reported as an overlap

#include <sched.h>
#include <signal.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "Core/QuantumMachine/GPUQVM/Reservation.h"

namespace {

using QCuda::Reservation;

std::optional<Reservation::Lock> g_held_lock;

void own_sigint_handler(int) {
    constexpr char text[] = "handled\n";
    (void)!write(STDOUT_FILENO, text, sizeof(text) - 1);
}

std::string take(int count, int devices) {
    Reservation::Lock lock = Reservation::acquire_for_allocation(devices, true);
    std::string taken;
    for (int id : lock.free_devices()) {
        if (count-- <= 0) {
            break;
        }
        lock.take(id);
        taken += ' ';
        taken += std::to_string(id);
    }
    return taken;
}

std::string cycles(int count, int devices, int marker_id) {
    auto* markers = static_cast<std::int32_t*>(shmat(marker_id, nullptr, 0));
    if (markers == reinterpret_cast<std::int32_t*>(-1)) {
        return "error marker segment";
    }
    const std::int32_t me = getpid();
    std::string outcome = "ok";
    for (int i = 0; i < count && outcome == "ok"; ++i) {
        const int id = std::stoi(take(1, devices));
        std::atomic_ref<std::int32_t> marker(markers[id]);
        std::int32_t expected = 0;
        if (!marker.compare_exchange_strong(expected, me)) {
            outcome = "error overlap on device ";
            outcome += std::to_string(id);
        }
        sched_yield();
        expected = me;
        marker.compare_exchange_strong(expected, 0);
        Reservation::give_back({id});
    }
    shmdt(markers);
    return outcome;
}

std::string run(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "attach") {
        Reservation::device_share();
    } else if (command == "detach") {
        Reservation::uninit();
    } else if (command == "held") {
        std::string answer = "ok";
        for (int id : Reservation::held()) {
            answer += ' ';
            answer += std::to_string(id);
        }
        return answer;
    } else if (command == "take") {
        int count = 0;
        int devices = 0;
        words >> count >> devices;
        std::string answer = "ok";
        answer += take(count, devices);
        return answer;
    } else if (command == "give") {
        Reservation::give_back(Reservation::held());
    } else if (command == "lock") {
        int devices = 0;
        words >> devices;
        g_held_lock.emplace(Reservation::acquire_for_allocation(devices, false));
    } else if (command == "unlock") {
        g_held_lock.reset();
    } else if (command == "own-sigint") {
        struct sigaction action {};
        action.sa_handler = own_sigint_handler;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
    } else if (command == "raise") {
        int signal = 0;
        words >> signal;
        raise(signal);
        return "ok survived";
    } else if (command == "fork-child") {
        std::string action;
        words >> action;
        const pid_t child = fork();
        if (child == 0) {
            if (action == "term") {
                raise(SIGTERM);
            } else {
                Reservation::give_back(Reservation::held());
                Reservation::uninit();
            }
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        std::string answer = "ok ";
        answer += std::to_string(status);
        return answer;
    } else if (command == "cycles") {
        int count = 0;
        int devices = 0;
        int marker_id = 0;
        words >> count >> devices >> marker_id;
        return cycles(count, devices, marker_id);
    } else if (command == "exit") {
        std::exit(0);
    } else {
        return "error unknown command";
    }
    return "ok";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: reservation_probe <key> <wait limit in ms>\n";
        return 2;
    }
    QCuda::ReservationSettings settings;
    settings.key = static_cast<key_t>(std::stol(argv[1]));
    settings.wait_limit = std::chrono::milliseconds(std::stol(argv[2]));
    Reservation::configure(settings);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::string answer;
        try {
            answer = run(line);
        } catch (const std::exception& error) {
            answer = std::string("error ") + error.what();
        }
        std::cout << answer << std::endl;
    }
    return 0;
}
