// Writing a program, reading the text back and writing again gives the same text and the same gates, for
// random programs of every gate kind the reader knows, with controls, daggered and controlled circuits,
// measurements, branches and loops; and the same final states when both programs run from every basis
// state with the same measurement draws.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "Core/QuantumMachine/RandomGeneratorSeed.h"
#include "Support/Assertions.h"
#include "Support/DenseReference.h"
#include "Support/ProgramBuilders.h"
#include "Support/RandomStates.h"

namespace {

using namespace Vantor3;
using test_support::angle;
using test_support::distinct_qubits;

constexpr size_t data_qubits = 3;
constexpr size_t all_qubits = 5;

// Every kind the reader has a keyword for.
const std::vector<GateType> readable_kinds = {
    GateType::H,       GateType::X,    GateType::T,    GateType::S,       GateType::Y,       GateType::Z,
    GateType::X1,      GateType::Y1,   GateType::Z1,   GateType::I,       GateType::P,       GateType::RX,
    GateType::RY,      GateType::RZ,   GateType::U1,   GateType::U2,      GateType::RPHI,    GateType::U3,
    GateType::U4,      GateType::CNOT, GateType::CZ,   GateType::ISWAP,   GateType::SQISWAP, GateType::SWAP,
    GateType::CP,      GateType::RXX,  GateType::RYY,  GateType::RZZ,     GateType::RZX,     GateType::CU,
    GateType::TOFFOLI, GateType::ECHO, GateType::IDLE, GateType::BARRIER,
};

// Controls, when the gate gets any, are drawn from `controls`.
QGate random_gate(std::mt19937_64& rng, const std::vector<size_t>& controls) {
    const GateType type = readable_kinds[rng() % readable_kinds.size()];
    auto& factory = QGateImplementation::getInstance();
    if (type == GateType::BARRIER) {
        return factory.implement(GateType::BARRIER,
                                 distinct_qubits(rng, data_qubits, 1 + rng() % data_qubits), {}, {});
    }
    const GateShape shape = *fixed_gate_shape(type);
    std::vector<double> params;
    for (size_t i = 0; i < shape.parameters; ++i) {
        params.push_back(type == GateType::IDLE ? static_cast<double>(rng() % 7) : angle(rng));
    }
    QGate gate = factory.implement(type, distinct_qubits(rng, data_qubits, shape.targets), {}, params);
    const bool plain = is_wait(type);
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
                    branch.add_condition_branch(last_is_else
                                                    ? CBitConditionExpression()
                                                    : CBitConditionExpression({k, k + 1 + rng() % 3}),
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

// The final state of one run from the basis state `basis` (bit q for qubit q) with the draws of `seed`, or
// the text of the error the run ends with (a loop that never stops).
struct RunOutcome {
    std::vector<std::complex<double>> final_state;
    std::string error;
};

RunOutcome run_from_basis_state(const QProg& prog, size_t basis, std::uint64_t seed) {
    QProg prepared(all_qubits);
    for (size_t q = 0; q < all_qubits; ++q) {
        if ((basis >> q) & 1U) prepared << X(q);
    }
    prepared << prog;
    CPUQVM<double> machine;
    seed_random_generator19937(seed);
    try {
        machine.run(prepared, 1, NoiseModel());
    } catch (const std::runtime_error& error) {
        return {{}, error.what()};
    }
    return {machine.result().final_state, {}};
}

bool measures_or_branches(const QProg& prog) {
    const std::string text = prog.tamrelir(17);
    return text.find("MEASURE") != std::string::npos || text.find("QIF") != std::string::npos ||
           text.find("QWHILE") != std::string::npos;
}

TEST(IRRoundTrip, WriteReadWriteGivesTheSameTextAndUnitary) {
    std::mt19937_64 rng(20261212);
    const test_support::Qubits qubits = test_support::all_qubits(all_qubits);
    for (int trial = 0; trial < 1000; ++trial) {
        const QProg written = random_program(rng);
        const std::string text = written.tamrelir(17);
        const QProg read(text, false);
        ASSERT_EQ(read.tamrelir(17), text) << "trial " << trial;
        ASSERT_TRUE(test_support::matrices_near(test_support::unitary(read.gate_operations(false), qubits),
                                                test_support::unitary(written.gate_operations(false), qubits),
                                                1e-10))
            << text;
    }
}

TEST(IRRoundTrip, ProgramsWithMeasurementsReachTheSameFinalStatesFromEveryBasisState) {
    std::mt19937_64 rng(20261213);
    int checked = 0;
    for (int trial = 0; trial < 1000; ++trial) {
        const QProg written = random_program(rng);
        if (!measures_or_branches(written)) continue;
        const QProg read(written.tamrelir(17), false);
        ++checked;
        for (size_t basis = 0; basis < (size_t{1} << all_qubits); ++basis) {
            const std::uint64_t seed = rng();
            const RunOutcome expected = run_from_basis_state(written, basis, seed);
            const RunOutcome actual = run_from_basis_state(read, basis, seed);
            ASSERT_EQ(actual.error, expected.error) << written.tamrelir(17);
            ASSERT_EQ(actual.final_state.size(), expected.final_state.size()) << written.tamrelir(17);
            for (size_t i = 0; i < expected.final_state.size(); ++i) {
                ASSERT_LT(std::abs(actual.final_state[i] - expected.final_state[i]), 1e-10)
                    << "basis state " << basis << ", amplitude " << i << "\n"
                    << written.tamrelir(17);
            }
        }
    }
    // Most random programs measure, branch or loop; the comparison must not have passed vacuously.
    EXPECT_GT(checked, 500);
}

// Every gate kind, plain, daggered and controlled: the writer either writes text that reads back to a
// program whose text and unitary are the same, or refuses the gate at write time naming it. Only the kinds
// the reader has no statement for are refused.
TEST(IRRoundTrip, EveryGateKindReadsBackOrIsRefusedByName) {
    const std::set<GateType> refused = {GateType::P0,  GateType::P1, GateType::P00,
                                        GateType::P11, GateType::MS, GateType::ORACLE};
    const std::vector<double> angles = {0.3, -1.1, 0.7, 2.0};
    const test_support::Qubits qubits = test_support::all_qubits(4);
    size_t kinds_written = 0;
    for (int code = 0; code <= static_cast<int>(GateType::IDLE); ++code) {
        const auto type = static_cast<GateType>(code);
        std::optional<QGate> made;
        testing::internal::CaptureStderr();
        try {
            if (type == GateType::ORACLE) {
                made = QOracle({0, 1}, test_support::gate_matrix(GateType::CU, angles, 2));
            } else if (type == GateType::BARRIER) {
                made = QGateImplementation::getInstance().implement(type, {2, 0}, {}, {});
            } else if (const auto shape = fixed_gate_shape(type)) {
                std::vector<double> params(angles.begin(),
                                           angles.begin() + static_cast<long>(shape->parameters));
                if (type == GateType::IDLE) params = {3};
                made = QGateImplementation::getInstance().implement(
                    type, test_support::all_qubits(shape->targets), {}, params);
            }
        } catch (const std::runtime_error&) {
        }
        testing::internal::GetCapturedStderr();
        if (!made) continue;
        ++kinds_written;
        for (int variant = 0; variant < 3; ++variant) {
            QGate gate = *made;
            if (variant == 1) gate.set_dagger(true);
            if (variant == 2) {
                // Barriers and waits take no controls.
                if (is_wait(type)) continue;
                gate = gate.control(std::vector<size_t>{3});
            }
            QProg written;
            written << gate;
            std::string text;
            try {
                text = written.tamrelir(17);
            } catch (const std::runtime_error& error) {
                EXPECT_TRUE(refused.count(type)) << code << ": " << error.what();
                EXPECT_NE(std::string(error.what()).find(" " + gate.name() + ":"), std::string::npos)
                    << error.what();
                continue;
            }
            EXPECT_FALSE(refused.count(type)) << text;
            const QProg read(text, false);
            EXPECT_EQ(read.tamrelir(17), text);
            EXPECT_TRUE(test_support::matrices_near(
                test_support::unitary(read.gate_operations(false), qubits),
                test_support::unitary(written.gate_operations(false), qubits), 1e-10))
                << text;
        }
    }
    // The kinds with a name and a matrix or a wait: 34 readable ones and the 6 refused.
    EXPECT_EQ(kinds_written, 40u);
}

}  // namespace
