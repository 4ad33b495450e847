/*
 * Formats qubit lists, name lists and edge lists for error messages, showing at most 8, 16 or 4
 * items, then ",..." and the full size. For example, qubits 0 to 9 become "[0,1,2,3,4,5,6,7,...],
 * size=10", edges {{0,1},{1,2}} become "[(0,1),(1,2)], size=2", and an empty list becomes "[],
 * size=0".
 */
#include "Transpiler/Driver/MessageFormat.h"

#include <fmt/format.h>

#include <algorithm>

namespace Vantor3 {

namespace {

constexpr size_t shown_qubits = 8;
constexpr size_t shown_names = 16;
constexpr size_t shown_edges = 4;

template <typename Element, typename Write>
std::string format_shortened(const std::vector<Element>& list, size_t shown, Write write) {
    std::string text = "[";
    const size_t count = std::min(shown, list.size());
    for (size_t i = 0; i < count; ++i) {
        if (i != 0) {
            text += ',';
        }
        text += write(list[i]);
    }
    // The ellipsis is added only when items were cut off, so a list of exactly `shown` items has
    // none.
    if (list.size() > shown) {
        text += ",...";
    }
    return text + "], size=" + std::to_string(list.size());
}

}  // namespace

std::string format_vector_for_message(const std::vector<size_t>& qubits) {
    return format_shortened(qubits, shown_qubits, [](size_t qubit) { return std::to_string(qubit); });
}

std::string format_vector_for_message(const std::vector<std::string>& names) {
    return format_shortened(names, shown_names, [](const std::string& name) { return name; });
}

std::string format_vector_for_message(const std::vector<std::vector<int>>& edges) {
    return format_shortened(edges, shown_edges,
                            [](const std::vector<int>& edge) { return fmt::format("({})", fmt::join(edge, ",")); });
}

}  // namespace Vantor3
