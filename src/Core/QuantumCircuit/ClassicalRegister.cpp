/*
 * Renames a register's classical bits through a map, leaving bits absent from the map as they are.
 * It then sorts and deduplicates both bit lists and clears cbits_cached.
 */
#include "Core/QuantumCircuit/ClassicalRegister.h"

#include <algorithm>

namespace Vantor3 {

namespace {
void remap_bits(std::vector<size_t>& bits, const std::map<size_t, size_t>& cbit_map) {
    for (size_t& bit : bits) {
        if (const auto entry = cbit_map.find(bit); entry != cbit_map.end()) {
            bit = entry->second;
        }
    }
    // Bits mapped to the same target merge: {0, 1, 2} under {0→2} becomes {2, 1, 2}, then {1, 2}.
    std::sort(bits.begin(), bits.end());
    bits.erase(std::unique(bits.begin(), bits.end()), bits.end());
}
}  // namespace

void ClassicalRegister::update_from_remap(const std::map<size_t, size_t>& cbit_map) {
    remap_bits(cbits, cbit_map);
    remap_bits(cbits_aux, cbit_map);
    cbits_cached = false;
}

}  // namespace Vantor3
