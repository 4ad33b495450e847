// Writing a program, reading the text back and writing again gives the same text and the same gates, for
// random programs of every gate kind the reader knows, with controls, daggered and controlled circuits,
// measurements, branches and loops.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "Core/QuantumCircuit/ProgramReference.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"

namespace {

using namespace Vantor3;
using program_reference::angle;
using program_reference::distinct_qubits;

constexpr size_t data_qubits = 3;
constexpr size_t all_qubits = 5;

struct Kind {
    GateType type;
    size_t qubits;
    size_t parameters;
};

const std::vector<Kind> readable_kinds = {
    {GateType::H, 1, 0},     {GateType::X, 1, 0},      {GateType::T, 1, 0},     {GateType::S, 1, 0},
    {GateType::Y, 1, 0},     {GateType::Z, 1, 0},      {GateType::X1, 1, 0},    {GateType::Y1, 1, 0},
    {GateType::Z1, 1, 0},    {GateType::I, 1, 0},      {GateType::P, 1, 1},     {GateType::RX, 1, 1},
    {GateType::RY, 1, 1},    {GateType::RZ, 1, 1},     {GateType::U1, 1, 1},    {GateType::U2, 1, 2},
    {GateType::RPHI, 1, 2},  {GateType::U3, 1, 3},     {GateType::U4, 1, 4},    {GateType::CNOT, 2, 0},
    {GateType::CZ, 2, 0},    {GateType::ISWAP, 2, 0},  {GateType::SQISWAP, 2, 0}, {GateType::SWAP, 2, 0},
    {GateType::CP, 2, 1},    {GateType::RXX, 2, 1},    {GateType::RYY, 2, 1},   {GateType::RZZ, 2, 1},
    {GateType::RZX, 2, 1},   {GateType::CU, 2, 4},     {GateType::TOFFOLI, 3, 0}, {GateType::ECHO, 1, 1},
    {GateType::IDLE, 1, 1},  {GateType::BARRIER, 0, 0},
};

// Controls, when the gate gets any, are drawn from `controls`.
QGate random_gate(std::mt19937_64& rng, const std::vector<size_t>& controls) {
    const Kind& kind = readable_kinds[rng() % readable_kinds.size()];
    auto& factory = QGateImplementation::getInstance();
    if (kind.type == GateType::BARRIER) {
        return factory.implement(GateType::BARRIER, distinct_qubits(rng, data_qubits, 1 + rng() % data_qubits), {},
                                 {});
    }
    std::vector<double> params;
    for (size_t i = 0; i < kind.parameters; ++i) {
        params.push_back(kind.type == GateType::IDLE ? static_cast<double>(rng() % 7) : angle(rng));
    }
    QGate gate = factory.implement(kind.type, distinct_qubits(rng, data_qubits, kind.qubits), {}, params);
    const bool plain = kind.type == GateType::ECHO || kind.type == GateType::IDLE;
    if (!plain && rng() % 3 == 0) {
        std::vector<size_t> chosen = controls;
        std::shuffle(chosen.begin(), chosen.end(), rng);
        chosen.resize(1 + rng() % chosen.size());
        gate = gate.control(chosen);
    }
    if (rng() % 2 == 0) {
        gate.set_dagger(true);
    }
    return gate;
}

// Gates on the data qubits, controlled by qubit 3; a circuit's own control is qubit 4.
QCircuit random_circuit(std::mt19937_64& rng, int depth) {
    QCircuit circuit;
    const size_t count = 1 + rng() % 4;
    for (size_t i = 0; i < count; ++i) {
        if (depth > 0 && rng() % 4 == 0) {
            circuit << random_circuit(rng, depth - 1);
        } else {
            circuit << random_gate(rng, {3});
        }
    }
    if (rng() % 2 == 0) {
        circuit.dagger_in_place();
    }
    if (depth == 1 && rng() % 2 == 0) {
        circuit.control_in_place({4});
    }
    return circuit;
}

QProg random_body(std::mt19937_64& rng) {
    QProg body;
    for (size_t i = 0; i < 1 + rng() % 3; ++i) {
        body << random_gate(rng, {3, 4});
    }
    return body;
}

QProg random_program(std::mt19937_64& rng) {
    QProg prog;
    const size_t count = 1 + rng() % 8;
    for (size_t i = 0; i < count; ++i) {
        switch (rng() % 10) {
            case 0:
            case 1:
                prog << random_circuit(rng, 1);
                break;
            case 2:
                prog << QMeasure(rng() % all_qubits, rng() % 4);
                break;
            case 3: {
                QProg branch;
                branch.set_prog_type(QProgType::QIF);
                branch.init_branch_data();
                const size_t arms = 1 + rng() % 3;
                for (size_t k = 0; k < arms; ++k) {
                    const bool last_is_else = k + 1 == arms && k > 0 && rng() % 2 == 0;
                    branch.add_condition_branch(
                        last_is_else ? CBitConditionExpression() : CBitConditionExpression({k, k + 1 + rng() % 3}),
                        random_body(rng));
                }
                prog << branch;
                break;
            }
            case 4: {
                QProg loop;
                loop.set_prog_type(QProgType::QWHILE);
                loop.set_while_condition(CBitConditionExpression({rng() % 4}));
                loop << random_body(rng);
                prog << loop;
                break;
            }
            default:
                prog << random_gate(rng, {4, 3});
                break;
        }
    }
    return prog;
}

TEST(IRRoundTrip, WriteReadWriteGivesTheSameTextAndUnitary) {
    std::mt19937_64 rng(20261212);
    std::vector<size_t> qubits(all_qubits);
    for (size_t q = 0; q < all_qubits; ++q) {
        qubits[q] = q;
    }
    for (int trial = 0; trial < 1000; ++trial) {
        const QProg written = random_program(rng);
        const std::string text = written.tamrelir(17);
        const QProg read(text, false);
        ASSERT_EQ(read.tamrelir(17), text) << "trial " << trial;
        const auto expected = program_reference::unitary(written.gate_operations(false), qubits);
        const auto actual = program_reference::unitary(read.gate_operations(false), qubits);
        ASSERT_LT((expected - actual).cwiseAbs().maxCoeff(), 1e-10) << text;
    }
}

}  // namespace
