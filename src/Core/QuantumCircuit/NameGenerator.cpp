/*
 * Hands out names made unique per prefix by a shared, locked counter.
 */
#include "Core/QuantumCircuit/NameGenerator.h"

namespace Vantor3 {

std::map<std::string, std::uint64_t> NameGenerator::counter_;
std::mutex NameGenerator::mutex_;

// operator[] starts an unseen prefix at 0 and the post-increment returns the number before the
// bump: "q" gives q_0 then q_1, while "c" starts at c_0 on its own.
std::string NameGenerator::generate(const std::string& prefix) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::uint64_t number = counter_[prefix]++;
    return prefix + "_" + std::to_string(number);
}

}  // namespace Vantor3
