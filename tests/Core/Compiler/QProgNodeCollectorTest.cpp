#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Core/Compiler/QProgNodeCollector.h"

namespace {

using VantorCompiler::QProgNodeCollector;

// The gate type numbers the lookup gives, written out as numbers rather than taken from the enumeration.
struct NamedType {
    const char* name;
    std::int32_t value;
};

const NamedType gate_type_names[] = {
    {"GATE_NOP", 0}, {"GATE_UNDEFINED", 1},
    {"P0", 2},       {"P1", 3},
    {"P00", 24},     {"P11", 25},
    {"I", 4},        {"X", 5},
    {"Y", 6},        {"Z", 7},
    {"X1", 8},       {"Y1", 9},
    {"Z1", 10},      {"H", 11},
    {"T", 12},       {"S", 13},
    {"P", 15},       {"RX", 16},
    {"RY", 17},      {"CRX", 48},
    {"CRY", 49},     {"CRZ", 50},
    {"RPHI", 19},    {"RPhi", 19},
    {"rphi", 19},    {"U1", 20},
    {"U2", 21},      {"U3", 22},
    {"U4", 23},      {"CU", 28},
    {"CNOT", 26},    {"CZ", 27},
    {"CP", 29},      {"RXX", 32},
    {"RYY", 31},     {"RZZ", 33},
    {"RZX", 34},     {"ISWAP", 35},
    {"SQISWAP", 36}, {"SWAP", 37},
    {"ORACLE", 38},  {"TOFFOLI", 39},
    {"BARRIER", 55}, {"IDLE", 58},
};

TEST(QProgNodeCollector, GateTypeByNameCoversEveryNameOfTheTable) {
    for (const NamedType& entry : gate_type_names) {
        EXPECT_EQ(static_cast<std::int32_t>(QProgNodeCollector::get_gate_type_by_name(entry.name)),
                  entry.value)
            << entry.name;
    }
}

TEST(QProgNodeCollector, GateTypeByNameGivesNopForOtherNames) {
    // Names are compared byte for byte: other cases and the reader's alternative gate names are no types.
    for (const char* name : {"", "h", "cnot", "Rphi", "RPHI ", "crx", "CX", "TOFFOLI2", "MEASURE"}) {
        EXPECT_EQ(static_cast<std::int32_t>(QProgNodeCollector::get_gate_type_by_name(name)), 0) << name;
    }
}

}  // namespace
