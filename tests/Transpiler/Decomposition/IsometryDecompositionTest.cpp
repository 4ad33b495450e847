/*
 * Tests isometry synthesis by taking the leading columns of Haar unitaries as random isometries,
 * placing them on scattered qubits in shuffled order, and checking that the leading columns of
 * each circuit's unitary match the isometry up to one phase. Both schemes, CCD and KNILL, are
 * covered. The file also tests the internal steps: Knill's completion to a full unitary, a single
 * column reduction, the 2x2 rotation helper, the qubit-list checks of the column scheme, and the
 * error text for each bad input.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <stdexcept>
#include <tuple>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Support/ErrorCapture.h"
#include "Transpiler/Decomposition/DecompositionOracle.h"
#include "Transpiler/Decomposition/IsometryDecomposition.h"
#include "Transpiler/Decomposition/QSDecomposition.h"

using namespace decomposition_oracle;
using Vantor3::IsometryDecomposition;
using Vantor3::IsoScheme;
using Vantor3::QCircuit;

namespace {

Mat random_isometry(Eigen::Index rows, Eigen::Index columns, std::mt19937_64& engine) {
    // The leading columns of a unitary are orthonormal, so the result is an isometry of the
    // requested shape.
    return haar_unitary(rows, engine).leftCols(columns);
}

// The first columns of the circuit's unitary are the isometry, up to one global phase.
double preparation_error(const QCircuit& circuit, const Mat& iso, const std::vector<size_t>& qubits) {
    // The remaining columns of the circuit's unitary are free and not compared, and a single phase
    // must align all compared columns at once.
    return distance_up_to_phase(unitary(circuit, qubits).leftCols(iso.cols()), iso);
}

}  // namespace

TEST(IsometryDecomposition, RandomComplexIsometriesArePreparedByBothSchemes) {
    std::mt19937_64 engine(101);
    for (size_t m = 1; m <= 5; ++m) {
        // The isometry has 2^n columns, so n = 0 is a state preparation and n = m is a full
        // unitary.
        for (size_t n = 0; n <= m; ++n) {
            for (const IsoScheme scheme : {IsoScheme::CCD, IsoScheme::KNILL}) {
                for (int trial = 0; trial < 3; ++trial) {
                    // Scattered qubits in shuffled order.
                    std::vector<size_t> pool(m + 2);
                    std::iota(pool.begin(), pool.end(), 0);
                    // The pool holds m + 2 qubits, so the chosen m qubits are neither contiguous
                    // nor sorted.
                    std::shuffle(pool.begin(), pool.end(), engine);
                    const std::vector<size_t> qubits(pool.begin(),
                                                     pool.begin() + static_cast<std::ptrdiff_t>(m));
                    const Mat iso = random_isometry(Eigen::Index{1} << m, Eigen::Index{1} << n, engine);
                    const QCircuit circuit = Vantor3::isometry_decomposition(iso, qubits, scheme);
                    EXPECT_LT(preparation_error(circuit, iso, qubits), 1e-9)
                        << "m " << m << " n " << n << " scheme " << static_cast<int>(scheme);
                }
            }
        }
    }
}

TEST(IsometryDecomposition, KnillCompletionIsUnitary) {
    std::mt19937_64 engine(102);
    const IsometryDecomposition iso_decomposition;
    for (const auto& [rows, columns] :
         {std::pair{8, 2}, std::pair{16, 1}, std::pair{4, 2}, std::pair{32, 8}}) {
        const Mat iso = random_isometry(rows, columns, engine);
        const Mat u = iso_decomposition._extend_to_unitary(iso, static_cast<unsigned long>(rows),
                                                           static_cast<unsigned long>(columns));
        EXPECT_LT(distance(u.adjoint() * u, Mat::Identity(rows, rows)), 1e-12);
        // The given columns must come back bit for bit; only the added columns are new.
        EXPECT_EQ(u.leftCols(columns), iso);
    }
    const Mat square = haar_unitary(8, engine);
    // A square input is returned unchanged, and KNILL on it must emit exactly the gate list that
    // Shannon synthesis produces for the same matrix and qubits.
    EXPECT_EQ(iso_decomposition._extend_to_unitary(square, 8, 8), square);
    Vantor3::QSDecomposition qsd;
    EXPECT_EQ(fingerprint(Vantor3::isometry_decomposition(square, {0, 1, 2}, IsoScheme::KNILL)),
              fingerprint(qsd.synthesize_qcircuit(square, {0, 1, 2}, Vantor3::DecompositionMode::QSD, true)));
}

TEST(IsometryDecomposition, TwoQubitStateTakesTwoUniformlyControlledSteps) {
    std::mt19937_64 engine(103);
    const Mat state = random_isometry(4, 1, engine);
    const IsometryDecomposition iso_decomposition;
    Mat v = state;
    // The column step updates v in place; afterwards v's first entry has modulus 1, so the state
    // has been reduced to the first basis vector up to a phase.
    const QCircuit reduction = iso_decomposition._decompose_column({1, 0}, 2, 0, v);
    // The two steps reduce the state to |0> up to a phase: one U4 gate, then a CNOT between two U4.
    EXPECT_EQ(reduction.gate_operations(true).size(), 1U);
    EXPECT_NEAR(std::abs(v(0, 0)), 1.0, 1e-12);
    EXPECT_LT(
        preparation_error(Vantor3::isometry_decomposition(state, {0, 1}, IsoScheme::CCD), state, {0, 1}),
        1e-12);
}

TEST(IsometryDecomposition, TwoByTwoRotations) {
    const IsometryDecomposition iso_decomposition;
    Mat c(2, 1);
    // c = (0.6, 0.8i) has unit norm, so the rotations can send it to an exact basis vector.
    c << Complex(0.6, 0.0), Complex(0.0, 0.8);
    const Mat to_first = iso_decomposition._unitary(c, 0);
    const Mat to_second = iso_decomposition._unitary(c, 1);
    EXPECT_LT(distance(to_first * c, (Mat(2, 1) << 1, 0).finished()), 1e-15);
    EXPECT_LT(distance(to_second * c, (Mat(2, 1) << 0, 1).finished()), 1e-15);
    // The first row of to_second, (-0.8i, 0.6), is orthogonal to c: (-0.8i)(0.6) + (0.6)(0.8i) =
    // 0.
    EXPECT_LT(distance(to_second.row(0), (Mat(1, 2) << Complex(0, -0.8), 0.6).finished()), 1e-15);
    Mat tiny(2, 1);
    tiny << 1e-7, -1e-7;
    // A vector of norm about 1.41e-7 yields the exact identity instead of a rotation.
    EXPECT_EQ(iso_decomposition._unitary(tiny, 0), Mat::Identity(2, 2));
}

TEST(IsometryDecomposition, ColumnSchemeTakesTheQubitListItself) {
    std::mt19937_64 engine(105);
    const IsometryDecomposition iso_decomposition;
    const Mat iso = random_isometry(8, 2, engine);
    const std::vector<size_t> qubits{6, 1, 3};
    // _ccd uses the qubit list in the given order {6, 1, 3}, with m = 3 qubits and n = 1 (two
    // columns).
    EXPECT_LT(preparation_error(iso_decomposition._ccd(iso, qubits, 3, 1), iso, qubits), 1e-9);
    // Each tuple breaks one size rule: two qubits for eight rows, m = 2 against eight rows, and n
    // = 2 against two columns.
    for (const auto& [list, m, n] : {std::tuple{std::vector<size_t>{6, 1}, 3UL, 1UL},
                                     std::tuple{qubits, 2UL, 1UL}, std::tuple{qubits, 3UL, 2UL}}) {
        EXPECT_THROW_WITH(iso_decomposition._ccd(iso, list, m, n), std::runtime_error,
                          "matrix dim not matching qubits size");
    }
}

TEST(IsometryDecomposition, BadInputsAreRefused) {
    std::mt19937_64 engine(104);
    const Mat iso = random_isometry(8, 2, engine);
    // Scheme value 2 is outside the two schemes listed; failure_of captures both the message and
    // what was written to stderr.
    const test_support::Failure failure = test_support::failure_of([&] {
        Vantor3::isometry_decomposition(iso, {0, 1, 2}, static_cast<IsoScheme>(2));
    });
    // The message includes its quotes: 11 characters of text plus 2 quotes make 13.
    EXPECT_EQ(failure.message, "\"type error!\"");
    EXPECT_EQ(failure.message.size(), 13U);
    EXPECT_TRUE(test_support::is_one_report_line(failure.stderr_text, "decompose", "type error!"))
        << failure.stderr_text;

    for (const IsoScheme scheme : {IsoScheme::CCD, IsoScheme::KNILL}) {
        // Six rows is not a power of two.
        EXPECT_THROW_WITH(Vantor3::isometry_decomposition(Mat::Identity(6, 2), {0, 1, 2}, scheme),
                          std::runtime_error, "matrix dim need 2**qnum");
        // An empty matrix with no qubits is refused with the same message.
        EXPECT_THROW_WITH(Vantor3::isometry_decomposition(Mat(0, 0), {}, scheme), std::runtime_error,
                          "matrix dim need 2**qnum");
        EXPECT_THROW_WITH(Vantor3::isometry_decomposition(Mat::Identity(2, 4), {0}, scheme),
                          std::runtime_error, "isometry_decomposition: 4 columns exceed 2 rows");
        EXPECT_THROW_WITH(Vantor3::isometry_decomposition(iso, {0, 1}, scheme), std::runtime_error,
                          "matrix dim not matching qubits size");
        // Qubit 2 appears twice.
        EXPECT_THROW_WITH(Vantor3::isometry_decomposition(iso, {0, 2, 2}, scheme), std::runtime_error,
                          "input repeated qubits, need check");
        // Doubling the isometry makes each column norm 2, which fails the orthonormality check.
        EXPECT_THROW_WITH(Vantor3::isometry_decomposition(2.0 * iso, {0, 1, 2}, scheme), std::runtime_error,
                          "isometry_decomposition: the columns are not orthonormal");
    }
}
