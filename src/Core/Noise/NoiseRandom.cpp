#include "Core/Noise/NoiseRandom.h"

#include <chrono>

namespace Vantor3 {

std::mt19937_64& noise_circuit_engine() {
    thread_local std::mt19937_64 engine(static_cast<std::mt19937_64::result_type>(
        std::chrono::system_clock::now().time_since_epoch().count()));
    return engine;
}

}  // namespace Vantor3
