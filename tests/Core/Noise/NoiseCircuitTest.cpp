/*
 * Tests the noise rewriter, which turns a program into one noisy trajectory under a NoiseModel:
 * each gate is followed by the errors registered for it, Pauli errors as a drawn error circuit and
 * Kraus errors as a Karus operation, and measurements pick up read-out matrices. Rewritten
 * programs are compared as lists of short texts made by describe, so structure, qubit order,
 * dagger marks and controls show up in plain strings. A table of cases with certain draws fixes
 * the exact output, while other tests check nested daggers and controls, the Kronecker layout of
 * two-qubit Kraus errors, draw statistics, refused inputs, recovery after a failure and
 * independence between threads. Draws come from noise_circuit_engine(), which some tests seed so
 * their runs repeat.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "Core/Noise/ErrorFactories.h"
#include "Core/Noise/KrausOracle.h"
#include "Core/Noise/NoiseCircuit.h"
#include "Core/Noise/NoiseRandom.h"
#include "Core/Noise/NoiseUtils.h"
#include "Core/QuantumCircuit/CBitConditionExpression.h"
#include "Support/ErrorCapture.h"
#include "Support/ProgramBuilders.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"

using namespace Vantor3;
using KrausOracle::error_text;
using KrausOracle::from_column_major;
using KrausOracle::kron;
using KrausOracle::Matrix;

namespace {
using Qubits = std::vector<size_t>;
using ReadOut = NoiseModel::ReadOutMatrix;

const ReadOut kIdentityReadOut{{1.0, 0.0}, {0.0, 1.0}};
// The two non-identity matrices differ, so a measurement's description shows whether the all-qubit
// or the per-qubit entry reached it.
const ReadOut kAllQubits{{0.9, 0.1}, {0.2, 0.8}};
const ReadOut kQubitTwo{{0.7, 0.3}, {0.4, 0.6}};

std::string join(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The separator goes before every part but the first: {"a","b"} with "," gives "a,b", and
        // an empty list gives "".
        text += (i > 0 ? separator : "") + parts[i];
    }
    return text;
}

std::string describe_qubits(const Qubits& qubits) {
    std::vector<std::string> parts;
    for (size_t q : qubits) {
        parts.push_back(std::to_string(q));
    }
    return join(parts, ",");
}

// Gates as "X(0|1,3)+", error circuits as "[X(3) X(0)]", Kraus operations as "K(2,0)x4", measurements
// as "M(2->0)" followed by their read-out matrix when it is not the identity.
std::string describe(const QProgOperation& operation) {
    // std::visit calls the overload matching the alternative the operation holds; gates use the
    // shared test description, where "+" marks a dagger and "|" precedes the controls.
    struct Describe {
        std::string operator()(const QGate& gate) const { return test_support::describe(gate); }
        std::string operator()(const QCircuit& circuit) const {
            // An error circuit is shown as its gates in brackets, so a Pauli draw that produced no
            // gate reads "[]".
            return fmt::format("[{}]", join(test_support::describe(circuit.gate_operations(false)), " "));
        }
        std::string operator()(const Karus& karus) const {
            // Only the qubits and the operator count are shown; the matrices themselves are
            // checked against the dense reference in a separate test.
            return fmt::format("K({})x{}", describe_qubits(karus.qubits()), karus.karus_matrices().size());
        }
        std::string operator()(const QMeasure& measure) const {
            std::string text = fmt::format("M({}->{})", measure.get_qubit(), measure.get_cbit().index);
            const ReadOut& r = measure.get_read_out_probs();
            // The matrix is printed only when it differs from the identity, so a measurement the
            // model left alone reads just "M(q->c)".
            if (r != kIdentityReadOut) {
                text += fmt::format(" r[{},{};{},{}]", r[0][0], r[0][1], r[1][0], r[1][1]);
            }
            return text;
        }
        // A nested program that survived the rewrite would show up as "program", so flattening is
        // visible in the expected lists.
        std::string operator()(const QProg&) const { return "program"; }
    };
    return std::visit(Describe{}, operation);
}

// Only the top-level operations are listed, in order; nested circuits are shown through the
// QCircuit overload.
std::vector<std::string> describe(const QProg& prog) {
    std::vector<std::string> texts;
    for (const auto& operation : prog.operation_list()) {
        texts.push_back(describe(operation));
    }
    return texts;
}

QMeasure measure(size_t qubit, size_t cbit) { return QMeasure(Qubit(qubit), CBit(cbit)); }

// The amplitude-damping operators diag(1, sqrt(1 - p)) and sqrt(p) |0><1|.
std::vector<Matrix> damping_operators(double p) {
    // Reference operators for amplitude damping. For p = 0.2, d0 = diag(1, sqrt(0.8) ≈ 0.894) and
    // d1 has sqrt(0.2) ≈ 0.447 at row 0, column 1.
    Matrix d0 = Matrix::Zero(2, 2);
    d0(0, 0) = 1.0;
    d0(1, 1) = std::sqrt(1.0 - p);
    Matrix d1 = Matrix::Zero(2, 2);
    d1(0, 1) = std::sqrt(p);
    return {d0, d1};
}

// Builds a QIF program with one branch conditioned on the given classical bits; the rewriter
// refuses such programs.
QProg branch_on(const Qubits& cbits, const QProg& body) {
    QProg prog;
    prog.set_prog_type(QProgType::QIF);
    prog.init_branch_data();
    prog.add_condition_branch(CBitConditionExpression(cbits), body);
    return prog;
}

// Builds a QWHILE program that repeats body while the condition on the given bits holds, another
// shape the rewriter refuses.
QProg loop_on(const Qubits& cbits, const QProg& body) {
    QProg prog;
    prog.set_prog_type(QProgType::QWHILE);
    prog.set_while_condition(CBitConditionExpression(cbits));
    prog << body;
    return prog;
}

// The circuit of the program fixtures below: X(0) controlled by 3, in a circuit controlled by 1,
// daggered.
QCircuit controlled_daggered_x() {
    // The inner control 3 belongs to the gate and the outer control 1 to the circuit, so after
    // flattening the gate carries both and the dagger mark.
    QCircuit circuit;
    circuit << X(0).control(Qubits{3});
    circuit.control_in_place({1});
    return circuit.dagger();
}

// register_noise fills an empty model, build fills an empty program, and expected is the
// description of the rewrite.
struct RewriteCase {
    const char* name;
    std::function<void(NoiseModel&)> register_noise;
    std::function<void(QProg&)> build;
    std::vector<std::string> expected;
};

// Certain draws only (weights 0 or 1), so every rewrite gives the same program.
const std::vector<RewriteCase>& rewrite_cases() {
    // Built once and kept; the lambdas capture nothing, so the table holds no state between tests.
    static const std::vector<RewriteCase> cases{
        {"Pauli flip follows its gate",
         [](NoiseModel& m) { m.add_quantum_error(pauli_x_error(1), GateType::H, {0}); },
         [](QProg& p) { p << H(0) << measure(0, 0); },
         {"H(0)", "[X(0)]", "M(0->0)"}},
        {"a Pauli draw of I leaves an empty error circuit",
         [](NoiseModel& m) { m.add_all_qubit_quantum_error(pauli_x_error(0), GateType::H); },
         [](QProg& p) { p << H(0); },
         {"H(0)", "[]"}},
        {"Kraus error on a two-qubit gate acts on both qubits",
         [](NoiseModel& m) { m.add_all_qubit_quantum_error(amplitude_damping_error(0.2), GateType::CNOT); },
         [](QProg& p) { p << CNOT(0, 1); },
         {"CNOT(0,1)", "K(0,1)x4"}},
        {"Pauli pair on a two-qubit gate; a pair outside the registered qubits stays bare",
         [](NoiseModel& m) {
             // The error is registered on qubits {1, 2}: CZ(2,1) matches in reversed order and
             // gets Z on each qubit, the gate's first qubit first, while CZ(2,3) has no entry.
             m.add_quantum_error(pauli_z_error(1), GateType::CZ, {1, 2});
         },
         [](QProg& p) { p << CZ(2, 1) << CZ(2, 3); },
         {"CZ(2,1)", "[Z(2) Z(1)]", "CZ(2,3)"}},
        {"errors of one gate follow in registration order",
         [](NoiseModel& m) {
             // Two errors on the same gate and qubit: the Pauli draw comes out first as a circuit,
             // then the Kraus operation, in the order registered.
             m.add_quantum_error(pauli_y_error(1), GateType::X, {0});
             m.add_quantum_error(amplitude_damping_error(0.5), GateType::X, {0});
         },
         [](QProg& p) { p << X(0); },
         {"X(0)", "[Y(0)]", "K(0)x2"}},
        {"a gate on a qubit without errors is copied bare",
         [](NoiseModel& m) { m.add_quantum_error(pauli_x_error(1), GateType::X, {0}); },
         [](QProg& p) { p << X(1) << X(0); },
         {"X(1)", "X(0)", "[X(0)]"}},
        {"barriers are left out",
         [](NoiseModel& m) { m.add_all_qubit_quantum_error(pauli_x_error(1), GateType::H); },
         [](QProg& p) {
             // The barrier produces no operation; the H gates on both sides still get their
             // errors.
             p << H(0) << BARRIER({0, 1}) << H(1);
         },
         {"H(0)", "[X(0)]", "H(1)", "[X(1)]"}},
        {"read-out matrices: the qubit's own, else the all-qubit one",
         [](NoiseModel& m) {
             // Qubit 2 has its own matrix, which wins over the all-qubit one; qubit 5 has none, so
             // it falls back to the all-qubit matrix.
             m.add_all_qubit_read_out_error(kAllQubits);
             m.add_read_out_error(kQubitTwo, 2);
         },
         [](QProg& p) { p << measure(2, 0) << measure(5, 1); },
         {"M(2->0) r[0.7,0.3;0.4,0.6]", "M(5->1) r[0.9,0.1;0.2,0.8]"}},
        {"without a read-out entry a measurement keeps its matrix",
         [](NoiseModel& m) { m.add_read_out_error(kQubitTwo, 2); },
         [](QProg& p) { p << measure(0, 0); },
         {"M(0->0)"}},
        {"a daggered circuit comes out reversed, each gate daggered and followed by its errors",
         [](NoiseModel& m) { m.add_all_qubit_quantum_error(pauli_z_error(1), GateType::S); },
         [](QProg& p) {
             // Daggering reverses the order, so T comes out first; only S has an error and it
             // follows S's daggered form.
             QCircuit circuit;
             circuit << H(0) << S(1) << T(0);
             p << circuit.dagger();
         },
         {"T(0)+", "S(1)+", "[Z(1)]", "H(0)+"}},
        {"enclosing controls join the gate; its errors stay on its own qubits, the controls first",
         [](NoiseModel& m) { m.add_all_qubit_quantum_error(pauli_x_error(1), GateType::X); },
         [](QProg& p) { p << controlled_daggered_x(); },
         {"X(0|1,3)+", "[X(3) X(0)]"}},
        {"enclosing controls do not select the error entry",
         [](NoiseModel& m) { m.add_quantum_error(pauli_x_error(1), GateType::H, {2}); },
         [](QProg& p) {
             // The error is registered on qubit 2, which here is only a control; the gate's target
             // 0 has no entry, so no error follows.
             QCircuit circuit;
             circuit << H(0);
             circuit.control_in_place({2});
             p << circuit;
         },
         {"H(0|2)"}},
        {"a one-qubit Kraus error on a controlled gate acts on control and target",
         [](NoiseModel& m) { m.add_all_qubit_quantum_error(amplitude_damping_error(0.3), GateType::RX); },
         [](QProg& p) { p << RX(0, 0.5).control(Qubits{2}); },
         {"RX(0|2)", "K(2,0)x4"}},
        {"nested plain programs come out flattened",
         [](NoiseModel& m) { m.add_all_qubit_read_out_error(kAllQubits); },
         [](QProg& p) {
             // The nested program's operations are spliced in place, and its measurement gets the
             // same all-qubit read-out as the outer one.
             QProg nested;
             nested << H(1) << measure(1, 1);
             p << X(0) << nested << measure(0, 0);
         },
         {"X(0)", "H(1)", "M(1->1) r[0.9,0.1;0.2,0.8]", "M(0->0) r[0.9,0.1;0.2,0.8]"}},
    };
    return cases;
}

QProg build(const RewriteCase& c) {
    QProg prog;
    c.build(prog);
    return prog;
}

NoiseModel model_of(const RewriteCase& c) {
    NoiseModel model;
    c.register_noise(model);
    return model;
}

}  // namespace

// After each rewrite the traversal state must be back to no dagger and no controls, or the next
// case would inherit them.
TEST(NoiseCircuitRewrite, TableOfProgramsWithTheirNoisyForms) {
    noise_circuit_engine().seed(7);
    for (const auto& c : rewrite_cases()) {
        NoiseCircuit rewriter(model_of(c));
        const QProg prog = build(c);
        EXPECT_EQ(describe(rewriter.rewrite(prog)), c.expected) << c.name;
        EXPECT_FALSE(rewriter.traversal().dagger) << c.name;
        EXPECT_TRUE(rewriter.traversal().control_stack.empty()) << c.name;
    }
}

// The second rewrite of the same program gives the same operations in a program with a new name,
// so results are not appended to the first output.
TEST(NoiseCircuitRewrite, EveryRewriteStartsAFreshProgram) {
    const auto& c = rewrite_cases().front();
    NoiseCircuit rewriter(model_of(c));
    const QProg prog = build(c);
    rewriter.rewrite(prog);
    const std::string first_name = rewriter.noisy_prog().name();
    EXPECT_EQ(describe(rewriter.rewrite(prog)), c.expected);
    EXPECT_NE(rewriter.noisy_prog().name(), first_name);
}

TEST(NoiseCircuitRewrite, GatesComeOutAsTheFlatGateListOfTheirCircuit) {
    QCircuit inner;
    inner << S(2) << T(0) << CNOT(0, 2);
    QCircuit outer;
    outer << H(0) << inner.dagger() << U3(2, 0.1, 0.2, 0.3).control(Qubits{0});
    outer.control_in_place({1});
    QCircuit program_circuit;
    program_circuit << outer.dagger() << RY(1, 0.4);
    QProg prog;
    prog << program_circuit;

    NoiseModel model;
    model.add_all_qubit_read_out_error(kAllQubits);
    NoiseCircuit rewriter(model);
    // The outer dagger reverses outer: the controlled U3 comes first, daggered and with controls 0
    // and 1; inner was daggered twice, so S, T and CNOT return in order without a mark; H ends
    // daggered; every gate of outer gains control 1, and RY, outside it, has none.
    const std::vector<std::string> expected{"U3(2|0,1)+",  "S(2|1)",  "T(0|1)",
                                            "CNOT(0,2|1)", "H(0|1)+", "RY(1)"};
    EXPECT_EQ(describe(rewriter.rewrite(prog)), expected);

    // The same sequence, controls in ascending order, is what the circuit means.
    std::vector<std::string> flat;
    // Each control list goes through NoiseUtils::unique_vector before being reattached, so the
    // circuit's own flat gate list is put in the same control form as the rewrite's output.
    for (QGate gate : program_circuit.gate_operations(false)) {
        Qubits controls = gate.control_qubits();
        NoiseUtils::unique_vector(controls);
        flat.push_back(test_support::describe(gate.control(controls)));
    }
    EXPECT_EQ(flat, expected);
}

TEST(NoiseCircuitRewrite, KrausErrorsOfPairsAreKroneckerProductsFirstQubitFirst) {
    // On CNOT the model holds e (x) e; on a controlled one-qubit gate the rewriter widens e itself.
    for (const auto& [type, gate] :
         {std::pair{GateType::CNOT, CNOT(0, 1)}, std::pair{GateType::RX, RX(0, 0.5).control(Qubits{2})}}) {
        NoiseModel model;
        model.add_all_qubit_quantum_error(amplitude_damping_error(0.2), type);
        QProg prog;
        prog << gate;
        NoiseCircuit rewriter(model);
        const auto& operations = rewriter.rewrite(prog).operation_list();
        ASSERT_EQ(operations.size(), 2u);
        const Karus& karus = std::get<Karus>(operations[1]);
        // For RX(0|2) the qubits are (2, 0), so the Kraus operation lists the control before the
        // target, as the gate does.
        EXPECT_EQ(karus.qubits(), gate.qubits());
        const std::vector<Matrix> d = damping_operators(0.2);
        ASSERT_EQ(karus.karus_matrices().size(), 4u);
        // Entry 2 * i + j must equal kron(d[i], d[j]), so the operator of the first listed qubit
        // is the left factor and the first index varies slowest.
        for (size_t i = 0; i < 2; ++i) {
            for (size_t j = 0; j < 2; ++j) {
                const Matrix difference =
                    from_column_major(karus.karus_matrices()[2 * i + j]) - kron(d[i], d[j]);
                // 1e-12 allows only rounding differences between the library's product and the
                // dense one.
                EXPECT_LT(difference.cwiseAbs().maxCoeff(), 1e-12) << i << j;
            }
        }
    }
}

TEST(NoiseCircuitRewrite, PauliDrawsFollowTheWeightsShotByShot) {
    // Each rewrite is one trajectory: the flip appears in a binomial share of the rewrites
    // (20000 shots at p = 0.3, within 6 standard deviations).
    noise_circuit_engine().seed(99);
    NoiseModel model;
    model.add_all_qubit_quantum_error(pauli_x_error(0.3), GateType::H);
    QProg prog;
    prog << H(0);
    NoiseCircuit rewriter(model);
    const int shots = 20000;
    int flips = 0;
    for (int shot = 0; shot < shots; ++shot) {
        const auto texts = describe(rewriter.rewrite(prog));
        ASSERT_EQ(texts.size(), 2u);
        // Each trajectory holds either no flip or exactly one X on qubit 0; any other text fails
        // at once.
        ASSERT_TRUE(texts[1] == "[]" || texts[1] == "[X(0)]") << texts[1];
        flips += texts[1] == "[X(0)]" ? 1 : 0;
    }
    // Expected flips are 0.3 * 20000 = 6000, with standard deviation sqrt(20000 * 0.3 * 0.7) ≈
    // 64.8, so the allowed band is about ±389.
    EXPECT_NEAR(flips, 0.3 * shots, 6 * std::sqrt(shots * 0.3 * 0.7));
}

TEST(NoiseCircuitFailures, ProgramsAndErrorsTheRewriterRefuses) {
    struct Case {
        const char* name;
        std::function<void(NoiseModel&)> register_noise;
        std::function<void(QProg&)> build;
        std::string message;
    };
    // body is captured by reference in the branch and loop cases; it lives until the end of the
    // test, past every use.
    QProg body;
    body << H(0);
    const std::vector<Case> cases{
        {"a Kraus operation in the input", [](NoiseModel&) {},
         [](QProg& p) {
             p << Karus({0}, {{1.0, 0.0, 0.0, 1.0}});
         },
         "must be implemented by subclass."},
        {"a branch on a classical bit", [](NoiseModel&) {}, [&](QProg& p) { p << branch_on({0}, body); },
         "must be implemented by subclass."},
        {"a loop with a body", [](NoiseModel&) {}, [&](QProg& p) { p << loop_on({0}, body); },
         "must be implemented by subclass."},
        {"a branch program given as the program", [](NoiseModel&) {},
         [&](QProg& p) { p = branch_on({0}, body); }, "must be implemented by subclass."},
        {"a Pauli error on a gate of three qubits",
         [](NoiseModel& m) { m.add_all_qubit_quantum_error(pauli_x_error(1), GateType::X); },
         [](QProg& p) {
             // X with two controls acts on three qubits; an error registered for X can only be
             // widened to two, so the rewrite is refused.
             p << X(0).control(Qubits{1, 2});
         },
         "error_ops and qubits error."},
        {"a Kraus error on a gate of three qubits",
         [](NoiseModel& m) { m.add_all_qubit_quantum_error(amplitude_damping_error(0.1), GateType::X); },
         [](QProg& p) {
             p << X(0).control(Qubits{1, 2});
         },
         "karus matrices and qubits error."},
    };
    for (const auto& c : cases) {
        NoiseModel model;
        c.register_noise(model);
        QProg prog;
        c.build(prog);
        NoiseCircuit rewriter(model);
        // The refusal also writes to standard error; it is captured here only to keep the test
        // output quiet and then discarded.
        testing::internal::CaptureStderr();
        EXPECT_EQ(error_text([&] { rewriter.rewrite(prog); }), c.message) << c.name;
        testing::internal::GetCapturedStderr();
    }
}

TEST(NoiseCircuitFailures, AFailedRewriteLeavesTheNextOneUntouched) {
    // The failure happens inside a daggered, controlled circuit, leaving dagger and controls set.
    NoiseModel model;
    model.add_all_qubit_quantum_error(pauli_x_error(1), GateType::X);
    QCircuit failing;
    failing << X(0).control(Qubits{2, 3});
    failing.control_in_place({1});
    QProg bad;
    bad << H(4) << failing.dagger();
    NoiseCircuit rewriter(model);
    // The failure is thrown while the rewriter is inside the daggered circuit with controls set.
    EXPECT_EQ(error_text([&] { rewriter.rewrite(bad); }), "error_ops and qubits error.");

    QProg good;
    good << X(0);
    // Left-over state would show in the text: a stale dagger as "X(0)+", stale controls as
    // "X(0|...)".
    EXPECT_EQ(describe(rewriter.rewrite(good)), (std::vector<std::string>{"X(0)", "[X(0)]"}));
}

TEST(NoiseCircuitThreads, RewritersOnSeveralThreadsDoNotDisturbEachOther) {
    // Each thread owns a rewriter and draws from its own engine. The draws differ between threads,
    // but every rewrite must have the program's structure with the error on the right qubit.
    NoiseModel model;
    model.add_all_qubit_quantum_error(pauli_x_error(0.5), GateType::H);
    model.add_all_qubit_quantum_error(amplitude_damping_error(0.1), GateType::CNOT);
    model.add_all_qubit_read_out_error(kAllQubits);

    constexpr size_t kThreads = 4;
    // Each thread writes only its own slot of failures and flips, while the model is shared by
    // reference and only read.
    std::vector<std::string> failures(kThreads);
    std::vector<int> flips(kThreads, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            QProg prog;
            QCircuit circuit;
            circuit << H(t) << CNOT(t, t + 1);
            // Qubits t and t + 1 differ per thread, so output carrying another thread's qubits
            // would not match bare.
            prog << circuit.dagger() << measure(t, t);
            const std::string flip = fmt::format("[X({})]", t);
            // Order after the dagger: CNOT daggered, its Kraus error, H daggered, H's random error
            // slot (blank here), then the measurement with the all-qubit read-out.
            const std::vector<std::string> bare{fmt::format("CNOT({},{})+", t, t + 1),
                                                fmt::format("K({},{})x4", t, t + 1), fmt::format("H({})+", t),
                                                "", fmt::format("M({}->{}) r[0.9,0.1;0.2,0.8]", t, t)};
            NoiseCircuit rewriter(model);
            for (int shot = 0; shot < 500 && failures[t].empty(); ++shot) {
                std::vector<std::string> texts = describe(rewriter.rewrite(prog));
                // Slot 3 is the only random part; a valid draw is counted and blanked so the rest
                // can be compared with bare as a whole.
                if (texts.size() == bare.size() && (texts[3] == "[]" || texts[3] == flip)) {
                    flips[t] += texts[3] == flip ? 1 : 0;
                    texts[3].clear();
                }
                // The loop stops at the first mismatch, keeping that rewrite's text for the
                // report.
                if (texts != bare) {
                    failures[t] = join(texts, " ");
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // With 500 draws at p = 0.5 the standard deviation is sqrt(125) ≈ 11.2, so the band is about
    // 250 ± 67.
    for (size_t t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], "") << "thread " << t;
        // 500 draws at p = 0.5: within 6 standard deviations of 250.
        EXPECT_NEAR(flips[t], 250, 6 * std::sqrt(125.0)) << "thread " << t;
    }
}
