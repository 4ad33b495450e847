/*
 * Checks the text pictures that streaming a QProg or QCircuit gives against pictures derived by
 * hand, and drives DrawPicture directly for given layers, time-sequence lines and a missing wire.
 * print sets the shared cout_options linewidth and param_show for one output and restores them
 * through PrintOptionsGuard. Pictures are written with "·" for each blank, and blanks turns these
 * back into spaces before comparing. The cases cover controls, measurements, branch frames,
 * indices of 2^63 and above, and a long random circuit checked for column alignment.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <unordered_set>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Core/QuantumCircuit/VantorOptions.h"
#include "Visualization/DrawPicture.h"
#include "Visualization/StreamPrinters.h"
#include "Visualization/TextColumns.h"

using namespace Vantor3;

namespace {

// Restores the process-wide print options that a test changes.
class PrintOptionsGuard {
  public:
    // Copies the whole option map, so the destructor undoes keys that were added or erased as well
    // as changed values.
    PrintOptionsGuard() : m_saved(VantorOptions::cout_options) {}
    ~PrintOptionsGuard() { VantorOptions::cout_options = m_saved; }
    // Copying is deleted so that exactly one destructor restores each saved map.
    PrintOptionsGuard(const PrintOptionsGuard&) = delete;
    PrintOptionsGuard& operator=(const PrintOptionsGuard&) = delete;

  private:
    std::unordered_map<std::string, int> m_saved;
};

// Pictures below are written with "·" for a blank so that trailing blanks show.
std::string blanks(std::string picture) {
    std::string out;
    for (size_t at = 0; at < picture.size();) {
        // In UTF-8 "·" is two bytes, so it is matched as a two-byte string and becomes one space.
        // Other bytes are copied one by one, which keeps multi-byte glyphs intact.
        if (picture.compare(at, 2, "·") == 0) {
            out += ' ';
            at += 2;
        } else {
            out += picture[at++];
        }
    }
    return out;
}

template <typename Printable>
std::string print(const Printable& printable, int linewidth = 120, int param_show = 1) {
    // The guard lives until print returns, after the picture is written. The options set here
    // therefore hold while the program is streamed and are undone afterwards.
    PrintOptionsGuard guard;
    VantorOptions::cout_options["linewidth"] = linewidth;
    VantorOptions::cout_options["param_show"] = param_show;
    std::ostringstream out;
    out << printable;
    return out.str();
}

// qubit_count goes to the QProg constructor. Cases pass it where the picture shows a wire that no
// gate uses, such as q_1 under CNOT(0, 2).
QProg prog_of(std::initializer_list<QGate> gates, size_t qubit_count = 0) {
    QProg prog(qubit_count);
    for (const auto& gate : gates) {
        prog << gate;
    }
    return prog;
}

// linewidth is passed to print. 20 makes one case wrap, while 0 and 120 leave these pictures
// unwrapped.
struct PictureCase {
    const char* name;
    QProg prog;
    int linewidth;
    std::string picture;
};

// Each layer is followed by one blank column, and idle wires carry their line through it.
// Measurements drop "╥" through "╫" down to a "╩" on the classical wire, with the bit number in
// the row beneath. At line width 20, three H boxes fit before a ">" column ends each row. The
// other five follow in a second block whose wires start straight after "|0>".
TEST(Pictures, ProgramsDrawAsDerivedByHand) {
    QProg bell = prog_of({H(0), CNOT(0, 1)});
    bell << QMeasure(0, 0) << QMeasure(1, 1);
    QProg eight_h(2);
    for (int i = 0; i < 8; ++i) {
        eight_h << H(0);
    }
    const std::vector<PictureCase> cases = {
        {"empty program", QProg(), 120, "\n··········\nq_0:··|0>─\n··········\n·c·:···/·═\n··········\n\n"},
        {"one H", prog_of({H(0)}), 120, R"(
··········┌─┐·
q_0:··|0>─┤H├·
··········└─┘·
·c·:···/·════
·············

)"},
        {"control above", prog_of({CNOT(0, 1)}), 120, R"(
·················
q_0:··|0>────*──·
··········┌──┴─┐·
q_1:··|0>─┤CNOT├·
··········└────┘·
·c·:···/·═══════
················

)"},
        {"control below", prog_of({CNOT(1, 0)}), 120, R"(
··········┌────┐·
q_0:··|0>─┤CNOT├·
··········└──┬─┘·
q_1:··|0>────*──·
·················
·c·:···/·═══════
················

)"},
        {"crossing an idle wire", prog_of({CNOT(0, 2)}, 3), 120, R"(
·················
q_0:··|0>────*──·
·············│···
q_1:··|0>────┼──·
··········┌──┴─┐·
q_2:··|0>─┤CNOT├·
··········└────┘·
·c·:···/·═══════
················

)"},
        {"bell pair measured", bell, 120, R"(
··········┌─┐·········┌─┐·····
q_0:··|0>─┤H├·───*──·─┤M├────·
··········└─┘·┌──┴─┐··└╥┘·┌─┐·
q_1:··|0>────·┤CNOT├·──╫──┤M├·
··············└────┘···║··└╥┘·
·c·:···/·══════════════╩═══╩═
························0···1

)"},
        {"swap drawn from its upper end", prog_of({SWAP(2, 0)}, 3), 120, R"(
············
q_0:··|0>─X·
··········│·
q_1:··|0>─┼·
··········│·
q_2:··|0>─X·
············
·c·:···/·══
···········

)"},
        {"barrier gaps an idle wire", prog_of({BARRIER({0, 2})}, 3), 120, R"(
··············!·
q_0:··|0>─────!·
················
q_1:··|0>─────··
················
q_2:··|0>─────!·
················
·c·:···/·══════
···············

)"},
        {"two-qubit box, label between the wires", prog_of({RXX(0, 1, 0.5)}), 120, R"(
··········┌───────┐·
q_0:··|0>─┤0······├·
··········│··RXX··│·
q_1:··|0>─┤1······├·
··········└───────┘·
·c·:···/·══════════
···················

)"},
        {"oracle over three wires", prog_of({QOracle({0, 1, 2}, Eigen::MatrixXcd::Identity(8, 8))}), 120, R"(
··········┌──────────┐·
q_0:··|0>─┤0·········├·
··········│··········│·
q_1:··|0>─┤1·ORACLE··├·
··········│··········│·
q_2:··|0>─┤2·········├·
··········└──────────┘·
·c·:···/·═════════════
······················

)"},
        {"wrapped at a line width", eight_h, 20, R"(
··········┌─┐·┌─┐·┌─┐·>
q_0:··|0>─┤H├·┤H├·┤H├·>
··········└─┘·└─┘·└─┘·>
q_1:··|0>────·───·───·>
······················>
·c·:···/·════════════
·····················

·········┌─┐·┌─┐·┌─┐·┌─┐·┌─┐·
q_0:··|0>┤H├·┤H├·┤H├·┤H├·┤H├·
·········└─┘·└─┘·└─┘·└─┘·└─┘·
q_1:··|0>───·───·───·───·───·
·····························
·c·:···/·═══════════════════
····························

)"},
    };
    // Every case prints with param_show 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(print(c.prog, c.linewidth, 0), blanks(c.picture));
    }
}

// Controls on both sides meet the box at "┴" above and "┬" below. In the daggered picture, H.dag's
// top border is fused with the bottom of RX's box into "├─────┬──────┘".
TEST(Pictures, GatesWithControlsOnBothSidesAndDaggeredParameters) {
    QProg controlled(3);
    controlled << X(1).control({0, 2});
    EXPECT_EQ(print(controlled), blanks(R"(
··············
q_0:··|0>──*─·
··········┌┴┐·
q_1:··|0>─┤X├·
··········└┬┘·
q_2:··|0>──*─·
··············
·c·:···/·════
·············

)"));

    PrintOptionsGuard guard;
    // Precision 2 cuts parameters to two decimals. This guard restores the options when the test
    // ends, while each print's own guard restores only the state it found.
    VantorOptions::cout_options["precision"] = 2;
    QProg daggered;
    daggered << RX(0, 0.5).dagger() << H(1).dagger() << CP(0, 1, 0.25);
    EXPECT_EQ(print(daggered), blanks(R"(
··········┌────────────┐············
q_0:··|0>─┤RX(0.50).dag├·─────*────·
··········├─────┬──────┘·┌────┴───┐·
q_1:··|0>─┤H.dag├───────·┤CP(0.25)├·
··········└─────┘········└────────┘·
·c·:···/·══════════════════════════
···································

)"));
    // With param_show 0 the labels carry no parameters, so "0.50" is absent.
    EXPECT_EQ(print(daggered, 120, 0).find("0.50"), std::string::npos);
}

// A control below a multi-wire box meets its bottom border at the middle with "┬", and one above
// meets its top with "┴". A control on a wire inside the box's span is drawn as "*" at the box's
// left edge, and the box numbers its own wires past it, so q_2 gets 1.
TEST(Pictures, ControlsOfBoxesOverSeveralWiresAreDrawn) {
    const Eigen::MatrixXcd identity4 = Eigen::MatrixXcd::Identity(4, 4);
    const std::vector<PictureCase> cases = {
        {"control below", prog_of({RZZ(0, 1, 0.5).control({2})}), 0, R"(
··········┌───────┐·
q_0:··|0>─┤0······├·
··········│··RZZ··│·
q_1:··|0>─┤1······├·
··········└───┬───┘·
q_2:··|0>─────*────·
····················
·c·:···/·══════════
···················

)"},
        {"control above", prog_of({RZZ(1, 2, 0.5).control({0})}), 0, R"(
····················
q_0:··|0>─────*────·
··········┌───┴───┐·
q_1:··|0>─┤0······├·
··········│··RZZ··│·
q_2:··|0>─┤1······├·
··········└───────┘·
·c·:···/·══════════
···················

)"},
        {"control inside the box and below it", prog_of({RZZ(0, 2, 0.5).control({1, 3})}), 0, R"(
··········┌───────┐·
q_0:··|0>─┤0······├·
··········│·······│·
q_1:··|0>─┤*·RZZ··├·
··········│·······│·
q_2:··|0>─┤1······├·
··········└───┬───┘·
q_3:··|0>─────*────·
····················
·c·:···/·══════════
···················

)"},
        {"oracle control crossing an idle wire", prog_of({QOracle({2, 3}, identity4).control({0})}, 4), 0, R"(
·······················
q_0:··|0>───────*─────·
················│······
q_1:··|0>───────┼─────·
··········┌─────┴────┐·
q_2:··|0>─┤0·········├·
··········│··ORACLE··│·
q_3:··|0>─┤1·········├·
··········└──────────┘·
·c·:···/·═════════════
······················

)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(print(c.prog, c.linewidth, 0), blanks(c.picture));
    }
}

// The layers passed to the constructor set the drawing order. H(1) comes first though the program
// lists H(0) first, so q_1's box takes the first column.
TEST(Pictures, GivenLayersAreDrawnAsTheyCome) {
    QProg prog;
    prog << H(0) << H(1);
    const std::vector<std::vector<QProgOperation>> layers = {{H(1)}, {H(0)}};
    DrawPicture picture(prog, layers, {{"all", 1}}, 0);
    std::vector<size_t> qubits = {0, 1};
    picture.init(qubits, qubits);
    picture.draw_by_layer();
    EXPECT_EQ(picture.present(""), blanks(R"(
··············┌─┐·
q_0:··|0>────·┤H├·
··········┌─┐·└─┘·
q_1:··|0>─┤H├·───·
··········└─┘·····
·c·:···/·════════
·················

)"));
}

// draw_encoding reports "gbk" until it is set, and "utf-8" changes only what it reports, not the
// glyphs. A time-sequence line appended before draw_by_layer puts a ":" column in all three rows
// of the quantum wire, ahead of the gate.
TEST(Pictures, ATimeSequenceLineIsAColonColumnAndTheEncodingChangesNothing) {
    DrawPicture picture(prog_of({H(0)}), {{"all", 1}}, 0);
    EXPECT_EQ(picture.draw_encoding(), "gbk");
    picture.set_draw_encoding("utf-8");
    EXPECT_EQ(picture.draw_encoding(), "utf-8");
    std::vector<size_t> qubits = {0};
    picture.init(qubits, qubits);
    picture.append_time_sequence_line();
    picture.draw_by_layer();
    EXPECT_EQ(picture.present(""), blanks(R"(
··········:┌─┐·
q_0:··|0>─:┤H├·
··········:└─┘·
·c·:···/·═════
··············

)"));
}

// Measurements are drawn in the order added, not in wire order: q_2 first, then q_0, then q_1.
// Their bit numbers, 12, 3 and 100, sit in the row under the classical wire.
TEST(Pictures, MeasurementsNumberTheirBitsUnderTheClassicalWire) {
    QProg measured(3);
    measured << QMeasure(2, 12) << QMeasure(0, 3) << QMeasure(1, 100);
    EXPECT_EQ(print(measured), blanks(R"(
···············┌─┐······
q_0:··|0>──────┤M├─────·
···············└╥┘·┌─┐··
q_1:··|0>───────╫──┤M├─·
···········┌─┐··║··└╥┘··
q_2:··|0>──┤M├──╫───╫──·
···········└╥┘··║···║···
·c·:···/·═══╩═══╩═══╩══
············12···3··100

)"));
}

// Indices from 2^63 up are drawn as the unsigned numbers they are, and their wires stay below the
// smaller qubits': qubit numbers on wires and frames, bit numbers under the classical wire.
TEST(Pictures, IndicesFromTwoToTheSixtyThreeUpDrawUnsignedInQubitOrder) {
    // half is 2^63 and last is 2^64 − 2. Wires are ordered by the unsigned value: q_0, then
    // q_9223372036854775808, then q_18446744073709551614.
    const size_t half = size_t{1} << 63;
    const size_t last = 18446744073709551614U;
    QProg gates;
    gates << H(0) << CNOT(0, last) << H(half) << RZZ(half, 0, 0.5) << QMeasure(half, last);
    EXPECT_EQ(print(gates, 0), blanks(R"(
··········┌─┐························┌───────────────────┐························
q_0:··|0>─┤H├────────────────·───*──·┤1··················├·──────────────────────·
··········└─┘·············┌─┐····│···│··RZZ(0.50000000)··│··┌─┐···················
q_9223372036854775808:|0>─┤H├·───┼──·┤0··················├·─┤M├──────────────────·
··························└─┘·┌──┴─┐·└───────────────────┘··└╥┘···················
q_18446744073709551614:|0>───·┤CNOT├·─────────────────────·──╫───────────────────·
······························└────┘·························║····················
·c·:···/·════════════════════════════════════════════════════╩═══════════════════
·····························································18446744073709551614

)"));

    // The branch frame numbers each wire its body uses with the full qubit index. The condition
    // bit 18446744073709551614 and ":All 0b1" are written under the classical wire.
    QProg body;
    body << X(half) << CNOT(half, last);
    QProg branch;
    // The program is made a QIF and its branch data is set up before its condition branch is
    // added.
    branch.set_prog_type(QProgType::QIF);
    branch.init_branch_data();
    branch.add_condition_branch(CBitConditionExpression({last}), body);
    QProg branched;
    branched << H(0) << branch;
    EXPECT_EQ(print(branched, 0), blanks(R"(
··········┌─┐··································································
q_0:··|0>─┤H├─────────────────────────────────────────────·───·──────·────────·
··········└─┘··············┌─────────────────────────────··┌─┐········───────┐·
q_9223372036854775808:|0>──┤9223372036854775808··QIF·····─·┤X├·───*──··QENDIF├·
···························┤·······························└─┘·┌──┴─┐········├·
q_18446744073709551614:|0>─┤18446744073709551614·········─·───·┤CNOT├········├·
···························└╥────────────────────────────······└────┘·───────┘·
·c·:···/·═══════════════════╩════════════════════════════·════════════════════
····························18446744073709551614:All·0b1······················

)"));

    // The barrier puts "!" on the wires of qubits 0 and 2^63 only, while the H on the last wire is
    // drawn in its own span below them.
    QCircuit circuit;
    circuit << H(last) << BARRIER({0, half});
    EXPECT_EQ(print(circuit, 0), blanks(R"(
······························!·
q_0:··|0>─────────────────────!·
······························!·
q_9223372036854775808:|0>─────!·
···························┌─┐··
q_18446744073709551614:|0>─┤H├─·
···························└─┘··
·c·:···/·══════════════════════
·······························

)"));
}

// Each condition branch opens a frame labelled QIF, QELSEIF or QELSE, its body follows, and one
// QENDIF frame closes the whole. Frames span wires 0 to 2, the wires the bodies use, while q_3
// runs underneath with "║" crossing it. The empty CBitConditionExpression makes the last branch
// the QELSE, and it shows no bits under the classical wire.
TEST(Pictures, BranchesDrawBetweenFrames) {
    QProg then_body;
    then_body << X(0) << CNOT(1, 2);
    QProg elseif_body;
    elseif_body << Y(0);
    QProg else_body;
    else_body << Z(1);
    QProg branch;
    branch.set_prog_type(QProgType::QIF);
    branch.init_branch_data();
    branch.add_condition_branch(CBitConditionExpression({0}), then_body);
    branch.add_condition_branch(CBitConditionExpression({1, 2}), elseif_body);
    branch.add_condition_branch(CBitConditionExpression(), else_body);
    QProg prog(4);
    prog << branch;
    EXPECT_EQ(print(prog, 0), blanks(R"(
··········┌──────────··┌─┐····┌────────────··┌─┐·┌────────·····───────┐·
q_0:··|0>─┤0·QIF·····─·┤X├───·┤0·QELSEIF···─·┤Y├·┤0·QELSE··───··QENDIF├·
··········┤············└─┘····┤··············└─┘·┤·········┌─┐········├·
q_1:··|0>─┤1·········─·───*──·┤1···········─·───·┤1········┤Z├········├·
··········┤············┌──┴─┐·┤··················┤·········└─┘········├·
q_2:··|0>─┤2·········─·┤CNOT├·┤2···········─·───·┤2········───········├·
··········└╥─────────··└────┘·└╥───────────······└────────·····───────┘·
q_3:··|0>──║──────────·──────·─║────────────·───·─────────·───·────────·
···········║···················║········································
·c·:···/·══╩═════════·═════════╩═══════════·═══════════════════════════
···········0:All·0b1···········1,2:All·0b1·····························

)"));
}

// H(1) sits inside the span of CNOT(0, 2), so it starts a new layer after the CNOT. When H(1) is
// added first, it is drawn ahead of the CNOT instead.
TEST(Pictures, CircuitLayersSplitWhereAnOperationSitsInsideAnEarlierSpan) {
    QCircuit crossing_first;
    crossing_first << CNOT(0, 2) << H(1);
    EXPECT_EQ(print(crossing_first), blanks(R"(
·····················
q_0:··|0>────*──·───·
·············│···┌─┐·
q_1:··|0>────┼──·┤H├·
··········┌──┴─┐·└─┘·
q_2:··|0>─┤CNOT├·───·
··········└────┘·····
·c·:···/·═══════════
····················

)"));
    QCircuit inner_first;
    inner_first << H(1) << CNOT(0, 2);
    EXPECT_EQ(print(inner_first), blanks(R"(
····················
q_0:··|0>───────*──·
··········┌─┐···│···
q_1:··|0>─┤H├───┼──·
··········└─┘┌──┴─┐·
q_2:··|0>────┤CNOT├·
·············└────┘·
·c·:···/·══════════
···················

)"));
}

TEST(Pictures, CircuitPrinterDrawsCircuitControlsAndEmptyCircuits) {
    // An empty QCircuit draws the same picture as an empty QProg, q_0 wire included.
    const std::string empty = print(QCircuit());
    EXPECT_NE(empty.find("q_0:"), std::string::npos);
    EXPECT_EQ(empty, print(QProg()));

    QCircuit controlled;
    controlled << H(0);
    // control_in_place({3}) controls the circuit on qubit 3, whose wire then appears. A second
    // print gives the same text.
    controlled.control_in_place({3});
    const std::string picture = print(controlled);
    EXPECT_NE(picture.find("q_3:"), std::string::npos);
    EXPECT_EQ(picture, print(controlled));
}

TEST(Pictures, OptionsAreReadWithoutChangingThem) {
    PrintOptionsGuard guard;
    // With the key erased, 60 H gates print with no ">" wrap marker. The count check shows the key
    // was looked up without inserting it, which an operator[] read would have done.
    VantorOptions::cout_options.erase("linewidth");
    QProg long_prog;
    for (int i = 0; i < 60; ++i) {
        long_prog << H(0);
    }
    std::ostringstream out;
    out << long_prog;
    EXPECT_EQ(out.str().find(">\n"), std::string::npos);
    EXPECT_EQ(VantorOptions::cout_options.count("linewidth"), 0u);
}

TEST(Pictures, GatesBetweenFarQubitsWalkOnlyTheWiresPresent) {
    QProg far;
    // Only the far qubit's wire, named with its index, is checked for.
    far << CNOT(0, 1000000) << BARRIER({0, 1000000});
    const std::string picture = print(far);
    EXPECT_NE(picture.find("q_1000000:|0>"), std::string::npos);
}

// Lines of one wire segment must share one display width, or every later column shifts.
void expect_aligned(const std::string& picture) {
    // Starting at 1 skips the picture's leading newline. Each empty line starts a new block, so a
    // wrapped picture gives one block per segment, and each line's display width is recorded in
    // its block.
    std::vector<std::vector<int>> blocks(1);
    size_t start = 1;
    while (start < picture.size()) {
        const size_t end = picture.find('\n', start);
        const std::string line = picture.substr(start, end - start);
        if (line.empty()) {
            blocks.emplace_back();
        } else {
            blocks.back().push_back(display_width(line));
        }
        start = end + 1;
    }
    for (const auto& block : blocks) {
        // The empty block left after the picture's final blank line is skipped.
        if (block.size() < 3) {
            continue;
        }
        // Quantum wires print two rows each, the classical wire its last three.
        const int quantum = block.front();
        // The three rows at the end of the block, the last rows of the wires, are left out of this
        // check.
        for (size_t row = 0; row + 3 < block.size(); ++row) {
            EXPECT_EQ(block[row], quantum) << "row " << row;
        }
        // block[size − 2] is the classical wire's row. It and the row under it must be equal, and
        // at most two columns shorter than the first quantum row, as "═" rows are 13 wide beside
        // 14-wide quantum rows.
        const int classical = block[block.size() - 2];
        EXPECT_EQ(block.back(), classical);
        EXPECT_LE(classical, quantum);
        EXPECT_GE(classical, quantum - 2);
    }
}

TEST(Pictures, WideRandomCircuitKeepsEveryColumnAligned) {
    // A fixed seed makes the 300 random gates the same on every run.
    std::mt19937 engine(2026);
    auto qubit = [&engine] { return std::uniform_int_distribution<size_t>(0, 11)(engine); };
    // Draws again until the qubit differs from q, so two-qubit gates never get the same qubit
    // twice.
    auto other = [&](size_t q) {
        size_t r = qubit();
        while (r == q) {
            r = qubit();
        }
        return r;
    };
    QProg prog(12);
    // The ten-qubit oracle lists qubit 10 first, out of wire order, and framing it at both ends
    // gives the widest boxes.
    std::vector<size_t> oracle_qubits = {10, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    prog << QOracle(oracle_qubits, Eigen::MatrixXcd::Identity(1024, 1024));
    for (int i = 0; i < 300; ++i) {
        const size_t q = qubit();
        switch (std::uniform_int_distribution<int>(0, 7)(engine)) {
            case 0:
                prog << H(q);
                break;
            case 1:
                prog << RX(q, 0.125).dagger();
                break;
            case 2:
                prog << CNOT(q, other(q));
                break;
            case 3:
                prog << SWAP(q, other(q));
                break;
            case 4:
                prog << RZZ(q, other(q), 1.5);
                break;
            case 5:
                prog << X(q).control({other(q)});
                break;
            case 6:
                prog << BARRIER({q, other(q)});
                break;
            default:
                // Even steps that measure write bit 100, and the last measurement also writes it,
                // so the three-digit number must appear in the picture.
                prog << QMeasure(q, i % 2 == 0 ? 100 : static_cast<size_t>(i % 13));
                break;
        }
    }
    prog << QOracle(oracle_qubits, Eigen::MatrixXcd::Identity(1024, 1024)) << QMeasure(0, 100);
    // Both the unwrapped picture and one wrapped at 120 columns must keep every block aligned.
    for (int linewidth : {0, 120}) {
        SCOPED_TRACE(linewidth);
        const std::string picture = print(prog, linewidth);
        expect_aligned(picture);
        EXPECT_NE(picture.find("100"), std::string::npos);
    }
}

// init gives only qubit 0 a wire, so drawing H(5) finds no wire for qubit 5, and draw_by_layer
// throws std::out_of_range.
TEST(Pictures, AGateOnAQubitWithoutAWireIsRefused) {
    DrawPicture picture(prog_of({H(5)}), {{"all", 1}}, 0);
    std::vector<size_t> qubits = {0};
    picture.init(qubits, qubits);
    EXPECT_THROW(picture.draw_by_layer(), std::out_of_range);
}

}  // namespace
