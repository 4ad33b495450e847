#pragma once

#include <cstddef>
#include <map>
#include <vector>

namespace Vantor3 {

// The classical bits a program uses, kept by the program as a cache (`cbits_cached`).
struct ClassicalRegister {
    // Maps the bits of both lists from old to new index (bits without an entry stay), then sorts each
    // list and drops repeats, and marks the cache stale.
    void update_from_remap(const std::map<size_t, size_t>& cbit_map);

    std::vector<size_t> cbits;
    std::vector<size_t> cbits_aux;
    bool aux_flag = true;
    bool cbits_cached = false;
};

}  // namespace Vantor3
