/*
 * Helpers that compare results with a dense reference and print the gap on failure. matrices_near
 * and is_unitary return gtest AssertionResults for EXPECT_TRUE. tolerance picks a bound from the
 * amplitude precision, and max_difference gives the worst amplitude gap.
 */
#pragma once

// Comparisons against the dense reference, with the difference shown when they fail.

#include <algorithm>
#include <complex>
#include <sstream>
#include <type_traits>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

namespace test_support {

inline testing::AssertionResult matrices_near(const Eigen::MatrixXcd& actual, const Eigen::MatrixXcd& expected,
                                              double tolerance = 1e-12) {
    // Shapes are checked first, because Eigen cannot subtract matrices of different shapes.
    if (actual.rows() != expected.rows() || actual.cols() != expected.cols()) {
        return testing::AssertionFailure() << "shape " << actual.rows() << "x" << actual.cols() << ", expected "
                                           << expected.rows() << "x" << expected.cols();
    }
    // Empty matrices return early, since maxCoeff has no entry to report.
    if (actual.size() == 0) {
        return testing::AssertionSuccess();
    }
    const double difference = (actual - expected).cwiseAbs().maxCoeff();
    if (difference <= tolerance) {
        return testing::AssertionSuccess();
    }
    std::ostringstream text;
    text << "largest entry difference " << difference << "\nactual:\n" << actual << "\nexpected:\n" << expected;
    return testing::AssertionFailure() << text.str();
}

inline testing::AssertionResult is_unitary(const Eigen::MatrixXcd& m, double tolerance = 1e-12) {
    // Compares the adjoint times m with the identity of its column count.
    return matrices_near(m.adjoint() * m, Eigen::MatrixXcd::Identity(m.cols(), m.cols()), tolerance);
}

// Agreement expected with the dense reference on states of unit norm, in the backend's precision.
template <typename T>
constexpr double tolerance() {
    // Single precision gets 2e-5; double gets 1e-12.
    return std::is_same_v<T, double> ? 1e-12 : 2e-5;
}

// The largest amplitude difference; the lengths must agree.
template <typename T>
double max_difference(const std::vector<std::complex<T>>& actual, const std::vector<std::complex<double>>& expected) {
    // A length mismatch starts at 1e300 so any tolerance fails, while the common prefix is still
    // compared.
    double worst = actual.size() == expected.size() ? 0.0 : 1e300;
    for (std::size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
        const std::complex<double> a{actual[i].real(), actual[i].imag()};
        worst = std::max(worst, std::abs(a - expected[i]));
    }
    return worst;
}

}  // namespace test_support
