/*
 * Gives gtest assertion results comparing complex matrices by their largest entrywise difference,
 * with the shape or both matrices in the failure text.
 */
#pragma once

#include <sstream>

#include <Eigen/Dense>
#include <gtest/gtest.h>

namespace textbook {

inline testing::AssertionResult matrices_near(const Eigen::MatrixXcd& actual,
                                              const Eigen::MatrixXcd& expected, double tolerance = 1e-12) {
    if (actual.rows() != expected.rows() || actual.cols() != expected.cols()) {
        return testing::AssertionFailure() << "shape " << actual.rows() << "x" << actual.cols()
                                           << ", expected " << expected.rows() << "x" << expected.cols();
    }
    // Eigen's maxCoeff is not defined on an empty matrix, so two empty matrices of equal shape
    // pass here.
    if (actual.size() == 0) {
        return testing::AssertionSuccess();
    }
    const double difference = (actual - expected).cwiseAbs().maxCoeff();
    // The bound is inclusive, so tolerance 0.0 demands exact equality.
    if (difference <= tolerance) {
        return testing::AssertionSuccess();
    }
    std::ostringstream text;
    text << "largest entry difference " << difference << "\nactual:\n"
         << actual << "\nexpected:\n"
         << expected;
    return testing::AssertionFailure() << text.str();
}

inline testing::AssertionResult is_unitary(const Eigen::MatrixXcd& m, double tolerance = 1e-12) {
    // Checks m†m against the identity of side m.cols() with the same inclusive tolerance.
    return matrices_near(m.adjoint() * m, Eigen::MatrixXcd::Identity(m.cols(), m.cols()), tolerance);
}

}  // namespace textbook
