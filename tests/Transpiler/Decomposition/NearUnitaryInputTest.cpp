#include <gtest/gtest.h>

#include <fmt/core.h>

#include <Eigen/SVD>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Support/ErrorCapture.h"
#include "Transpiler/Decompose.h"
#include "Transpiler/Decomposition/DecompositionOracle.h"
#include "Transpiler/Decomposition/IsometryDecomposition.h"
#include "Transpiler/Decomposition/QSDecomposition.h"
#include "Transpiler/Decomposition/TwoQubitBasisDecomposer.h"

using namespace decomposition_oracle;

namespace {

// An input and a bound on its spectral distance from the nearest matrix with orthonormal columns.
struct NearInput {
    std::string label;
    Mat m;
    double off;
};

// Haar-random columns plus a random complex matrix of spectral norm eps, for every decade from near
// rounding to 1e-7; and Haar columns stretched and shrunk until their squared norms sit 0.9e-6 from 1,
// just inside Oracle's test.
std::vector<NearInput> near_inputs(Eigen::Index rows, Eigen::Index columns, std::mt19937_64& engine) {
    std::normal_distribution<double> normal;
    std::vector<NearInput> inputs;
    for (const double eps : {1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7}) {
        for (int trial = 0; trial < 3; ++trial) {
            Mat noise(rows, columns);
            for (Eigen::Index k = 0; k < noise.size(); ++k) {
                noise(k) = Complex(normal(engine), normal(engine));
            }
            noise *= eps / Eigen::JacobiSVD<Mat>(noise).singularValues()(0);
            inputs.push_back({fmt::format("noise of norm {:g}", eps),
                              haar_unitary(rows, engine).leftCols(columns) + noise, eps});
        }
    }
    constexpr double stretch = 0.9e-6;
    Mat stretched = haar_unitary(rows, engine).leftCols(columns);
    for (Eigen::Index k = 0; k < columns; ++k) {
        stretched.col(k) *= std::sqrt(k % 2 == 0 ? 1 + stretch : 1 - stretch);
    }
    inputs.push_back({"columns stretched to the tolerance", stretched, 1 - std::sqrt(1 - stretch)});
    return inputs;
}

std::vector<size_t> first_qubits(Eigen::Index side) {
    std::vector<size_t> qubits;
    for (size_t q = 0; (Eigen::Index{1} << q) < side; ++q) qubits.push_back(q);
    return qubits;
}

// The matrix a synthesis realises, over the columns of its input, qubits[k] on bit k of the index.
using Realised = std::function<Mat(const Mat&, const std::vector<size_t>&)>;

Mat by_basis_decomposer(const Mat& m, const std::vector<size_t>& qubits) {
    return unitary(Vantor3::TwoQubitBasisDecomposer::getInstance().decompose(m, qubits), qubits);
}

Mat by_shannon(const Mat& m, const std::vector<size_t>& qubits) {
    Vantor3::QSDecomposition shannon;
    return unitary(shannon.synthesize_qcircuit(m, qubits, Vantor3::DecompositionMode::QSD, true), qubits);
}

Mat by_decompose(const Mat& m, const std::vector<size_t>& qubits) {
    return unitary(Vantor3::decompose(m, qubits, {"U3", "CZ"}), qubits);
}

Mat by_knill(const Mat& m, const std::vector<size_t>& qubits) {
    return unitary(Vantor3::isometry_decomposition(m, qubits, Vantor3::IsoScheme::KNILL), qubits)
        .leftCols(m.cols());
}

}  // namespace

// Every synthesis takes what Oracle takes as unitary, and its circuit lies within a small multiple of the
// input's own distance from unitary.
TEST(NearUnitaryInput, EverySynthesisRealisesTheInputWithinItsDistanceFromUnitary) {
    struct Case {
        std::string name;
        Eigen::Index rows;
        Eigen::Index columns;
        Realised realise;
    };
    const std::vector<Case> cases = {
        {"basis decomposer", 4, 4, by_basis_decomposer},
        {"Shannon, 2 qubits", 4, 4, by_shannon},
        {"Shannon, 3 qubits", 8, 8, by_shannon},
        {"Shannon, 4 qubits", 16, 16, by_shannon},
        {"decompose, 2 qubits", 4, 4, by_decompose},
        {"decompose, 3 qubits", 8, 8, by_decompose},
        {"Knill, square", 8, 8, by_knill},
        {"Knill, 8x2", 8, 2, by_knill},
        {"Knill, 16x4", 16, 4, by_knill},
    };
    std::mt19937_64 engine(8080);
    for (const Case& c : cases) {
        const std::vector<size_t> qubits = first_qubits(c.rows);
        for (const NearInput& input : near_inputs(c.rows, c.columns, engine)) {
            ASSERT_TRUE(input.m.isUnitary(Vantor3::unitarity_tolerance)) << input.label;
            Mat realised;
            const std::string error =
                test_support::error_text([&] { realised = c.realise(input.m, qubits); });
            if (error != "no error") {
                ADD_FAILURE() << c.name << ", " << input.label << ": " << error;
                continue;
            }
            EXPECT_LE(distance_up_to_phase(realised, input.m), 2 * input.off)
                << c.name << ", " << input.label;
        }
    }
}

// A scaled unitary has the Weyl form of the unitary alone: without the refusal the circuit would be that
// unitary, far from the target.
TEST(NearUnitaryInput, TheBasisDecomposerRefusesMatricesThatAreNotUnitary) {
    std::mt19937_64 engine(8081);
    const Mat u = haar_unitary(4, engine);
    Mat nan_entry = u;
    nan_entry(2, 1) = std::numeric_limits<double>::quiet_NaN();
    Mat off_by_1e4 = u;
    off_by_1e4(1, 2) += 1e-4;
    const std::vector<std::pair<std::string, Mat>> cases = {
        {"1.3 U", 1.3 * u},
        {"entry off by 1e-4", off_by_1e4},
        {"NaN entry", nan_entry},
        {"zero", Mat::Zero(4, 4)},
        {"projector", Mat::Identity(4, 4) - u.col(0) * u.col(0).adjoint()},
    };
    for (const auto& [name, m] : cases) {
        EXPECT_EQ(test_support::error_text([&] {
                      Vantor3::TwoQubitBasisDecomposer::getInstance().decompose(m, {0, 1});
                  }),
                  "is not a unitary matrix")
            << name;
    }
}

// Around the tolerance the decomposer draws the line where the circuit model draws it.
TEST(NearUnitaryInput, TheBasisDecomposerAcceptsExactlyWhatOracleAccepts) {
    std::mt19937_64 engine(8082);
    int accepted = 0;
    int refused = 0;
    for (const double eps : {1e-7, 3e-7, 6e-7, 1e-6, 2e-6, 5e-6}) {
        for (int trial = 0; trial < 10; ++trial) {
            const Mat m = haar_unitary(4, engine) + eps * haar_unitary(4, engine);
            bool oracle_accepts = true;
            try {
                Vantor3::Oracle({0, 1}, m);
            } catch (const std::invalid_argument&) {
                oracle_accepts = false;
            }
            const std::string error = test_support::error_text([&] { by_basis_decomposer(m, {0, 1}); });
            EXPECT_EQ(error, oracle_accepts ? "no error" : "is not a unitary matrix") << "eps " << eps;
            (oracle_accepts ? accepted : refused) += 1;
        }
    }
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}
