/*
 * Turns an index over the amplitudes a gate leaves alone into a full state index, with a zero bit
 * at each position the gate occupies. There are overloads for one to five fixed positions and two
 * for a list of positions. Each overload converts the signed index to 64-bit unsigned, hands it to
 * the Kernels insertion helpers with the positions and converts the result back. The two list
 * overloads differ: one inserts positions one at a time in the caller's order, and the other
 * checks, sorts and inserts them all in one call.
 */
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "Core/Kernels/IndexInsertion.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPUErrors.h"

// QStateCPU's index insertion: a group index spread over the positions a gate leaves free.

namespace Vantor3 {

template <typename T>
int64_t QStateCPU<T>::_insert(int64_t i, size_t q) {
    return static_cast<int64_t>(Kernels::insert_zero_bit(static_cast<std::uint64_t>(i), q));
}

template <typename T>
int64_t QStateCPU<T>::_insert(int64_t i, size_t q1, size_t q2) {
    return static_cast<int64_t>(Kernels::insert_zero_bits(static_cast<std::uint64_t>(i), q1, q2));
}

template <typename T>
int64_t QStateCPU<T>::_insert(int64_t i, size_t q1, size_t q2, size_t q3) {
    const size_t positions[] = {q1, q2, q3};
    // The positions go to the kernel as a stack array with an explicit count, in the order the
    // caller gave them.
    return static_cast<int64_t>(Kernels::insert_zero_bits(static_cast<std::uint64_t>(i), positions, 3));
}

template <typename T>
int64_t QStateCPU<T>::_insert(int64_t i, size_t q1, size_t q2, size_t q3, size_t q4) {
    const size_t positions[] = {q1, q2, q3, q4};
    return static_cast<int64_t>(Kernels::insert_zero_bits(static_cast<std::uint64_t>(i), positions, 4));
}

template <typename T>
int64_t QStateCPU<T>::_insert(int64_t i, size_t q1, size_t q2, size_t q3, size_t q4, size_t q5) {
    const size_t positions[] = {q1, q2, q3, q4, q5};
    return static_cast<int64_t>(Kernels::insert_zero_bits(static_cast<std::uint64_t>(i), positions, 5));
}

template <typename T>
int64_t QStateCPU<T>::_insert(const std::vector<size_t>& positions, size_t k, int64_t i) {
    auto index = static_cast<std::uint64_t>(i);
    // Only the first k positions are used, and never past the end of the vector, so a k above
    // positions.size() applies every position. Each insertion acts on the index already widened by
    // the earlier ones, so the result depends on the order of the positions.
    for (size_t j = 0; j < k && j < positions.size(); ++j) {
        index = Kernels::insert_zero_bit(index, positions[j]);
    }
    return static_cast<int64_t>(index);
}

template <typename T>
int64_t QStateCPU<T>::_insert(int64_t i, std::vector<size_t>& positions) {
    // Works on a sorted copy, so a throw leaves the caller's vector as it was.
    std::vector<size_t> ascending = positions;
    std::sort(ascending.begin(), ascending.end());
    // Sorting makes a repeated position adjacent, and the last element is the largest, so these
    // two tests catch duplicates and any position of 64 or more. An empty list passes both tests.
    if (std::adjacent_find(ascending.begin(), ascending.end()) != ascending.end() ||
        (!ascending.empty() && ascending.back() >= 64)) {
        throw std::runtime_error(qstate_cpu_errors::insert_positions);
    }
    // The caller's vector comes back sorted in ascending order.
    positions = std::move(ascending);
    return static_cast<int64_t>(
        Kernels::insert_zero_bits(static_cast<std::uint64_t>(i), positions.data(), positions.size()));
}

// Instantiates every overload for double and float amplitudes.
#define VANTOR3_INDEX_INSERTION_MEMBERS(T)                                                   \
    template int64_t QStateCPU<T>::_insert(int64_t, size_t);                                 \
    template int64_t QStateCPU<T>::_insert(int64_t, size_t, size_t);                         \
    template int64_t QStateCPU<T>::_insert(int64_t, size_t, size_t, size_t);                 \
    template int64_t QStateCPU<T>::_insert(int64_t, size_t, size_t, size_t, size_t);         \
    template int64_t QStateCPU<T>::_insert(int64_t, size_t, size_t, size_t, size_t, size_t); \
    template int64_t QStateCPU<T>::_insert(const std::vector<size_t>&, size_t, int64_t);     \
    template int64_t QStateCPU<T>::_insert(int64_t, std::vector<size_t>&);
VANTOR3_INDEX_INSERTION_MEMBERS(double)
VANTOR3_INDEX_INSERTION_MEMBERS(float)
#undef VANTOR3_INDEX_INSERTION_MEMBERS

}  // namespace Vantor3
