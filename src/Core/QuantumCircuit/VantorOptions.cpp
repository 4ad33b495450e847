/*
 * Defines the shared print option table (precision 8, param_show 1, linewidth 120) and its mutex.
 */
#include "Core/QuantumCircuit/VantorOptions.h"

namespace Vantor3 {

std::unordered_map<std::string, int> VantorOptions::cout_options = {
    {"precision", 8}, {"param_show", 1}, {"linewidth", 120}};
std::mutex VantorOptions::cout_mutex;

}  // namespace Vantor3
