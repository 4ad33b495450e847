/*
 * Checks the text elements that circuit pictures are built from. Each DrawBox subclass gives a
 * top, a middle and a bottom row and a width. The table gives, for each element and each set of
 * set_top_connected and set_bot_connected calls, the exact rows expected. Further tests cover
 * ulongToUtf8 and setStr's range check. They also cover how QuantumWire and ClassWire append an
 * element at a column: they pad with their own wire line and return a column number.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Visualization/DrawBox.h"
#include "Visualization/TextColumns.h"
#include "Visualization/Wire.h"

using namespace Vantor3;

namespace {

// One row of the element table. make builds a fresh element for each case, so no case sees
// connections made by another. connect_top and connect_bot say which set_*_connected calls run
// before the rows are read. width is the expected getLen().
struct ElementCase {
    const char* name;
    std::function<std::unique_ptr<DrawBox>()> make;
    bool connect_top;
    bool connect_bot;
    std::string top;
    std::string mid;
    std::string bot;
    int width;
};

// Connectors go at column width/2 in integer division: "┌┴┐" for width 3 at 1, "┌─┴┐" for width 4
// at 2, "┌───┴───┐" for width 9 at 4, "└───┬──┘" for width 8 at 4. SwapFrom always draws "│" below
// and SwapTo always above; the other side turns from blank to "│" only when connected. A two-digit
// index widens a BoxMore element with label "U" to 8.
TEST(DrawBox, EveryElementHasItsRowsAndWidth) {
    const std::vector<ElementCase> cases = {
        {"MeasureFrom", [] { return std::make_unique<MeasureFrom>(); }, true, true, " ┌─┐", "─┤M├", " └╥┘",
         4},
        {"MeasureTo", [] { return std::make_unique<MeasureTo>(" 5"); }, false, false, "  ", "╩═", " 5", 2},
        {"MeasureTo three digits", [] { return std::make_unique<MeasureTo>("100"); }, false, false, "   ",
         "╩══", "100", 3},
        {"MeasureLine", [] { return std::make_unique<MeasureLine>("╫"); }, true, true, "║", "╫", "║", 1},
        {"SwapFrom", [] { return std::make_unique<SwapFrom>(); }, false, false, " ", "X", "│", 1},
        {"SwapFrom above", [] { return std::make_unique<SwapFrom>(); }, true, false, "│", "X", "│", 1},
        {"SwapTo", [] { return std::make_unique<SwapTo>(); }, false, false, "│", "X", " ", 1},
        {"SwapTo below", [] { return std::make_unique<SwapTo>(); }, false, true, "│", "X", "│", 1},
        {"ControlQuBit", [] { return std::make_unique<ControlQuBit>(); }, false, false, "  ", "*─", "  ", 2},
        {"ControlQuBit both", [] { return std::make_unique<ControlQuBit>(); }, true, true, "│ ", "*─", "│ ",
         2},
        {"ControlLine", [] { return std::make_unique<ControlLine>(); }, true, true, "│", "┼", "│", 1},
        {"BarrierLine both", [] { return std::make_unique<BarrierLine>(); }, true, true, "!", "!", "!", 1},
        {"BarrierBridgeLine", [] { return std::make_unique<BarrierBridgeLine>(); }, true, true, " ", " ", " ",
         1},
        {"LayerLine", [] { return std::make_unique<LayerLine>(); }, true, true, " ", " ", " ", 1},
        {"WrapLine", [] { return std::make_unique<WrapLine>(); }, true, true, ">", ">", ">", 1},
        {"TimeSequenceLine before its width is set", [] { return std::make_unique<TimeSequenceLine>(); },
         true, true, ":", ":", ":", 0},
        {"BoxOnWire before its width is set", [] { return std::make_unique<BoxOnWire>("a", "b", "c", "─"); },
         true, true, "a", "b", "c", 0},
        {"BoxOnQuWire", [] { return std::make_unique<BoxOnQuWire>("H"); }, false, false, "┌─┐", "┤H├", "└─┘",
         3},
        {"BoxOnQuWire both", [] { return std::make_unique<BoxOnQuWire>("H"); }, true, true, "┌┴┐", "┤H├",
         "└┬┘", 3},
        {"BoxOnQuWire even", [] { return std::make_unique<BoxOnQuWire>("RX"); }, true, false, "┌─┴┐", "┤RX├",
         "└──┘", 4},
        {"BoxOnQuWire empty", [] { return std::make_unique<BoxOnQuWire>(""); }, true, false, "┌┴", "┤├", "└┘",
         2},
        {"BoxOnQuWire non-ASCII label", [] { return std::make_unique<BoxOnQuWire>("Ü"); }, false, false,
         "┌─┐", "┤Ü├", "└─┘", 3},
        {"BoxMoreTopWire", [] { return std::make_unique<BoxMoreTopWire>("RXX", "0"); }, false, false,
         "┌───────┐", "┤0      ├", "│       │", 9},
        {"BoxMoreTopWire both", [] { return std::make_unique<BoxMoreTopWire>("RXX", "0"); }, true, true,
         "┌───┴───┐", "┤0      ├", "│       │", 9},
        {"BoxMoreMidTWire", [] { return std::make_unique<BoxMoreMidTWire>("RXX", "2"); }, true, true,
         "│  RXX  │", "┤2      ├", "│       │", 9},
        {"BoxMoreMidWire", [] { return std::make_unique<BoxMoreMidWire>("RXX", "1"); }, true, true,
         "│       │", "┤1 RXX  ├", "│       │", 9},
        {"BoxMoreMidBWire", [] { return std::make_unique<BoxMoreMidBWire>("RXX", " "); }, true, true,
         "│       │", "┤       ├", "│       │", 9},
        {"BoxMoreBotWire both", [] { return std::make_unique<BoxMoreBotWire>("RXX", "1"); }, true, true,
         "│  RXX  │", "┤1      ├", "└───┬───┘", 9},
        {"BoxMoreOraBotWire", [] { return std::make_unique<BoxMoreOraBotWire>("RXX", "3"); }, false, false,
         "│       │", "┤3      ├", "└───────┘", 9},
        {"BoxMoreOraBotWire both, even width", [] { return std::make_unique<BoxMoreOraBotWire>("RX", "3"); },
         true, true, "│      │", "┤3     ├", "└───┬──┘", 8},
        {"BoxMoreMidWire two-digit index", [] { return std::make_unique<BoxMoreMidWire>("U", "7", 2); },
         false, false, "│      │", "┤7  U  ├", "│      │", 8},
        {"BoxMoreMidTWire two-digit index", [] { return std::make_unique<BoxMoreMidTWire>("U", "10", 2); },
         false, false, "│   U  │", "┤10    ├", "│      │", 8},
    };
    for (const auto& c : cases) {
        // Names the failing case in the assertion output, since all cases share one loop.
        SCOPED_TRACE(c.name);
        // A new element per case keeps one case's connection flags from leaking into the next.
        auto box = c.make();
        if (c.connect_top) {
            box->set_top_connected();
        }
        if (c.connect_bot) {
            box->set_bot_connected();
        }
        // The rows are read only after the connections are set, because connecting changes the
        // border glyphs.
        EXPECT_EQ(box->getTopStr(), c.top);
        EXPECT_EQ(box->getMidStr(), c.mid);
        EXPECT_EQ(box->getBotStr(), c.bot);
        EXPECT_EQ(box->getLen(), c.width);
        // TimeSequenceLine and BoxOnWire report width 0 until it is set, although their rows hold
        // a glyph. So the display-width check runs only for positive widths. It counts columns,
        // not bytes, so a three-byte "─" counts as one.
        if (c.width > 0) {
            EXPECT_EQ(display_width(box->getTopStr()), c.width);
            EXPECT_EQ(display_width(box->getMidStr()), c.width);
            EXPECT_EQ(display_width(box->getBotStr()), c.width);
        }
    }
}

// ulongToUtf8 writes the integer's bytes from the most significant one down and drops zero bytes.
// 0x410042 gives "A", skips the zero middle byte, then gives "B". 0x2A has a single byte.
TEST(DrawBox, GlyphIntegersGiveTheirNonZeroBytes) {
    EXPECT_EQ(ulongToUtf8(0xE29480), "─");
    EXPECT_EQ(ulongToUtf8(0x2A), "*");
    EXPECT_EQ(ulongToUtf8(0), "");
    EXPECT_EQ(ulongToUtf8(0x410042), "AB");
}

// The row "┌─┐" has three display columns, 0 to 2, so column 3 lies past its end and setStr throws
// std::out_of_range.
TEST(DrawBox, SetStrPastTheRowIsRefused) {
    BoxOnWire box("┌─┐", "", "", "─");
    std::string row = "┌─┐";
    EXPECT_THROW(box.setStr(row, 3, "┴"), std::out_of_range);
}

// append pads the wire up to the given column and then places the element. Padding is the wire's
// line in the middle row ("─" quantum, "═" classical) and blanks in the top and bottom rows. A
// one-column ControlLine at column 3 ends at 4, which append returns and getWireLength reports.
TEST(Wire, AppendPadsWithTheWireLineUpToTheColumn) {
    QuantumWire quantum;
    EXPECT_EQ(quantum.append(ControlLine(), 3), 4);
    EXPECT_EQ(quantum.getTopLine(), "   │");
    EXPECT_EQ(quantum.getMidLine(), "───┼");
    EXPECT_EQ(quantum.getBotLine(), "   │");
    EXPECT_EQ(quantum.getWireLength(), 4);

    ClassWire classical;
    classical.append(LayerLine(), 2);
    EXPECT_EQ(classical.getMidLine(), "══ ");
}

// The name fills columns 0 to 3. Appending at 6 pads columns 4 and 5 with "─", and the
// three-column box ends at 9. draw ends each row with a newline. With the merged flag set, the
// bottom row is left out.
TEST(Wire, NamedWireTakesABoxAfterItsName) {
    QuantumWire wire;
    wire.setName("q_0:", 4);
    EXPECT_EQ(wire.append(BoxOnQuWire("H"), 6), 9);
    EXPECT_EQ(wire.draw(), "      ┌─┐\nq_0:──┤H├\n      └─┘\n");
    wire.setMergedFlag(true);
    EXPECT_EQ(wire.draw(), "      ┌─┐\nq_0:──┤H├\n");
}

// Column 2 lies inside the six-column name, so nothing is padded and the element goes at the
// wire's end, column 6. Yet append returns 2 + 1 = 3, not the new length 7. Callers must not take
// its result as the wire length. A zero-width BoxOnWire leaves the length at 7.
TEST(Wire, AppendBehindTheEndAddsNoFillerAndReturnsColumnPlusWidth) {
    QuantumWire wire;
    wire.setName("abcdef", 6);
    EXPECT_EQ(wire.append(WrapLine(), 2), 3);
    EXPECT_EQ(wire.getWireLength(), 7);
    EXPECT_EQ(wire.getMidLine(), "abcdef>");

    BoxOnWire unsized("x", "y", "z", "─");
    wire.append(unsized, 0);
    EXPECT_EQ(wire.getWireLength(), 7);
}

}  // namespace
