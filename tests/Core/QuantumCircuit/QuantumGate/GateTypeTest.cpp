/*
 * Pins down the gate-name tables, the integer ranges covered by the single- and two-qubit
 * predicates, and the default print options in VantorOptions. Type-to-name and name-to-type must
 * agree, and lookup of a name or code that is absent must throw std::out_of_range.
 */
#include <gtest/gtest.h>

#include <set>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/VantorOptions.h"

using namespace Vantor3;

TEST(GateTypeTables, SizesMatchTheNamedKinds) {
    EXPECT_EQ(gate_type_to_name.size(), 43u);
    // The name map has one more entry than the type map: the alias "RPhi", which maps to RPHI
    // while RPHI's own name is "RPHI". The round-trip test below makes the other 43 names
    // distinct, giving 43 + 1 = 44.
    EXPECT_EQ(gate_name_to_type.size(), 44u);
    EXPECT_EQ(noise_model_to_name.size(), 7u);
}

TEST(GateTypeTables, EveryNameMapsBackToItsType) {
    for (const auto& [type, name] : gate_type_to_name) {
        EXPECT_EQ(gate_name_to_type.at(name), type) << name;
    }
}

TEST(GateTypeTables, SpellingsAndAliases) {
    EXPECT_EQ(gate_type_to_name.at(GateType::RPHI), "RPHI");
    EXPECT_EQ(gate_name_to_type.at("RPHI"), GateType::RPHI);
    EXPECT_EQ(gate_name_to_type.at("RPhi"), GateType::RPHI);
    EXPECT_EQ(gate_type_to_name.at(GateType::Measure), "Measure");
    EXPECT_EQ(gate_name_to_type.at("Measure"), GateType::Measure);
    // Name lookup is case-sensitive, and the only second spelling is "RPhi".
    EXPECT_EQ(gate_name_to_type.count("MEASURE"), 0u);
    EXPECT_EQ(gate_name_to_type.count("measure"), 0u);
    EXPECT_EQ(gate_name_to_type.count("rphi"), 0u);
    EXPECT_EQ(gate_type_to_name.at(GateType::GATE_NOP), "GATE_NOP");
    EXPECT_EQ(gate_type_to_name.at(GateType::IDLE), "IDLE");
    EXPECT_EQ(noise_model_to_name.at(BIT_PHASE_FLIP_OPRATOR), "BIT_PHASE_FLIP_OPRATOR");
}

TEST(GateTypeTables, UnnamedKindsThrowMapAt) {
    // These codes have no name, and neither do negative codes. at() must throw, not insert a
    // default, and the test expects the exception text "map::at".
    for (int value : {14, 40, 47, 54, 59, -1}) {
        try {
            (void)gate_type_to_name.at(static_cast<GateType>(value));
            FAIL() << value;
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "map::at");
        }
    }
}

TEST(GateTypeArity, PredicatesHoldExactlyOnTheirSets) {
    std::set<int> single;
    std::set<int> two;
    // Codes 4-13 and 15-23 are single-qubit, skipping 14, and 26-37 are two-qubit.
    for (int v = 4; v <= 13; ++v) single.insert(v);
    for (int v = 15; v <= 23; ++v) single.insert(v);
    for (int v = 26; v <= 37; ++v) two.insert(v);
    // The scan runs far below and above the enum's codes, so the predicates must be false there,
    // not only on unlisted codes inside the range.
    for (int v = -5; v <= 1100; ++v) {
        const auto type = static_cast<GateType>(v);
        EXPECT_EQ(is_single_gate(type), single.count(v) == 1) << v;
        EXPECT_EQ(is_double_gate(type), two.count(v) == 1) << v;
    }
}

TEST(VantorOptionsDefaults, HoldTheThreePrintOptions) {
    // Exactly three keys, precision 8, param_show 1 and linewidth 120, so an added key or changed
    // default fails here.
    EXPECT_EQ(VantorOptions::cout_options.size(), 3u);
    EXPECT_EQ(VantorOptions::cout_options.at("precision"), 8);
    EXPECT_EQ(VantorOptions::cout_options.at("param_show"), 1);
    EXPECT_EQ(VantorOptions::cout_options.at("linewidth"), 120);
}
