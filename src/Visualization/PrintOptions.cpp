/*
 * Reads a print option from VantorOptions::cout_options while holding cout_mutex, so the lookup is
 * serialised with other holders of that lock.
 */
#include "Visualization/PrintOptions.h"

#include <mutex>

#include "Core/QuantumCircuit/VantorOptions.h"

namespace Vantor3 {

int print_option(const std::string& key) {
    const std::lock_guard lock(VantorOptions::cout_mutex);
    const auto found = VantorOptions::cout_options.find(key);
    return found == VantorOptions::cout_options.end() ? 0 : found->second;
}

}  // namespace Vantor3
