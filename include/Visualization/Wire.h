#pragma once

#include <cstdint>
#include <string>

#include "Visualization/DrawBox.h"

namespace Vantor3 {

// One segment of a wire of the picture: three rows of equal display width. Elements are appended at a
// column; the gap up to it is filled with the wire's line.
class Wire {
  public:
    explicit Wire(std::string line_glyph) : m_line(std::move(line_glyph)) {}
    virtual ~Wire() = default;

    // Writes the label at the wire's start; the caller gives its display width.
    virtual void setName(const std::string& name, std::uint64_t columns);
    // Pads up to the column, then adds the element; returns the column plus the element's width.
    virtual int append(const DrawBox& box, int column);
    virtual int getWireLength() const { return m_length; }
    // The rows, each ended by a newline; the bottom row only while it is not merged into the next wire.
    virtual std::string draw() const;
    virtual void updateWireLen(int columns);
    virtual void setMergedFlag(bool merged) { m_merged = merged; }
    // The stored rows themselves: merging writes through them.
    virtual std::string& getTopLine() { return m_top; }
    virtual std::string& getMidLine() { return m_mid; }
    virtual std::string& getBotLine() { return m_bot; }

  private:
    void pad_to(int column);

    std::string m_line;
    std::string m_top;
    std::string m_mid;
    std::string m_bot;
    int m_length = 0;
    bool m_merged = false;
};

}  // namespace Vantor3

class QuantumWire : public Vantor3::Wire {
  public:
    QuantumWire();
};

class ClassWire : public Vantor3::Wire {
  public:
    ClassWire();
};
