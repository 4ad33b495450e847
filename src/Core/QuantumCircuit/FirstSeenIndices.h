#pragma once

#include <algorithm>
#include <cstddef>
#include <unordered_set>
#include <vector>

namespace Vantor3 {

// Extends a list of qubit or bit indices with the indices met, in the order first met, each once. Short
// lists are searched in place; past `search_limit` entries the listed indices go into a hash set, so that
// a register of a million qubits is listed in linear time rather than quadratic.
class FirstSeenIndices {
  public:
    explicit FirstSeenIndices(std::vector<size_t>& list) : m_list(list) {}

    // True when `index` was not listed and is now.
    bool add(size_t index) {
        if (listed(index)) {
            return false;
        }
        m_list.push_back(index);
        if (!m_listed.empty()) {
            m_listed.insert(index);
        }
        return true;
    }

  private:
    static constexpr size_t search_limit = 64;

    bool listed(size_t index) {
        if (m_listed.empty() && m_list.size() > search_limit) {
            m_listed.insert(m_list.begin(), m_list.end());
        }
        return m_listed.empty() ? std::find(m_list.begin(), m_list.end(), index) != m_list.end()
                                : m_listed.count(index) > 0;
    }

    std::vector<size_t>& m_list;
    std::unordered_set<size_t> m_listed;
};

}  // namespace Vantor3
