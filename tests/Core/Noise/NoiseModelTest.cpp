/*
 * Tests how NoiseModel registers and answers for errors: quantum errors per gate type on listed
 * qubits or on all qubits, and read-out matrices per qubit or under -1 for every qubit. Queries go
 * through check and get_quantum_error, and results are compared by Pauli tables, where a two-qubit
 * entry holds an error tensored with itself. Refused registrations are checked both for their
 * message and, through snapshot, for leaving every answer of the model unchanged. Several refusals
 * also print a line to standard error, which the tests capture and match.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "Core/Noise/ErrorFactories.h"
#include "Core/Noise/KrausOracle.h"
#include "Core/Noise/NoiseModel.h"

using namespace Vantor3;
using KrausOracle::error_text;

namespace {
using Qubits = std::vector<size_t>;
using ReadOut = NoiseModel::ReadOutMatrix;

// Errors told apart by their Pauli tables.
std::vector<PauliWeights> tables(const std::vector<QuantumError>& errors) {
    // Errors are compared through their Pauli weight tables, which differ between the errors used
    // here.
    std::vector<PauliWeights> result;
    for (const auto& error : errors) {
        result.push_back(error.error_ops());
    }
    return result;
}

// Two-qubit entries hold the error tensored with itself, so this is the table such an entry should
// have.
PauliWeights pair_table(const QuantumError& error) { return error.tensor(error).error_ops(); }

// e1 and e2 have different tables, so a query's result shows which registration answered.
const QuantumError e1 = pauli_x_error(0.1);
const QuantumError e2 = pauli_z_error(0.2);

// Everything the model answers for a few gates, to show that a refused call changed nothing.
std::string snapshot(const NoiseModel& model) {
    // For 4 gate types times 3 qubit lists, records whether check matches and how many errors are
    // stored, calling get_quantum_error only after a match because it throws when nothing is
    // found; the read-out count ends the string.
    std::string text = model.is_enabled() ? "enabled;" : "disabled;";
    for (GateType type : {GateType::X, GateType::H, GateType::CNOT, GateType::CZ}) {
        for (const Qubits& qubits : {Qubits{0, 1}, Qubits{1, 2}, Qubits{2, 0}}) {
            text += model.check(type, qubits) ? "1" : "0";
            text +=
                std::to_string(model.check(type, qubits) ? model.get_quantum_error(type, qubits).size() : 0);
        }
    }
    return text + std::to_string(model.read_out_errors().size());
}
}  // namespace

TEST(NoiseModelRegistration, EnabledByAnyErrorOrReadOutMatrix) {
    NoiseModel model;
    // An empty model is disabled; one read-out matrix or one quantum error is enough to enable it.
    EXPECT_FALSE(model.is_enabled());
    NoiseModel read_out_only;
    read_out_only.add_all_qubit_read_out_error({{0.9, 0.1}, {0.2, 0.8}});
    EXPECT_TRUE(read_out_only.is_enabled());
    model.add_quantum_error(e1, GateType::CZ, {0, 1});
    EXPECT_TRUE(model.is_enabled());
}

TEST(NoiseModelLookup, TableOfRegistrationsAndQueries) {
    struct Query {
        GateType type;
        Qubits qubits;
        bool checked;
        // checked is the expected answer of check; errors is what get_quantum_error should return,
        // and the two can disagree.
        std::vector<PauliWeights> errors;  // empty: get_quantum_error finds nothing
    };
    struct Case {
        const char* name;
        std::function<void(NoiseModel&)> setup;
        std::vector<Query> queries;
    };
    const std::vector<Case> cases = {
        {"later single-qubit registrations also cover earlier qubits",
         [](NoiseModel& m) {
             // Registering on qubit 1 also adds e2 to qubit 0's list, so qubit 0 answers with both
             // errors in order.
             m.add_quantum_error(e1, GateType::X, {0});
             m.add_quantum_error(e2, GateType::X, {1});
         },
         {{GateType::X, {0}, true, {e1.error_ops(), e2.error_ops()}},
          {GateType::X, {1}, true, {e2.error_ops()}},
          {GateType::X, {2}, false, {}},
          {GateType::Y, {0}, false, {}}}},
        {"pairs of every two listed qubits, in either order",
         [](NoiseModel& m) {
             // Three listed qubits register every pair among them in both orders; a pair with an
             // unlisted qubit, or another gate type, does not match.
             m.add_quantum_error(e1, GateType::CNOT, {0, 1, 2});
         },
         {{GateType::CNOT, {2, 0}, true, {pair_table(e1)}},
          {GateType::CNOT, {1, 2}, true, {pair_table(e1)}},
          {GateType::CNOT, {0, 3}, false, {}},
          {GateType::CZ, {0, 1}, false, {}}}},
        {"all-qubit entry created first answers for a later specific qubit",
         [](NoiseModel& m) {
             // The all-qubit entry answers for qubit 0 although check says no; qubit 1 becomes
             // checked, but the later e2 is not added to its errors.
             m.add_all_qubit_quantum_error(e1, GateType::H);
             m.add_quantum_error(e2, GateType::H, {1});
         },
         {{GateType::H, {0}, false, {e1.error_ops()}}, {GateType::H, {1}, true, {e1.error_ops()}}}},
        {"specific pair created first shadows a later all-pairs entry",
         [](NoiseModel& m) {
             // The all-pairs registration reaches the new pair {2,3} but leaves the existing pair
             // {1,0} with e1 alone.
             m.add_quantum_error(e1, GateType::CZ, {0, 1});
             m.add_all_qubit_quantum_error(e2, GateType::CZ);
         },
         {{GateType::CZ, {2, 3}, true, {pair_table(e2)}}, {GateType::CZ, {1, 0}, true, {pair_table(e1)}}}},
        {"a single-qubit gate with a control is looked up by its first qubit",
         [](NoiseModel& m) { m.add_quantum_error(e1, GateType::X, {3}); },
         {{GateType::X, {3, 0}, true, {e1.error_ops()}}, {GateType::X, {0, 3}, false, {}}}},
        {"one list of types registers each of them",
         [](NoiseModel& m) {
             // Each type gets the error in its own arity: RX the one-qubit table, SWAP the pair
             // table.
             m.add_all_qubit_quantum_error(e2, std::vector<GateType>{GateType::RX, GateType::SWAP});
         },
         {{GateType::RX, {7}, true, {e2.error_ops()}}, {GateType::SWAP, {4, 9}, true, {pair_table(e2)}}}},
        {"types without errors-capable arity never match",
         [](NoiseModel& m) { m.add_all_qubit_quantum_error(e1, GateType::CNOT); },
         {{GateType::TOFFOLI, {0, 1, 2}, false, {}}, {GateType::BARRIER, {0, 1}, false, {}}}},
    };
    // Where no errors are expected, get_quantum_error must throw, with the text
    // "get_quantum_error".
    for (const auto& c : cases) {
        NoiseModel model;
        c.setup(model);
        for (const auto& q : c.queries) {
            EXPECT_EQ(model.check(q.type, q.qubits), q.checked) << c.name;
            if (q.errors.empty()) {
                EXPECT_EQ(error_text([&] { model.get_quantum_error(q.type, q.qubits); }), "get_quantum_error")
                    << c.name;
            } else {
                EXPECT_EQ(tables(model.get_quantum_error(q.type, q.qubits)), q.errors) << c.name;
            }
        }
    }
}

TEST(NoiseModelLookup, PairEntriesHoldTheTensorProductWithBothForms) {
    NoiseModel model;
    const QuantumError damping = amplitude_damping_error(0.2);
    model.add_all_qubit_quantum_error(damping, GateType::CNOT);
    // An entry for CNOT is a single error of two qubits, in Kraus form, with matrices matching the
    // error's own two-qubit form.
    const std::vector<QuantumError> errors = model.get_quantum_error(GateType::CNOT, {0, 1});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].qubit_num(), 2u);
    EXPECT_EQ(errors[0].error_type(), NoiseOpType::KARUS_MATRICES);
    EXPECT_EQ(errors[0].karus_matrices(), damping.two_qubit_karus_matrices());
}

TEST(NoiseModelLookup, TooFewQubitsForTheGateTypeAreRefused) {
    NoiseModel model;
    model.add_all_qubit_quantum_error(e1, GateType::X);
    model.add_all_qubit_quantum_error(e1, GateType::CNOT);
    // Fewer qubits than the gate type needs throw std::invalid_argument, from check as well as
    // from get_quantum_error.
    EXPECT_THROW(model.check(GateType::X, {}), std::invalid_argument);
    EXPECT_THROW(model.check(GateType::CNOT, {0}), std::invalid_argument);
    EXPECT_THROW(model.get_quantum_error(GateType::X, {}), std::invalid_argument);
    EXPECT_THROW(model.get_quantum_error(GateType::CNOT, {1}), std::invalid_argument);
}

TEST(NoiseModelRegistration, RefusedRegistrationsChangeNothing) {
    NoiseModel model;
    model.add_quantum_error(e1, GateType::X, {0});
    model.add_quantum_error(e1, GateType::CNOT, {0, 1});
    model.add_read_out_error({{1, 0}, {0, 1}}, 0);
    const std::string before = snapshot(model);
    const QuantumError two_qubit = e1.tensor(e1);

    // Each call below is refused: a two-qubit gate with one qubit, an error of two qubits where
    // one is tensored, and a type list containing TOFFOLI, which also leaves H unregistered.
    EXPECT_EQ(error_text([&] { model.add_quantum_error(e2, GateType::CNOT, {2}); }),
              "double gate error at least 2 qubits.");
    EXPECT_EQ(error_text([&] {
                  model.add_quantum_error(two_qubit, GateType::CNOT, {1, 2});
              }),
              "tensor qubit num error");
    EXPECT_EQ(error_text([&] { model.add_all_qubit_quantum_error(two_qubit, GateType::CZ); }),
              "tensor qubit num error");
    EXPECT_EQ(error_text([&] {
                  model.add_quantum_error(e2, std::vector<GateType>{GateType::H, GateType::TOFFOLI}, {0});
              }),
              "add_quantum_error gate type error.");
    // A qubit one past INT_MAX is refused with std::invalid_argument.
    EXPECT_THROW(model.add_quantum_error(e2, GateType::X, {static_cast<size_t>(INT_MAX) + 1}),
                 std::invalid_argument);
    // The unchanged snapshot shows that no refused call registered anything partially.
    EXPECT_EQ(snapshot(model), before);
}

TEST(NoiseModelRegistration, GateTypeErrorIsReported) {
    NoiseModel model;
    for (GateType type : {GateType::TOFFOLI, GateType::BARRIER, GateType::ORACLE, GateType::P0}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(error_text([&] { model.add_quantum_error(e1, type, {}); }),
                  "add_quantum_error gate type error.");
        const std::string line = testing::internal::GetCapturedStderr();
        // The stderr line ends with the function name, the message (which repeats that name), and
        // a newline.
        EXPECT_TRUE(line.ends_with(" add_quantum_error add_quantum_error gate type error.\n")) << line;
    }
    // Refused registrations leave the model disabled.
    EXPECT_FALSE(model.is_enabled());
}

TEST(NoiseModelRegistration, RegistrationStepsRefuseTheOtherGateClass) {
    NoiseModel model;
    // Each step refuses a gate of the wrong class: single-qubit steps refuse CNOT and CZ,
    // double-gate steps refuse H and X.
    EXPECT_EQ(error_text([&] { model.set_single_gate_error(GateType::CNOT, e1, {0}); }), "set qubits error");
    EXPECT_EQ(error_text([&] { model.set_double_gate_error(GateType::H, e1, {0, 1}); }), "set qubits error");
    EXPECT_EQ(error_text([&] { model.update_error_tuple(GateType::CZ, 0, e1); }),
              "update quantum error tuple error");
    EXPECT_EQ(error_text([&] { model.update_error_tuple(GateType::X, 0, 1, e1); }),
              "update quantum error tuple error");
    EXPECT_FALSE(model.is_enabled());

    // Successive tuple updates for the same gate and qubit append, so Y on qubit 2 holds e1 then
    // e2.
    model.update_error_tuple(GateType::Y, 2, e1);
    model.update_error_tuple(GateType::Y, 2, e2);
    EXPECT_EQ(tables(model.get_quantum_error(GateType::Y, {2})),
              (std::vector<PauliWeights>{e1.error_ops(), e2.error_ops()}));
    // The qubit lists are untouched by the steps, so check still refuses.
    EXPECT_FALSE(model.check(GateType::Y, {2}));
}

TEST(NoiseModelReadOut, MatricesAreValidatedAndReplaced) {
    struct Case {
        ReadOut matrix;
        const char* message;  // nullptr: accepted
    };
    // A valid matrix has two rows of two entries in [0, 1], each row summing to 1 within a
    // tolerance that admits 5e-7 but not 2e-6; a NaN entry is refused; a row count other than 2
    // gives the second message.
    const std::vector<Case> cases = {
        {{{0.9, 0.1}, {0.2, 0.8}}, nullptr},
        {{{1.0, 0.0}, {0.0, 1.0 + 5e-7}}, nullptr},
        {{{0.9, 0.2}, {0.2, 0.8}}, "single qubit read out arg error."},
        {{{0.9, 0.1}, {0.2, 0.8 + 2e-6}}, "single qubit read out arg error."},
        {{{0.9, 0.1, 0.0}, {0.2, 0.8}}, "single qubit read out arg error."},
        {{{1.0}, {0.2, 0.8}}, "single qubit read out arg error."},
        {{{1.1, -0.1}, {0.0, 1.0}}, "single qubit read out arg error."},
        {{{0.5, 0.5}, {std::nan(""), 1.0}}, "single qubit read out arg error."},
        {{{0.5, 0.6}, {0.0, 1.0}}, "single qubit read out arg error."},
        {{{0.5, 0.5}}, "add_read_out_error arg error."},
        {{{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}}, "add_read_out_error arg error."},
        {{}, "add_read_out_error arg error."},
    };
    for (const auto& c : cases) {
        NoiseModel model;
        testing::internal::CaptureStderr();
        const std::string text = error_text([&] { model.add_read_out_error(c.matrix, 3); });
        const std::string line = testing::internal::GetCapturedStderr();
        if (c.message == nullptr) {
            EXPECT_EQ(text, "no error");
            EXPECT_EQ(model.read_out_errors().at(3), c.matrix);
        } else {
            EXPECT_EQ(text, c.message);
            // Each refusal also prints a line to standard error ending with the function name and
            // the message.
            EXPECT_TRUE(line.ends_with(std::string(" add_read_out_error ") + c.message + "\n")) << line;
            EXPECT_FALSE(model.is_enabled());
        }
    }

    NoiseModel model;
    model.add_read_out_error({{0.9, 0.1}, {0.2, 0.8}}, 2);
    model.add_read_out_error({{0.7, 0.3}, {0.3, 0.7}}, 2);
    // The second matrix for qubit 2 replaces the first, and the all-qubit matrix is stored under
    // the key -1.
    model.add_all_qubit_read_out_error({{1.0, 0.0}, {0.5, 0.5}});
    EXPECT_EQ(model.read_out_errors(),
              (std::map<int, ReadOut>{{-1, {{1.0, 0.0}, {0.5, 0.5}}}, {2, {{0.7, 0.3}, {0.3, 0.7}}}}));
}

// -1 is the key of every qubit; any other negative qubit names none, and storing it would be silently
// ignored by every measurement.
TEST(NoiseModelReadOut, NegativeQubitsOtherThanEveryQubitAreRefusedWithoutChange) {
    const ReadOut flip{{0.9, 0.1}, {0.2, 0.8}};
    NoiseModel model;
    model.add_read_out_error(flip, 0);
    const auto before = model.read_out_errors();
    // These throw std::invalid_argument without writing to standard error and leave the stored map
    // as it was; -1 is then still accepted.
    for (int qubit : {-2, -5, INT_MIN}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(
            test_support::error_text<std::invalid_argument>([&] { model.add_read_out_error(flip, qubit); }),
            "add_read_out_error: the qubit must be non-negative, or -1 for every qubit.")
            << qubit;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(model.read_out_errors(), before);
    }
    model.add_read_out_error(flip, -1);
    EXPECT_EQ(model.read_out_errors().at(-1), flip);
}
