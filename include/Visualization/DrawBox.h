#pragma once

#include <string>

namespace Vantor3 {

// One element drawn on a wire: three rows of equal display width. The placement code tells it whether
// the vertical line of its operation arrives from the wire above or leaves towards the wire below.
class DrawBox {
  public:
    DrawBox(std::string top, std::string mid, std::string bot)
        : m_top(std::move(top)), m_mid(std::move(mid)), m_bot(std::move(bot)) {}
    virtual ~DrawBox() = default;

    const std::string& getTopStr() const { return m_top; }
    const std::string& getMidStr() const { return m_mid; }
    const std::string& getBotStr() const { return m_bot; }
    virtual void set_top_connected() {}
    virtual void set_bot_connected() {}
    // Display columns of each row.
    virtual int getLen() const = 0;

  protected:
    std::string m_top;
    std::string m_mid;
    std::string m_bot;
};

}  // namespace Vantor3

// A fixed element: its rows are constants of the class and so is its width.
class FixedWidthBox : public Vantor3::DrawBox {
  public:
    FixedWidthBox(std::string top, std::string mid, std::string bot, int width)
        : DrawBox(std::move(top), std::move(mid), std::move(bot)), m_width(width) {}
    int getLen() const override { return m_width; }

  private:
    int m_width;
};

class MeasureFrom : public FixedWidthBox {
  public:
    MeasureFrom();
};

// The classical end of a measurement; at least two columns, more for a bit number of three digits or more.
class MeasureTo : public FixedWidthBox {
  public:
    explicit MeasureTo(const std::string& bit_text);
};

class MeasureLine : public FixedWidthBox {
  public:
    explicit MeasureLine(const std::string& mid);
};

class SwapFrom : public FixedWidthBox {
  public:
    SwapFrom();
    void set_top_connected() override;
    void set_bot_connected() override;
};

class SwapTo : public FixedWidthBox {
  public:
    SwapTo();
    void set_top_connected() override;
    void set_bot_connected() override;
};

class ControlQuBit : public FixedWidthBox {
  public:
    ControlQuBit();
    void set_top_connected() override;
    void set_bot_connected() override;
};

class ControlLine : public FixedWidthBox {
  public:
    ControlLine();
};

class BarrierLine : public FixedWidthBox {
  public:
    BarrierLine();
};

class BarrierBridgeLine : public FixedWidthBox {
  public:
    BarrierBridgeLine();
};

class LayerLine : public FixedWidthBox {
  public:
    LayerLine();
};

class WrapLine : public FixedWidthBox {
  public:
    WrapLine();
};

// A column of ":" across the wires; its width is set by its user.
class TimeSequenceLine : public Vantor3::DrawBox {
  public:
    TimeSequenceLine();
    int getLen() const override { return m_width; }
    void setWidth(int width) { m_width = width; }

  private:
    int m_width = 0;
};

// A box given as finished rows; its width is set by its user.
class BoxOnWire : public Vantor3::DrawBox {
  public:
    BoxOnWire(std::string top, std::string mid, std::string bot, std::string edge);
    int getLen() const override { return m_width; }
    void setWidth(int width) { m_width = width; }
    // Overwrites the row from the given column on; every character left of it must be a box glyph.
    virtual void setStr(std::string& row, int column, const std::string& text);

  protected:
    std::string m_edge;
    int m_width = 0;
};

// A one-wire gate box with its label on the wire row.
class BoxOnQuWire : public BoxOnWire {
  public:
    explicit BoxOnQuWire(const std::string& label);
    void set_top_connected() override;
    void set_bot_connected() override;

  private:
    std::string m_top_connector;
    std::string m_bot_connector;
};

// The parts of a box drawn across adjacent wires, one per wire, all of one width. The index text is
// the wire's position in the gate's qubit list, padded to the widest index of the box. A control line
// meets the box in the middle of its top or bottom edge; parts without that edge ignore connections.
class MultiWireBox : public BoxOnWire {
  public:
    void set_top_connected() override;
    void set_bot_connected() override;

  protected:
    enum class Row { top_edge, bottom_edge, side, label, wire, labelled_wire };
    MultiWireBox(const std::string& label, const std::string& index, int index_columns, Row top, Row mid,
                 Row bot);

  private:
    std::string row_text(Row row, const std::string& label, const std::string& index,
                         int index_columns) const;

    Row m_top_row;
    Row m_bot_row;
};

class BoxMoreTopWire : public MultiWireBox {
  public:
    BoxMoreTopWire(const std::string& label, const std::string& index, int index_columns = 1);
};

class BoxMoreMidTWire : public MultiWireBox {
  public:
    BoxMoreMidTWire(const std::string& label, const std::string& index, int index_columns = 1);
};

class BoxMoreMidWire : public MultiWireBox {
  public:
    BoxMoreMidWire(const std::string& label, const std::string& index, int index_columns = 1);
};

class BoxMoreMidBWire : public MultiWireBox {
  public:
    BoxMoreMidBWire(const std::string& label, const std::string& index, int index_columns = 1);
};

class BoxMoreBotWire : public MultiWireBox {
  public:
    BoxMoreBotWire(const std::string& label, const std::string& index, int index_columns = 1);
};

class BoxMoreOraBotWire : public MultiWireBox {
  public:
    BoxMoreOraBotWire(const std::string& label, const std::string& index, int index_columns = 1);
};
