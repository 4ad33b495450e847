/*
 * Checks the uniformly controlled rotation ladders, the diagonal decomposition and the general
 * multiplexer decomposition against dense reference matrices from the decomposition oracle. Random
 * layouts put the controls and target on shuffled, non-contiguous qubits, so every equality also
 * exercises how the code orders its qubits. Other tests pin gate counts, the order in which CNOT
 * controls are used, results that do not change with the OpenMP thread count, and the exact error
 * text for each malformed input. The helpers in the anonymous namespace build layouts and angles,
 * and read a circuit's gates through one call so that all counts agree.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <stdexcept>

#include "Support/ErrorCapture.h"
#include "Support/DenseReference.h"
#include "Support/RandomStates.h"
#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Support/ErrorCapture.h"
#include "Transpiler/Decomposition/DecompositionOracle.h"
#include "Transpiler/Decomposition/UniformlyControlledGates.h"

using namespace decomposition_oracle;
using Vantor3::GateType;
using Vantor3::QCircuit;
using Vantor3::QGate;

namespace {

// Controls keep their shuffled order, because that order decides which angle belongs to which
// control pattern. The qubits field is the sorted union of controls and target, and it serves as
// the common qubit order for unitary and multiplexer.
struct Layout {
    std::vector<size_t> controls;
    size_t target;
    std::vector<size_t> qubits;
};

// k controls and a target drawn from the qubits 0 .. k+1 in shuffled order, one qubit left unused so the
// circuits never rely on the qubits being contiguous.
Layout shuffled_layout(size_t k, std::mt19937_64& engine) {
    std::vector<size_t> pool(k + 2);
    std::iota(pool.begin(), pool.end(), 0);
    std::shuffle(pool.begin(), pool.end(), engine);
    // Controls take the first k shuffled entries and the target takes entry k, so pool[k + 1] is
    // never used. For example, with k = 2 and a shuffled pool {3, 0, 2, 1}, the controls are {3,
    // 0}, the target is 2, the qubits are {0, 2, 3}, and qubit 1 sits in the gap.
    Layout layout{{pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(k)}, pool[k], {}};
    layout.qubits = layout.controls;
    layout.qubits.push_back(layout.target);
    // Sorting gives the dense simulation and the reference multiplexer the same basis order,
    // whatever order the controls were drawn in.
    std::sort(layout.qubits.begin(), layout.qubits.end());
    return layout;
}

std::vector<double> random_angles(size_t count, std::mt19937_64& engine) {
    // The range of plus or minus 4 goes beyond plus or minus pi, so angles that wrap around are
    // also covered.
    std::uniform_real_distribution<double> angle(-4, 4);
    std::vector<double> angles(count);
    for (double& a : angles) a = angle(engine);
    return angles;
}

// Every helper reads gates through this one call, so counts and positions all refer to the same
// gate list.
std::vector<QGate> gates_of(const QCircuit& circuit) { return circuit.gate_operations(false); }

size_t count_of(const QCircuit& circuit, GateType type) {
    const std::vector<QGate> gates = gates_of(circuit);
    return static_cast<size_t>(
        std::count_if(gates.begin(), gates.end(), [&](const QGate& g) { return g.gate_type() == type; }));
}

// The list positions of the CNOT controls, in order.
std::vector<size_t> cnot_control_positions(const QCircuit& circuit, const std::vector<size_t>& controls) {
    std::vector<size_t> positions;
    for (const QGate& gate : gates_of(circuit)) {
        if (gate.gate_type() == GateType::CNOT) {
            // The CNOT's control is entry 0 of target_qubits(); the ladder test below sees {3, 1}
            // for control 3 and target 1. A qubit that is not among the controls maps to
            // controls.size().
            const size_t control = gate.target_qubits()[0];
            positions.push_back(
                static_cast<size_t>(std::find(controls.begin(), controls.end(), control) - controls.begin()));
        }
    }
    return positions;
}

}  // namespace

TEST(UniformlyControlledRotations, LaddersEqualTheirMultiplexersExactly) {
    std::mt19937_64 engine(51);
    // With k = 0 there is one angle and no controls, so the ladder is a single rotation.
    for (size_t k = 0; k <= 5; ++k) {
        for (int trial = 0; trial < 4; ++trial) {
            const Layout layout = shuffled_layout(k, engine);
            const std::vector<double> angles = random_angles(size_t{1} << k, engine);
            std::vector<Mat> ry;
            std::vector<Mat> rz;
            for (const double a : angles) {
                ry.push_back(test_support::ry(a));
                rz.push_back(test_support::rz(a));
            }
            const QCircuit y = Vantor3::ucry_decomposition(layout.controls, layout.target, angles);
            const QCircuit z = Vantor3::ucrz_decomposition(layout.controls, layout.target, angles);
            EXPECT_LT(distance(unitary(y, layout.qubits),
                               multiplexer(layout.controls, layout.target, ry, layout.qubits)),
                      1e-12);
            EXPECT_LT(distance(unitary(z, layout.qubits),
                               multiplexer(layout.controls, layout.target, rz, layout.qubits)),
                      1e-12);
            // The ladder uses 2^k CNOTs once there is at least one control (k = 3 gives 8) and
            // none without controls.
            EXPECT_EQ(count_of(y, GateType::CNOT), k == 0 ? 0 : size_t{1} << k);
        }
    }
}

TEST(UniformlyControlledRotations, LadderShapes) {
    const std::vector<size_t> controls{4, 2, 0};
    // CNOT i (counting from 1) uses the control whose position is the number of trailing zeros of
    // i. The last CNOT of the eight closes the ladder on the top control, position 2.
    EXPECT_EQ(cnot_control_positions(Vantor3::ucry_decomposition(controls, 1, std::vector<double>(8, 0.3)),
                                     controls),
              (std::vector<size_t>{0, 1, 0, 2, 0, 1, 0, 2}));
    // Equal angles leave only the first rotation; zero angles leave none.
    EXPECT_EQ(count_of(Vantor3::ucry_decomposition(controls, 1, std::vector<double>(8, 0.3)), GateType::RY),
              1U);
    // Zero angles drop every RZ, but all 8 CNOTs stay, so the ladder keeps its shape even when the
    // rotations vanish.
    const QCircuit zero = Vantor3::ucrz_decomposition(controls, 1, std::vector<double>(8, 0.0));
    EXPECT_EQ(count_of(zero, GateType::RZ), 0U);
    EXPECT_EQ(count_of(zero, GateType::CNOT), 8U);
    // With no controls, the one angle of 1e-11 is treated as zero and no gate is emitted.
    EXPECT_TRUE(gates_of(Vantor3::ucry_decomposition({}, 1, {1e-11})).empty());

    // One control with angles 0.5 and 0.1 gives the rotations (0.5 + 0.1) / 2 = 0.3 and (0.5 -
    // 0.1) / 2 = 0.2. They are interleaved with CNOTs from qubit 3 onto target 1.
    const std::vector<QGate> one = gates_of(Vantor3::ucry_decomposition({3}, 1, {0.5, 0.1}));
    ASSERT_EQ(one.size(), 4U);
    EXPECT_EQ(one[0].gate_type(), GateType::RY);
    EXPECT_DOUBLE_EQ(one[0].parameters()[0], 0.3);
    EXPECT_EQ(one[1].target_qubits(), (std::vector<size_t>{3, 1}));
    EXPECT_DOUBLE_EQ(one[2].parameters()[0], 0.2);
    EXPECT_EQ(one[3].target_qubits(), (std::vector<size_t>{3, 1}));
}

// The reference here uses the sorted controls, so ucry_circuit must read angle index bits by
// ascending qubit number, whatever order the caller passed.
TEST(UniformlyControlledRotations, DirectFormReadsTheControlsInAscendingOrder) {
    std::mt19937_64 engine(52);
    for (size_t k = 0; k <= 3; ++k) {
        const Layout layout = shuffled_layout(k, engine);
        const std::vector<double> angles = random_angles(size_t{1} << k, engine);
        std::vector<Mat> ry;
        for (const double a : angles) ry.push_back(test_support::ry(a));
        std::vector<size_t> ascending = layout.controls;
        std::sort(ascending.begin(), ascending.end());
        const QCircuit direct = Vantor3::ucry_circuit(layout.controls, layout.target, angles);
        EXPECT_LT(distance(unitary(direct, layout.qubits),
                           multiplexer(ascending, layout.target, ry, layout.qubits)),
                  1e-12);
        // Equal fingerprints mean that reordering the controls gives the same gates, not just the
        // same unitary.
        EXPECT_EQ(fingerprint(direct), fingerprint(Vantor3::ucry_circuit(ascending, layout.target, angles)));
    }
}

// Nine controls (512 angles) give a ladder large enough for the thread count to matter. The
// fingerprints from 1 and 8 threads must match exactly.
TEST(UniformlyControlledRotations, ResultsDoNotDependOnTheThreadCount) {
    std::mt19937_64 engine(53);
    std::vector<size_t> controls(9);
    std::iota(controls.begin(), controls.end(), 1);
    const std::vector<double> angles = random_angles(512, engine);
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const std::vector<double> serial = fingerprint(Vantor3::ucry_decomposition(controls, 0, angles));
    omp_set_num_threads(8);
    const std::vector<double> parallel = fingerprint(Vantor3::ucry_decomposition(controls, 0, angles));
    // The caller's thread count is restored before the check, so a failure here cannot leak into
    // later tests.
    omp_set_num_threads(threads);
    EXPECT_EQ(serial, parallel);
}

TEST(UniformlyControlledRotations, BadShapesAreRefused) {
    EXPECT_THROW_WITH(Vantor3::ucry_decomposition({1, 2}, 0, {0.1, 0.2, 0.3}), std::runtime_error,
                      "ucry_decomposition: 2 controls need 4 entries, got 3");
    EXPECT_THROW_WITH(Vantor3::ucrz_decomposition({1, 1}, 0, {0.1, 0.2, 0.3, 0.4}), std::runtime_error,
                      "ucrz_decomposition: repeated control qubit");
    EXPECT_THROW_WITH(Vantor3::ucry_circuit({1, 0}, 0, {0.1, 0.2, 0.3, 0.4}), std::runtime_error,
                      "ucry_circuit: target 0 is among the controls");
    // Thirty-one controls all on qubit 0 with no angles: the control limit is reported ahead of
    // both the entry count and the repeated qubits.
    EXPECT_THROW_WITH(Vantor3::ucry_decomposition(std::vector<size_t>(31, 0), 40, {}), std::runtime_error,
                      "ucry_decomposition: at most 30 controls are supported, got 31");
}

TEST(DiagonalDecomposition, EqualsTheDiagonalUpToItsMeanPhase) {
    std::mt19937_64 engine(61);
    std::uniform_real_distribution<double> phase(-M_PI, M_PI);
    for (size_t k = 1; k <= 5; ++k) {
        for (int trial = 0; trial < 4; ++trial) {
            // A layout for k - 1 controls has exactly k qubits. Shuffling them again means
            // qubits[j], which owns bit j of the diagonal index, is not in sorted order.
            std::vector<size_t> qubits = shuffled_layout(k - 1, engine).qubits;
            std::shuffle(qubits.begin(), qubits.end(), engine);
            std::vector<Complex> z(size_t{1} << k);
            for (Complex& entry : z) entry = std::polar(1.0, phase(engine));
            // Phases at the branch cut of atan2, from both sides.
            z[0] = Complex(-1.0, -0.0);
            z.back() = Complex(-1.0, 0.0);
            const QCircuit circuit = Vantor3::diagonal_decomposition(qubits, z);
            std::vector<size_t> sorted = qubits;
            std::sort(sorted.begin(), sorted.end());
            // Entry m of the diagonal (qubits[j] on bit j of m) as 2x2 blocks on qubits[0] selected by the
            // rest.
            std::vector<Mat> blocks;
            // Entries 2m and 2m + 1 differ only in bit 0, which is qubits[0], so each pair forms
            // one diagonal 2x2 block selected by the remaining qubits.
            for (size_t m = 0; m < z.size() / 2; ++m)
                blocks.push_back(test_support::mat2(z[2 * m], 0, 0, z[2 * m + 1]));
            const Mat expected =
                multiplexer(std::vector<size_t>(qubits.begin() + 1, qubits.end()), qubits[0], blocks, sorted);
            EXPECT_LT(distance_up_to_phase(unitary(circuit, sorted), expected), 1e-12);
            // A diagonal on k qubits uses 2^k - 2 CNOTs; for example, k = 3 gives 6, matching the
            // flat case in EdgeCases.
            EXPECT_EQ(count_of(circuit, GateType::CNOT), (size_t{1} << k) - 2);
        }
    }
}

TEST(DiagonalDecomposition, EdgeCases) {
    // No qubits gives no gates, both for an empty diagonal and for a single entry, which is only a
    // global phase.
    EXPECT_TRUE(gates_of(Vantor3::diagonal_decomposition({}, {})).empty());
    EXPECT_TRUE(gates_of(Vantor3::diagonal_decomposition({}, {Complex(0, 1)})).empty());
    // diag(1, -1) on one qubit is RZ(pi) up to phase, emitted as exactly one gate.
    const std::vector<QGate> flip = gates_of(Vantor3::diagonal_decomposition({2}, {1.0, -1.0}));
    ASSERT_EQ(flip.size(), 1U);
    EXPECT_EQ(flip[0].gate_type(), GateType::RZ);
    EXPECT_DOUBLE_EQ(flip[0].parameters()[0], M_PI);
    // A constant diagonal (all entries i) is a pure phase, so every RZ is dropped but all 6 CNOTs
    // stay.
    const QCircuit flat = Vantor3::diagonal_decomposition({0, 1, 2}, std::vector<Complex>(8, Complex(0, 1)));
    EXPECT_EQ(count_of(flat, GateType::RZ), 0U);
    EXPECT_EQ(count_of(flat, GateType::CNOT), 6U);
    // A deviation of 1e-11 from unit modulus is inside the tolerance.
    EXPECT_NO_THROW(Vantor3::diagonal_decomposition({0}, {1.0 + 1e-11, 1.0}));
}

TEST(DiagonalDecomposition, BadInputsAreRefused) {
    // The entries are all 2.0, which would fail the modulus check, so only the length check can
    // produce this message.
    for (const size_t n : {3U, 5U, 6U}) {
        // The length is refused before any entry is read, even a bad one.
        EXPECT_THROW_WITH(Vantor3::diagonal_decomposition({0, 1, 2}, std::vector<Complex>(n, 2.0)),
                          std::runtime_error, "diag size must be 2^k");
    }
    // failure_of captures the thrown message and a logged line. A modulus of 1.001 must give "val
    // error" in both, with the log line naming diagonal_decomposition.
    const auto [error_thrown, error, line] = test_support::failure_of([] {
        Vantor3::diagonal_decomposition({0}, {1.001, 1.0});
    });
    EXPECT_EQ(error, "val error");
    EXPECT_NE(line.find(" diagonal_decomposition val error\n"), std::string::npos) << line;
    // Four entries is a power of two but needs two qubits, so the mismatch with a single qubit is
    // reported on its own.
    EXPECT_THROW_WITH(Vantor3::diagonal_decomposition({0}, std::vector<Complex>(4, 1.0)), std::runtime_error,
                      "diagonal_decomposition: 4 entries need 2 qubits, got 1");
    EXPECT_THROW_WITH(Vantor3::diagonal_decomposition({3, 3}, std::vector<Complex>(4, 1.0)),
                      std::runtime_error, "diagonal_decomposition: repeated qubit");
}

// Two modes are tested. With false, the circuit equals the multiplexer up to global phase. With
// true, it leaves out a diagonal, which _dec_uc_sqg returns so the test can put it back.
TEST(UniformlyControlledGates, CircuitEqualsTheMultiplexerUpToPhase) {
    std::mt19937_64 engine(71);
    for (size_t k = 0; k <= 5; ++k) {
        for (int trial = 0; trial < 4; ++trial) {
            const Layout layout = shuffled_layout(k, engine);
            std::vector<Mat> gates;
            for (size_t m = 0; m < (size_t{1} << k); ++m) gates.push_back(haar_unitary(2, engine));
            const Mat expected = multiplexer(layout.controls, layout.target, gates, layout.qubits);
            const QCircuit full = Vantor3::uc_decomposition(layout.controls, layout.target, gates, false);
            EXPECT_LT(distance_up_to_phase(unitary(full, layout.qubits), expected), 1e-12) << "k " << k;

            // Up to the diagonal: the multiplexer is the diagonal (on [target, controls]) after the circuit.
            const QCircuit partial = Vantor3::uc_decomposition(layout.controls, layout.target, gates, true);
            // The partial form uses one U4 per block and 2^k - 1 CNOTs; for example, k = 3 gives 8
            // U4 and 7 CNOTs.
            EXPECT_EQ(count_of(partial, GateType::U4), size_t{1} << k);
            EXPECT_EQ(count_of(partial, GateType::CNOT), (size_t{1} << k) - 1);
            std::vector<Mat> steps;
            Eigen::VectorXcd diagonal;
            Vantor3::_dec_uc_sqg(gates, steps, diagonal);
            std::vector<Mat> diagonal_blocks;
            for (Eigen::Index m = 0; m < diagonal.size() / 2; ++m) {
                diagonal_blocks.push_back(test_support::mat2(diagonal(2 * m), 0, 0, diagonal(2 * m + 1)));
            }
            // The diagonal's entries are paired into 2x2 blocks on the target, selected by the
            // controls, exactly as in the diagonal test above.
            const Mat delta = multiplexer(layout.controls, layout.target, diagonal_blocks, layout.qubits);
            // delta is multiplied on the left, so the diagonal is applied after the partial
            // circuit.
            EXPECT_LT(distance_up_to_phase(delta * unitary(partial, layout.qubits), expected), 1e-12)
                << "k " << k;
        }
    }
}

// Identity blocks make the rotations trivial, so only the CNOT skeleton is under test.
TEST(UniformlyControlledGates, CnotControlsFollowTheTrailingZeros) {
    const std::vector<size_t> controls{5, 3, 1};
    const std::vector<Mat> identities(8, Mat::Identity(2, 2));
    const QCircuit circuit = Vantor3::uc_decomposition(controls, 0, identities, false);
    EXPECT_EQ(count_of(circuit, GateType::U4), 8U);
    std::vector<size_t> first_seven = cnot_control_positions(circuit, controls);
    // Only the first seven CNOTs are pinned to the trailing-zero pattern of 1 .. 7; any CNOT after
    // them is not checked.
    first_seven.resize(7);
    EXPECT_EQ(first_seven, (std::vector<size_t>{0, 1, 0, 2, 0, 1, 0}));
    // The qubit list {0, 1, 3, 5} is the sorted union of the target and the controls.
    EXPECT_LT(distance_up_to_phase(unitary(circuit, {0, 1, 3, 5}), Mat::Identity(16, 16)), 1e-12);

    // With no controls, the single gate must match rx(0.3) to within 1e-15.
    const QCircuit single = Vantor3::uc_decomposition({}, 2, {test_support::rx(0.3)}, false);
    ASSERT_EQ(gates_of(single).size(), 1U);
    EXPECT_LT(distance(unitary(single, {2}), test_support::rx(0.3)), 1e-15);
}

// The check order is: count is a power of two, count matches the controls, each matrix is a valid
// 2x2 unitary, controls are distinct, and the target is not a control.
TEST(UniformlyControlledGates, BadInputsAreRefusedInCheckOrder) {
    const Mat id = Mat::Identity(2, 2);
    EXPECT_THROW_WITH(Vantor3::uc_decomposition({1, 2}, 0, {id, id, id}, false), std::runtime_error,
                      "need power of 2");
    // An empty gate list fails the control-count check, not the power-of-two check.
    EXPECT_THROW_WITH(Vantor3::uc_decomposition({}, 0, {}, false), std::runtime_error,
                      "not correspond  ctrl qubits size");
    EXPECT_THROW_WITH(Vantor3::uc_decomposition({1}, 0, {id, id, id, id}, false), std::runtime_error,
                      "not correspond  ctrl qubits size");
    // A 3x3 identity fails on shape and 2 times the identity fails on unitarity; both give the
    // same message and log line.
    for (const Mat& bad : {Mat(Mat::Identity(3, 3)), Mat(2.0 * id)}) {
        const auto [error_thrown, error, line] = test_support::failure_of([&] {
            Vantor3::uc_decomposition({1}, 0, {id, bad}, false);
        });
        EXPECT_EQ(error, "uc_circuit not valid matrix!");
        EXPECT_NE(line.find(" uc_decomposition uc_circuit not valid matrix!\n"), std::string::npos) << line;
    }
    EXPECT_THROW_WITH(Vantor3::uc_decomposition({1, 1}, 0, {id, id, id, id}, false), std::runtime_error,
                      "uc_decomposition: repeated control qubit");
    EXPECT_THROW_WITH(Vantor3::uc_decomposition({0}, 0, {id, id}, false), std::runtime_error,
                      "uc_decomposition: target 0 is among the controls");
}
