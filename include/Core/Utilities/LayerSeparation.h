#pragma once

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace Vantor3::Utils {

// Splits items, each given by the qubits it acts on, into layers of items that share no qubit. An item
// goes into the layer after the last layer holding an earlier item that shares a qubit with it (layer
// 0 when there is none), so no item overtakes an earlier one on a shared qubit. Each layer lists item
// positions in increasing order; an item without qubits is in no layer and blocks nothing. Qubit
// indices may be sparse and arbitrarily large: they are hashed, not used as array positions.
template <typename T>
std::vector<std::vector<T>> seperate_into_different_layers(const std::vector<std::vector<T>>& items) {
    std::vector<std::vector<T>> layers;
    // Per qubit: one more than the layer of the latest item on it.
    std::unordered_map<T, size_t> next_free_layer;
    for (size_t position = 0; position < items.size(); ++position) {
        const auto& qubits = items[position];
        if (qubits.empty()) {
            continue;
        }
        size_t layer = 0;
        for (const T& qubit : qubits) {
            if (const auto found = next_free_layer.find(qubit); found != next_free_layer.end()) {
                layer = std::max(layer, found->second);
            }
        }
        for (const T& qubit : qubits) {
            next_free_layer[qubit] = layer + 1;
        }
        if (layer == layers.size()) {
            layers.emplace_back();
        }
        layers[layer].push_back(static_cast<T>(position));
    }
    return layers;
}

}  // namespace Vantor3::Utils
