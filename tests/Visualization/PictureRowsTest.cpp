/*
 * Tests DrawPicture's row and qubit helpers directly. merge fuses an upper text row into the row
 * below it, glyph by glyph. has_overlap, is_qubit_in_vec and get_qvec_difference answer set
 * questions about qubit indices. append_gate_param extends a label from an operation. present
 * writes pictures to a file, using the order construct, init, draw_by_layer, present that the last
 * test runs for each program.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <variant>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Visualization/DrawPicture.h"

using namespace Vantor3;

namespace {

// upper is the row above, lower the row it is fused into, and fused is what lower must become.
struct MergeCase {
    const char* rule;
    std::string upper;
    std::string lower;
    std::string fused;
};

// A blank yields the other row's glyph, except that a barrier "!" over a blank gives a blank. Two
// corners, or a corner and a line, become the tee or cross they form. Pairs with no fused form
// give "@". Columns pair by glyph, not byte, so ":┐" over "─ " gives "@┐". The longer row's tail
// is copied.
TEST(PictureRows, MergeFusesEachColumnByItsRule) {
    const std::vector<MergeCase> cases = {
        {"blank over blank", " ", " ", " "},
        {"blank over barrier", " ", "!", " "},
        {"blank over box glyph", " ", "┌", "┌"},
        {"blank over anything else", " ", "R", "R"},
        {"colon over colon", ":", ":", ":"},
        {"colon over blank", ":", " ", ":"},
        {"barrier over barrier", "!", "!", "!"},
        {"barrier over blank", "!", " ", " "},
        {"wrap over wrap", ">", ">", ">"},
        {"wrap over blank", ">", " ", ">"},
        {"box glyph over blank", "└", " ", "└"},
        {"other byte over blank", "X", " ", "X"},
        {"barrier over line", "!", "─", "─"},
        {"same glyph", "│", "│", "│"},
        {"corner over corner: tee left", "┘", "┐", "┤"},
        {"corner over corner: cross", "┘", "┌", "┼"},
        {"corner over line: tee up", "┘", "─", "┴"},
        {"corner over corner: tee right", "└", "┌", "├"},
        {"corner over corner: cross from the left", "└", "┐", "┼"},
        {"left corner over line: tee up", "└", "─", "┴"},
        {"line over a right corner", "─", "┌", "┬"},
        {"line over a left corner", "─", "┐", "┬"},
        {"line over barrier", "─", "!", "─"},
        {"control line over a box connector", "│", "┴", "┴"},
        {"box connector over control line", "┬", "│", "┬"},
        {"measurement over its line", "╥", "║", "╥"},
        {"no fused form", "┐", "─", "@"},
        {"no fused form between one-byte and glyph keeps columns", ":┐", "─ ", "@┐"},
        {"upper longer: rest copied", "          └─┘ ", "             ", "          └─┘ "},
        {"lower longer: rest copied", "  ", "  ┌┐", "  ┌┐"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        std::string lower = c.lower;
        // merge writes its result into its second argument, so a copy of the case's lower row is
        // passed and then compared.
        DrawPicture::merge(c.upper, lower);
        EXPECT_EQ(lower, c.fused);
    }
}

TEST(PictureRows, OverlapIsOfTheQubitsWithTheRanges) {
    // True when a qubit of the list falls in a range given by its two ends. 1 lies in 0..2, but
    // neither 0 nor 2 lies in 1..1. An empty qubit list overlaps nothing.
    EXPECT_TRUE(DrawPicture::has_overlap({1}, {{0, 2}}));
    EXPECT_FALSE(DrawPicture::has_overlap({0, 2}, {{1, 1}}));
    EXPECT_FALSE(DrawPicture::has_overlap({}, {{0, 9}}));
}

TEST(PictureRows, QubitListHelpers) {
    EXPECT_TRUE(DrawPicture::is_qubit_in_vec(3, {1, 3}));
    EXPECT_FALSE(DrawPicture::is_qubit_in_vec(2, {1, 3}));
    // A negative qubit widens with its sign.
    EXPECT_TRUE(DrawPicture::is_qubit_in_vec(-1, {SIZE_MAX}));
    // get_qvec_difference sorts both arguments in place and returns what is in a but not in b,
    // keeping duplicates. {5,1,3,1} minus {3,0} gives {1,1,5}, and a and b are left sorted.
    std::vector<size_t> a = {5, 1, 3, 1};
    std::vector<size_t> b = {3, 0};
    EXPECT_EQ(DrawPicture::get_qvec_difference(a, b), (std::vector<size_t>{1, 1, 5}));
    EXPECT_EQ(a, (std::vector<size_t>{1, 1, 3, 5}));
    EXPECT_EQ(b, (std::vector<size_t>{0, 3}));
}

TEST(PictureRows, GateLabelsFromAnOperationNeedAGate) {
    // A picture of an empty program with no options and width 0 is enough to call
    // append_gate_param.
    const DrawPicture picture(QProg(), {}, 0);
    std::string label = "RX";
    // Parameters are appended with eight decimals, and a daggered gate gets ".dag". A measurement
    // holds no gate in the operation's variant, so reading one throws std::bad_variant_access.
    picture.append_gate_param(label, QProgOperation(RX(0, 0.5).dagger()));
    EXPECT_EQ(label, "RX(0.50000000).dag");
    EXPECT_THROW(picture.append_gate_param(label, QProgOperation(QMeasure(0, 0))), std::bad_variant_access);
}

std::string read_file(const std::string& path) {
    // Binary mode reads the bytes as written, newlines included, for an exact comparison.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The picture file is one per process, so everything about it is checked in this one test.
TEST(PictureRows, PictureFileGetsEveryPictureWithSeparators) {
    // Both files are removed first so that output left by an earlier run is not read back.
    const std::string path = ::testing::TempDir() + "vantor3_pictures.txt";
    const std::string other = ::testing::TempDir() + "vantor3_other_pictures.txt";
    std::remove(path.c_str());
    std::remove(other.c_str());
    // Runs the order a picture needs: construct, init with the program's qubits as both lists,
    // draw_by_layer, then present. present returns the picture text and writes to the file named.
    auto picture_of = [](const QProg& prog, const std::string& file) {
        DrawPicture picture(prog, {{"all", 1}}, 120);
        std::vector<size_t> qubits = prog.qubits();
        picture.init(qubits, qubits);
        picture.draw_by_layer();
        return picture.present(file);
    };
    QProg first;
    first << H(0);
    QProg second;
    second << X(0);
    // The largest qubit index there is, written unsigned.
    QProg third;
    third << H(0) << H(18446744073709551614U);
    const std::string first_text = picture_of(first, path);
    const std::string second_text = picture_of(second, other);
    const std::string third_text = picture_of(third, path);
    // All three pictures land in the first file named, and the second file is never created. Each
    // picture is followed by a newline. Between pictures sits an end marker numbered 0, 1 and so
    // on by a count shared across calls; the last picture has no marker after it.
    EXPECT_EQ(read_file(path),
              first_text + "\n" +
                  "\n\n\n//-----------------------  QCircuit_0 END -----------------------\n\n\n" +
                  second_text + "\n" +
                  "\n\n\n//-----------------------  QCircuit_1 END -----------------------\n\n\n" +
                  third_text + "\n");
    // Qubit 18446744073709551614 gets a wire named with its full unsigned value, drawn after q_0's
    // wire.
    const size_t largest_wire = third_text.find("q_18446744073709551614:|0>─┤H├");
    ASSERT_NE(largest_wire, std::string::npos) << third_text;
    EXPECT_LT(third_text.find("q_0:"), largest_wire);
    EXPECT_FALSE(std::ifstream(other).good());
    std::remove(path.c_str());
}

}  // namespace
