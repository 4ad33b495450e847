#include "Core/QuantumMachine/ReadOutRandom.h"

#include <chrono>
#include <functional>
#include <random>
#include <thread>

namespace Vantor3 {

namespace {

struct ReadOutEngine {
    std::mt19937_64 engine;
    bool seeded = false;
};

thread_local ReadOutEngine read_out_engine;

}  // namespace

double read_out_uniform() {
    if (!read_out_engine.seeded) {
        // Threads starting within one clock tick still get different streams.
        const auto now =
            static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
        read_out_engine.engine.seed(now ^ std::hash<std::thread::id>{}(std::this_thread::get_id()));
        read_out_engine.seeded = true;
    }
    double unit = static_cast<double>(read_out_engine.engine()) * 0x1p-64;
    if (unit >= 1.0) {
        unit = 0.9999999999999999;
    }
    return unit;
}

void seed_read_out_engine(std::uint64_t seed) {
    read_out_engine.engine.seed(seed);
    read_out_engine.seeded = true;
}

}  // namespace Vantor3
