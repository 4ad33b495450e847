/*
 * Tests the gate argument checks, which receive only sizes and qubit indices. Each bad call must
 * throw std::runtime_error with the exact message and leave the state and target list unchanged.
 * The dense check takes the state size, qubit count, targets, controls and matrix entry count. The
 * fusion checks take the state size, qubit count, the qubit or qubits, and the matrix entry count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include "Core/Kernels/GateArgumentChecks.h"
#include "KernelTestSupport.h"

using namespace Vantor3::Kernels;
using namespace KernelTestSupport;

namespace {

// amplitudes is the state size handed to the check; matrix_entries is the length of the flattened
// matrix.
struct ErrorCase {
    const char* what;
    std::size_t qubit_num, amplitudes;
    std::vector<std::size_t> targets, controls;
    std::size_t matrix_entries;
    const char* message;
};

TEST(DenseGateCallChecks, BadArgumentsRaiseAndChangeNothing) {
    // For three targets the matrix needs 64 entries. Sixteen entries make a 4 x 4 matrix, and 10
    // is not a perfect square, so each of these fails in its own way.
    const ErrorCase cases[] = {
        {"no target", 3, 8, {}, {}, 1, "Error: a gate needs at least one target qubit."},
        {"target out of range", 3, 8, {0, 3}, {}, 16, "Error: qubit 3 is out of range for 3 qubits."},
        {"repeated target", 4, 16, {2, 0, 2}, {}, 64, "Error: target qubit 2 is repeated."},
        {"control out of range", 4, 16, {0, 1, 2}, {9}, 64, "Error: qubit 9 is out of range for 4 qubits."},
        {"matrix not square", 4, 16, {0, 1, 2}, {}, 10, "Matrix size is not a perfect square."},
        {"matrix of another size",
         4,
         16,
         {0, 1, 2},
         {},
         16,
         "Error: a gate on 3 target qubits needs a 8x8 matrix, not 4x4."},
        {"state not started",
         3,
         0,
         {0},
         {},
         4,
         "Error: the state vector holds 0 amplitudes, which is not 2^3: start the state first."},
        {"state of another size",
         4,
         8,
         {0},
         {},
         4,
         "Error: the state vector holds 8 amplitudes, which is not 2^4: start the state first."},
    };
    for (const auto& c : cases) {
        // A nonzero amplitudes value is a power of two, so log2 gives the qubit count; for
        // example, 16 gives 4 qubits. Zero selects an empty state.
        const auto start =
            random_amplitudes(c.amplitudes == 0 ? 0 : static_cast<std::size_t>(std::log2(c.amplitudes)), 1);
        auto state = c.amplitudes == 0 ? Amplitudes{} : start;
        const auto before = state;
        auto targets = c.targets;
        const Amplitudes matrix(c.matrix_entries, 1.0);
        try {
            // Only sizes are passed, so the message alone tells which rule failed.
            check_dense_gate_call(state.size(), c.qubit_num, targets, c.controls, matrix.size());
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message) << c.what;
        }
        EXPECT_EQ(state, before) << c.what;
        // Even the repeated-target case {2, 0, 2} must come back in its listed order.
        EXPECT_EQ(targets, c.targets) << c.what;
    }
}

TEST(FusedGateCallChecks, BadArgumentsRaiseAndChangeNothing) {
    const Amplitudes start = random_amplitudes(3, 70);
    const Amplitudes m4(4, 1.0), m16(16, 1.0);
    struct Case {
        const char* what;
        std::function<void(Amplitudes&)> call;
        const char* message;
    };
    // The argument order is state size, qubit count, qubit(s), matrix entry count. The "state of
    // another size" case claims 4 qubits for an 8-amplitude state.
    const Case cases[] = {
        {"qubit out of range", [&](Amplitudes& s) { check_one_qubit_fusion(s.size(), 3, 3, m4.size()); },
         "Error: qubit 3 is out of range for 3 qubits."},
        {"short one-qubit matrix", [&](Amplitudes& s) { check_one_qubit_fusion(s.size(), 3, 0, 3); },
         "Error: the gate matrix has 3 entries, fewer than the 4 it needs."},
        {"state of another size", [&](Amplitudes& s) { check_one_qubit_fusion(s.size(), 4, 0, m4.size()); },
         "Error: the state vector holds 8 amplitudes, which is not 2^4: start the state first."},
        {"same qubit twice", [&](Amplitudes& s) { check_two_qubit_fusion(s.size(), 3, 1, 1, m16.size()); },
         "Error: a two-qubit gate needs two different qubits."},
        {"second qubit out of range",
         [&](Amplitudes& s) { check_two_qubit_fusion(s.size(), 3, 0, 7, m16.size()); },
         "Error: qubit 7 is out of range for 3 qubits."},
        {"short two-qubit matrix",
         [&](Amplitudes& s) { check_two_qubit_fusion(s.size(), 3, 0, 2, m4.size()); },
         "Error: the gate matrix has 4 entries, fewer than the 16 it needs."},
    };
    for (const auto& c : cases) {
        auto state = start;
        try {
            c.call(state);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message) << c.what;
        }
        // Each lambda receives the state but passes only its size, and the state must still equal
        // start after the throw.
        EXPECT_EQ(state, start) << c.what;
    }
}

}  // namespace
