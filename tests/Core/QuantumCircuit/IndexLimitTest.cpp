/*
 * Tests the guard on index counts. A count of qubits or classical bits is the largest index plus
 * one, so an index equal to the size_t maximum would wrap the count to zero and must be refused.
 * The refusal message names the owner and the kind of index. Each case compares the thrown text,
 * captured by error_text, against that message. The cases cover circuits, programs, measurements,
 * Kraus operations, marker programs and both remap forms, and the remap test also checks that a
 * refused remap leaves the circuit or program unchanged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <string>

#include "Core/QuantumCircuit/IndexLimit.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QMeasure.h"
#include "Support/ErrorCapture.h"

using namespace Vantor3;
using test_support::error_text;

namespace {

// The one index whose count, index plus one, would wrap to zero. Since
// count_through(largest_index) equals last, largest_index is last - 1.
constexpr size_t last = std::numeric_limits<size_t>::max();

// The text of an index refused by the count it would wrap.
std::string refused(const std::string& owner, const std::string& what) {
    // The digits are those of `last` and `last - 1` for a 64-bit size_t, so the expected text
    // holds only at that width.
    return owner + ": " + what + " index 18446744073709551615 is out of range (at most 18446744073709551614).";
}

// The public constructor checks nothing, so it is how a gate on the last index still gets into a list.
QGate unchecked_h(size_t qubit) { return QGate(GateType::H, {qubit}, {}); }

}  // namespace

TEST(IndexLimit, CountIsIndexPlusOneUpToTheLargestIndex) {
    EXPECT_EQ(count_through(0, "QProg", "qubit"), 1u);
    EXPECT_EQ(count_through(largest_index, "QProg", "qubit"), last);
    // Zero gives a count of 1 and largest_index gives `last`, the top of the range; one index more
    // would wrap, so it throws.
    EXPECT_EQ(error_text([] { count_through(last, "QProg", "qubit"); }), refused("QProg", "qubit"));
}

TEST(IndexLimit, ProgramsCountMeasurementsUpToTheLargestIndex) {
    QProg prog;
    prog << QMeasure(Qubit(largest_index), CBit(largest_index));
    EXPECT_EQ(prog.qubits_num(), last);
    EXPECT_EQ(prog.cbits_num(), last);
}

TEST(IndexLimit, CountsOfCircuitsAndProgramsNeverWrap) {
    const struct {
        std::string what;
        std::function<void()> count;
        std::string message;
    } cases[] = {
        {"circuit of a gate", [] { (QCircuit() << unchecked_h(last)).qubits(); }, refused("QCircuit", "qubit")},
        {"circuit of a controlled gate",
         [] { (QCircuit() << unchecked_h(0).add_control(last)).qubits(); },
         refused("QCircuit", "qubit")},
        {"program of a gate", [] { (QProg() << unchecked_h(last)).qubits_num(); }, refused("QProg", "qubit")},
        {"program of a controlled circuit",
         [] { (QProg() << (QCircuit() << unchecked_h(0)).control(last)).qubits(); },
         refused("QProg", "qubit")},
        {"program of a measured qubit",
         [] { (QProg() << QMeasure(Qubit(last), CBit(0))).qubits_num(); },
         refused("QProg", "qubit")},
        {"program of a measured bit",
         [] { (QProg() << QMeasure(Qubit(0), CBit(last))).cbits_num(); },
         refused("QProg", "classical bit")},
        {"program of a Kraus operation",
         [] { (QProg() << Karus({last}, {})).qubits_num(); },
         refused("QProg", "qubit")},
        {"declared qubits of a marker program",
         [] { QProg::get_prog(QProgType::QELSE, {0, last}, CBitConditionExpression()); },
         refused("QProg", "qubit")},
    };
    // Each case only asks for a count of a structure that holds `last`, so any throw comes from
    // counting; the label is printed when a case fails.
    for (const auto& c : cases) {
        EXPECT_EQ(error_text(c.count), c.message) << c.what;
    }
}

TEST(IndexLimit, RemapsOntoTheLastIndexAreRefusedBeforeAnyChange) {
    QCircuit circuit;
    circuit << unchecked_h(0);
    // The only qubit would move onto `last`, which the checked remap refuses.
    EXPECT_EQ(error_text([&] { circuit.remap(std::map<size_t, size_t>{{0, last}}); }),
              refused("QCircuit::remap", "qubit"));
    // The circuit still uses qubit 0, so the check ran before any gate was renumbered.
    EXPECT_EQ(circuit.qubits(), std::vector<size_t>{0});

    QProg prog;
    prog << unchecked_h(0) << QMeasure(Qubit(0), CBit(1));
    const std::string name = prog.name();
    using Map = std::map<size_t, size_t>;
    EXPECT_EQ(error_text([&] { prog.remap(Map{{0, last}}, Map{}); }), refused("QProg::remap", "qubit"));
    // The classical-bit map is checked separately and refused under its own name.
    EXPECT_EQ(error_text([&] { prog.remap(Map{}, Map{{1, last}}); }), refused("QProg::remap", "classical bit"));
    // Name, qubits and bits are all as before, so neither refused remap changed or rebuilt the
    // program.
    EXPECT_EQ(prog.name(), name);
    EXPECT_EQ(prog.qubits(), std::vector<size_t>{0});
    EXPECT_EQ(prog.cbits(), std::vector<size_t>{1});
}
