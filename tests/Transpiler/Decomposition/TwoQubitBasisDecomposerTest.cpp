/*
 * Decomposes two-qubit unitaries with the shared decomposer into layers of U4 gates and CZ gates,
 * and checks the number of CZ and the exact rebuild including global phase. Inputs come from Haar
 * samples, circuits built with a known number of CZ, named gates, and points near the two-CZ
 * class. There the chosen count must match a fidelity prediction recomputed from the Weyl
 * coordinates. Further tests check determinism across runs and threads, agreement of an object
 * whose factors were recomputed, and refusal of bad shapes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Support/DenseReference.h"
#include "Support/RandomStates.h"
#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/ErrorCapture.h"
#include "Transpiler/Decomposition/DecompositionOracle.h"
#include "Transpiler/Decomposition/TwoQubitBasisDecomposer.h"

using namespace decomposition_oracle;
using Vantor3::GateType;
using Vantor3::QCircuit;
using Vantor3::TwoQubitBasisDecomposer;

namespace {

constexpr double pi = std::numbers::pi;
const std::vector<size_t> low_high{0, 1};

// Every test except the recomputed-factors one goes through this single shared object, so the
// thread test exercises concurrent use of one instance.
const TwoQubitBasisDecomposer& decomposer() { return TwoQubitBasisDecomposer::getInstance(); }

// Adding the bool counts 1 for each CZ among all the gates returned by gate_operations(false).
size_t cz_count(const QCircuit& circuit) {
    size_t count = 0;
    for (const Vantor3::QGate& gate : circuit.gate_operations(false))
        count += gate.gate_type() == GateType::CZ;
    return count;
}

// A random local gate: the Kronecker product of two independent Haar 2x2 unitaries, which adds no
// entangling power.
Mat random_layer(std::mt19937_64& engine) { return kron(haar_unitary(2, engine), haar_unitary(2, engine)); }

// Returns the 4x4 matrix of one gate read on qubits 0 and 1, so a gate placed on (1, 0) shows its
// reversed orientation.
Mat named(const Vantor3::QGate& gate) { return unitary({gate}, low_high); }

// The count the fidelity predictions choose, recomputed from the coordinates: the first maximum of
// (4 + |tr_k|^2) / 20 over the traces of the best circuits with k CZ.
int predicted_count(double a, double b, double c) {
    const std::complex<double> i(0, 1);
    const double traces[4] = {std::abs(4.0 * (std::cos(a) * std::cos(b) * std::cos(c) +
                                              i * std::sin(a) * std::sin(b) * std::sin(c))),
                              std::abs(4.0 * (std::cos(pi / 4 - a) * std::cos(b) * std::cos(c) +
                                              i * std::sin(pi / 4 - a) * std::sin(-b) * std::sin(c))),
                              std::abs(4 * std::cos(c)), 4.0};
    int best = 0;
    for (int k = 1; k < 4; ++k) {
        if ((4 + traces[k] * traces[k]) / 20 > (4 + traces[best] * traces[best]) / 20) best = k;
    }
    return best;
}

}  // namespace

// All 2000 Haar samples must take exactly 3 CZ and rebuild to 1e-12 in plain distance, so the
// global phase has to be exact as well.
TEST(TwoQubitBasisDecomposer, HaarUnitariesNeedThreeCzAndRebuildWithPhase) {
    std::mt19937_64 engine(2027);
    for (int trial = 0; trial < 2000; ++trial) {
        const Mat u = haar_unitary(4, engine);
        const QCircuit circuit = decomposer().decompose(u, low_high);
        ASSERT_EQ(cz_count(circuit), 3U) << "trial " << trial;
        ASSERT_LT(distance(unitary(circuit, low_high), u), 1e-12) << "trial " << trial;
    }
}

// On qubits {5, 2}, the circuit must be three repeats of U4 on 5, U4 on 2, then CZ on (5, 2), with
// the CZ's qubits in list order.
TEST(TwoQubitBasisDecomposer, GenericCircuitAlternatesLayersAndCz) {
    std::mt19937_64 engine(1);
    const std::vector<size_t> qubits{5, 2};
    const Mat u = haar_unitary(4, engine);
    const std::vector<Vantor3::QGate> gates = decomposer().decompose(u, qubits).gate_operations(false);
    // 11 = 3 layers of 3 gates plus 2 final gates; the last two are covered only by the distance
    // check.
    ASSERT_EQ(gates.size(), 11U);
    for (size_t layer = 0; layer < 3; ++layer) {
        EXPECT_EQ(gates[3 * layer].gate_type(), GateType::U4);
        EXPECT_EQ(gates[3 * layer].target_qubits(), std::vector<size_t>{5});
        EXPECT_EQ(gates[3 * layer + 1].gate_type(), GateType::U4);
        EXPECT_EQ(gates[3 * layer + 1].target_qubits(), std::vector<size_t>{2});
        EXPECT_EQ(gates[3 * layer + 2].gate_type(), GateType::CZ);
        EXPECT_EQ(gates[3 * layer + 2].qubits(), qubits);
    }
    EXPECT_LT(distance(unitary(gates, qubits), u), 1e-12);
}

// u is k copies of CZ interleaved with k + 1 random layers. The circuit must use exactly k CZ, and
// num_basis_gates must predict the same k without building the circuit.
TEST(TwoQubitBasisDecomposer, CircuitsWithKCzDecomposeIntoKCz) {
    std::mt19937_64 engine(17);
    Mat cz = Mat::Identity(4, 4);
    cz(3, 3) = -1;
    for (int k = 0; k <= 3; ++k) {
        for (int trial = 0; trial < 50; ++trial) {
            Mat u = random_layer(engine);
            for (int j = 0; j < k; ++j) u = (random_layer(engine) * cz * u).eval();
            const QCircuit circuit = decomposer().decompose(u, low_high);
            EXPECT_EQ(cz_count(circuit), static_cast<size_t>(k)) << "k " << k;
            EXPECT_EQ(decomposer().num_basis_gates(u), k);
            EXPECT_LT(distance(unitary(circuit, low_high), u), 1e-12) << "k " << k;
        }
    }
}

// Each gate must use its known number of CZ. CNOT counts 1 in both orientations, the two iSWAP
// variants 2, SWAP 3, and a product or pure phase 0, while still rebuilding to 1e-12.
TEST(TwoQubitBasisDecomposer, SpecialGatesHaveTheirKnownCounts) {
    struct Case {
        const char* name;
        Mat u;
        size_t count;
    };
    const Case cases[] = {
        {"CZ", named(Vantor3::CZ(0, 1)), 1},
        {"CNOT", named(Vantor3::CNOT(0, 1)), 1},
        {"CNOT reversed", named(Vantor3::CNOT(1, 0)), 1},
        {"ISWAP", named(Vantor3::ISWAP(0, 1)), 2},
        {"SQISWAP", named(Vantor3::SQISWAP(0, 1)), 2},
        {"SWAP", named(Vantor3::SWAP(0, 1)), 3},
        {"product", kron(test_support::rx(0.3), test_support::ry(-1.1)), 0},
        // Local gates that are pure phases are dropped; their phases must still reach the circuit.
        {"minus identity", -Mat::Identity(4, 4), 0},
        {"phase", std::polar(1.0, 0.3) * Mat::Identity(4, 4), 0},
        {"phase times X", std::polar(1.0, -2.0) * kron(test_support::pauli_x(), test_support::id2()), 0},
    };
    for (const Case& c : cases) {
        const QCircuit circuit = decomposer().decompose(c.u, low_high);
        EXPECT_EQ(cz_count(circuit), c.count) << c.name;
        EXPECT_LT(distance(unitary(circuit, low_high), c.u), 1e-12) << c.name;
    }
}

// The identity gives no gates. A random product gives at most two, one per qubit, so no CZ or
// extra local layer is emitted.
TEST(TwoQubitBasisDecomposer, IdentityGivesAnEmptyCircuitAndProductsAtMostTwoGates) {
    EXPECT_TRUE(decomposer().decompose(Mat::Identity(4, 4), low_high).gate_operations(false).empty());
    std::mt19937_64 engine(12);
    for (int trial = 0; trial < 20; ++trial) {
        const Mat u = random_layer(engine);
        EXPECT_LE(decomposer().decompose(u, low_high).gate_operations(false).size(), 2U);
    }
}

// Near the class boundaries the chosen count follows the exact fidelity predictions, and the circuit
// reaches the predicted fidelity.
TEST(TwoQubitBasisDecomposer, CountFollowsThePredictionNearTheTwoCzClass) {
    std::mt19937_64 engine(23);
    // a and b stay fixed at 0.6 and 0.3 while c shrinks towards zero. Dropping c costs fidelity,
    // so the infidelity is held below 4c^2 plus rounding rather than to zero.
    for (const double c : {0.0, 1e-12, 1e-9, 1e-7, 1e-5}) {
        for (int trial = 0; trial < 10; ++trial) {
            const double a = 0.6;
            const double b = 0.3;
            const Mat u = random_layer(engine) * interaction(a, b, c) * random_layer(engine);
            const QCircuit circuit = decomposer().decompose(u, low_high);
            // The prediction uses the coordinates the decomposer itself computes, not the c passed
            // in, so both sides see the same rounding.
            const std::array<double, 3> coordinates = decomposer().weyl_coordinates(u);
            const int expected = predicted_count(coordinates[0], coordinates[1], coordinates[2]);
            EXPECT_EQ(static_cast<int>(cz_count(circuit)), expected) << "c " << c;
            EXPECT_EQ(decomposer().num_basis_gates(u), expected) << "c " << c;
            EXPECT_LT(infidelity(unitary(circuit, low_high), u), 4 * c * c + 1e-14) << "c " << c;
        }
    }
}

// weyl_coordinates must match a, b and c of a full TwoQubitWeylDecomposition of the same input to
// within 1e-9.
TEST(TwoQubitBasisDecomposer, WeylCoordinatesMatchTheFullDecomposition) {
    std::mt19937_64 engine(31);
    for (int trial = 0; trial < 200; ++trial) {
        const Mat u = haar_unitary(4, engine);
        const Vantor3::TwoQubitWeylDecomposition w(u, 1e-15);
        const std::array<double, 3> coordinates = decomposer().weyl_coordinates(u);
        EXPECT_NEAR(coordinates[0], w.a, 1e-9);
        EXPECT_NEAR(coordinates[1], w.b, 1e-9);
        EXPECT_NEAR(coordinates[2], w.c, 1e-9);
    }
}

// Fingerprints must be exactly equal, not merely close. The first 10 inputs are rerun 20 times in
// series, then 8 threads each decompose all 200 inputs at once on the shared instance.
TEST(TwoQubitBasisDecomposer, SameTargetGivesTheSameCircuitOnEveryRunAndThread) {
    std::mt19937_64 engine(41);
    std::vector<Mat> inputs;
    for (int k = 0; k < 200; ++k) inputs.push_back(haar_unitary(4, engine));
    std::vector<std::vector<double>> serial;
    for (const Mat& u : inputs) serial.push_back(fingerprint(decomposer().decompose(u, low_high)));
    for (int run = 0; run < 20; ++run) {
        for (size_t k = 0; k < 10; ++k)
            ASSERT_EQ(fingerprint(decomposer().decompose(inputs[k], low_high)), serial[k]);
    }
    // Sized before the threads start, so each thread appends only to its own inner vector and the
    // outer vector never reallocates while they run.
    std::vector<std::vector<std::vector<double>>> per_thread(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < per_thread.size(); ++t) {
        // t is captured by value so each thread keeps its own index; everything else is shared by
        // reference.
        threads.emplace_back([&, t] {
            for (const Mat& u : inputs)
                per_thread[t].push_back(fingerprint(decomposer().decompose(u, low_high)));
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const auto& results : per_thread) EXPECT_EQ(results, serial);
}

// computeMatrices is public: refilling the factors, on a fresh object or again, changes no circuit of any
// CZ count, each of which reads its own set of the factors.
TEST(TwoQubitBasisDecomposer, RecomputedFactorsDecomposeLikeTheSharedInstance) {
    TwoQubitBasisDecomposer fresh;
    fresh.computeMatrices();
    fresh.computeMatrices();
    std::mt19937_64 engine(7);
    Mat cz = Mat::Identity(4, 4);
    cz(3, 3) = -1;
    for (int k = 0; k <= 3; ++k) {
        Mat u = random_layer(engine);
        for (int j = 0; j < k; ++j) u = (random_layer(engine) * cz * u).eval();
        const QCircuit circuit = fresh.decompose(u, low_high);
        EXPECT_EQ(cz_count(circuit), static_cast<size_t>(k));
        EXPECT_EQ(fingerprint(circuit), fingerprint(decomposer().decompose(u, low_high))) << "k " << k;
        EXPECT_LT(distance(unitary(circuit, low_high), u), 1e-12) << "k " << k;
    }
}

// Any matrix that is not 4x4, or any qubit list whose size is not two, is refused with
// std::invalid_argument and its own message.
TEST(TwoQubitBasisDecomposer, BadShapesAndQubitListsAreRefused) {
    EXPECT_THROW_WITH(decomposer().decompose(Mat::Identity(3, 3), low_high), std::invalid_argument,
                      "Expected a 4x4 matrix for target.");
    EXPECT_THROW_WITH(decomposer().decompose(Mat::Identity(8, 8), low_high), std::invalid_argument,
                      "Expected a 4x4 matrix for target.");
    EXPECT_THROW_WITH(decomposer().decompose(Mat::Identity(4, 4), {0}), std::invalid_argument,
                      "Expected two qubits for target.");
    EXPECT_THROW_WITH(decomposer().decompose(Mat::Identity(4, 4), {}), std::invalid_argument,
                      "Expected two qubits for target.");
}
