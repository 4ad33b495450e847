#pragma once

// The gate lists that take the place of one gate, in circuit order.

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3::unrolling {

inline void append(std::vector<QGate>& list, const std::vector<QGate>& pieces) {
    list.insert(list.end(), pieces.begin(), pieces.end());
}

inline void append(std::vector<QGate>& list, std::vector<QGate>&& pieces) {
    if (list.empty()) {
        list = std::move(pieces);
        return;
    }
    list.insert(list.end(), std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
}

// The list of the inverse operation: every dagger mark toggled, the order reversed.
inline void invert(std::vector<QGate>& list) {
    for (QGate& gate : list) {
        gate.dagger_in_place();
    }
    std::reverse(list.begin(), list.end());
}

inline std::vector<QGate> inverted_if(bool dagger, std::vector<QGate> list) {
    if (dagger) {
        invert(list);
    }
    return list;
}

}  // namespace Vantor3::unrolling
