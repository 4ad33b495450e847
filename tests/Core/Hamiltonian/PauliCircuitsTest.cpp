#include <gtest/gtest.h>

#include "Core/Hamiltonian/PauliOperator.h"
#include "Core/Hamiltonian/PauliTerm.h"

using Vantor3::GateType;
using Vantor3::HamiltonianPauli::BasePauli;
using Vantor3::HamiltonianPauli::PauliWithQbit;

TEST(PauliCircuitForms, EachLetterBecomesItsGateOnItsQubit) {
    const std::vector<std::pair<BasePauli::Type, GateType>> letters = {{BasePauli::I, GateType::I},
                                                                       {BasePauli::X, GateType::X},
                                                                       {BasePauli::Y, GateType::Y},
                                                                       {BasePauli::Z, GateType::Z}};
    for (const auto& [letter, type] : letters) {
        // Qubit 7 is the only target, and the gate must have no controls, no parameters and no
        // dagger flag.
        const Vantor3::QGate gate = PauliWithQbit(BasePauli(letter), 7).to_qgate();
        EXPECT_EQ(gate.gate_type(), type);
        EXPECT_EQ(gate.target_qubits(), std::vector<size_t>{7});
        EXPECT_TRUE(gate.control_qubits().empty());
        EXPECT_TRUE(gate.parameters().empty());
        EXPECT_FALSE(gate.is_dagger());
    }
}

namespace {

// The circuit's gates as (type, target) in order.
std::vector<std::pair<GateType, size_t>> gate_list(const Vantor3::QCircuit& circuit) {
    std::vector<std::pair<GateType, size_t>> gates;
    // A failed EXPECT here marks the calling test as failed, but collection goes on; at(0) throws
    // rather than reading past an empty target list.
    for (const Vantor3::QGate& gate : circuit.gate_operations(false)) {
        EXPECT_EQ(gate.target_qubits().size(), 1u);
        EXPECT_TRUE(gate.control_qubits().empty());
        gates.emplace_back(gate.gate_type(), gate.target_qubits().at(0));
    }
    return gates;
}

}  // namespace

TEST(PauliCircuitForms, TermCircuitsHoldOneGatePerQubit) {
    using Vantor3::HamiltonianPauli::PauliTerm;
    using Gates = std::vector<std::pair<GateType, size_t>>;
    struct Case {
        PauliTerm term;
        Gates expected;
    };
    PauliTerm raised("X0", 2.0);
    raised.set_max_qbit_idx(2);
    const std::vector<Case> cases = {
        {PauliTerm("Z2", 1.0), {{GateType::I, 0}, {GateType::I, 1}, {GateType::Z, 2}}},
        {PauliTerm(), {{GateType::I, 0}}},
        {PauliTerm("Y1 X0", 1.0), {{GateType::X, 0}, {GateType::Y, 1}}},
        {raised, {{GateType::X, 0}, {GateType::I, 1}, {GateType::I, 2}}},
    };
    for (const Case& c : cases) {
        // compact_str names the failing term in the message.
        EXPECT_EQ(gate_list(c.term.to_qcircuit()), c.expected) << c.term.compact_str();
        const auto [circuit, coef] = c.term.to_qcircuit_with_coef();
        EXPECT_EQ(gate_list(circuit), c.expected);
        EXPECT_EQ(coef, c.term.coef());
    }
}

TEST(PauliCircuitForms, OperatorCircuitsFollowIndexOrder) {
    const Vantor3::PauliOperator op(std::vector<std::string>{"Z1", "X0"},
                                    {std::complex<double>(0.5, 1.0), -2.0});
    const auto circuits = op.to_qcircuits();
    ASSERT_EQ(circuits.size(), 2u);
    EXPECT_EQ(gate_list(circuits[0].first),
              (std::vector<std::pair<GateType, size_t>>{{GateType::I, 0}, {GateType::Z, 1}}));
    EXPECT_EQ(circuits[0].second, std::complex<double>(0.5, 1.0));
    EXPECT_EQ(gate_list(circuits[1].first),
              (std::vector<std::pair<GateType, size_t>>{{GateType::X, 0}, {GateType::I, 1}}));
    EXPECT_EQ(circuits[1].second, std::complex<double>(-2.0));
    EXPECT_TRUE(Vantor3::PauliOperator().to_qcircuits().empty());
}
