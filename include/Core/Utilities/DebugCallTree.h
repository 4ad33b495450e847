#pragma once

#include <string>
#include <utility>

namespace Vantor3 {

// A labelled record of one reading of IR text. The reader's objects keep it alive and record nothing.
class DebugCallTree {
  public:
    explicit DebugCallTree(std::string label) : m_label(std::move(label)) {}
    const std::string& label() const { return m_label; }

  private:
    std::string m_label;
};

}  // namespace Vantor3
