#include <gtest/gtest.h>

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
        const Vantor3::QGate gate = PauliWithQbit(BasePauli(letter), 7).to_qgate();
        EXPECT_EQ(gate.gate_type(), type);
        EXPECT_EQ(gate.target_qubits(), std::vector<size_t>{7});
        EXPECT_TRUE(gate.control_qubits().empty());
        EXPECT_TRUE(gate.parameters().empty());
        EXPECT_FALSE(gate.is_dagger());
    }
}
