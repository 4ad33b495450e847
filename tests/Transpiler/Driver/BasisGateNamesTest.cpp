/*
 * Checks resolve_basic_gates, which turns gate names into gate types in list order, with repeats
 * kept and "RPhi" taken as RPHI. Otherwise it fails on the first name it does not know and quotes
 * the whole list in the message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/ErrorCapture.h"
#include "Transpiler/Driver/BasisGateNames.h"

namespace {

using Vantor3::GateType;
using Vantor3::resolve_basic_gates;

TEST(BasisGateNames, ResolveInListOrderWithRepeatsAndRPhi) {
    EXPECT_EQ(resolve_basic_gates({"U3", "CNOT", "RPhi", "U3", "CZ"}),
              (std::vector<GateType>{GateType::U3, GateType::CNOT, GateType::RPHI, GateType::U3, GateType::CZ}));
    // An empty name list resolves to an empty basis rather than to an error.
    EXPECT_TRUE(resolve_basic_gates({}).empty());
}

TEST(BasisGateNames, FirstUnknownNameIsReportedWithTheWholeList) {
    struct Case {
        std::vector<std::string> names;
        std::string expected;
    };
    // Seventeen names make the quoted list stop after its sixteenth entry with "...", while size
    // still counts all seventeen.
    std::vector<std::string> seventeen = {"H", "X", "Y", "Z", "S", "T", "RX", "RY", "RZ", "U1", "U2", "U3", "U4",
                                          "CNOT", "CZ", "SWAP", "BOGUS"};
    // Lookup is case-sensitive ("cnot" fails though "CNOT" resolves), and only the first unknown
    // name is quoted, so "A" is reported and "B" is not.
    const std::vector<Case> cases = {
        {{"CNOT", "FOO"}, "Transpiler: unsupported basic gate 'FOO'. basic_gates=[CNOT,FOO], size=2."},
        {{"cnot", "U3"}, "Transpiler: unsupported basic gate 'cnot'. basic_gates=[cnot,U3], size=2."},
        {{"A", "B"}, "Transpiler: unsupported basic gate 'A'. basic_gates=[A,B], size=2."},
        {seventeen,
         "Transpiler: unsupported basic gate 'BOGUS'. "
         "basic_gates=[H,X,Y,Z,S,T,RX,RY,RZ,U1,U2,U3,U4,CNOT,CZ,SWAP,...], size=17."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(test_support::error_text([&] { resolve_basic_gates(c.names); }), c.expected);
    }
}

}  // namespace
