#pragma once

// The dense oracle of the translation tests: the unitary of a gate list built column by column from
// each gate's textbook operator over its own qubits (the shared dense reference), and the comparison
// up to the per-qubit Z frames that a chip lowering leaves behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <variant>
#include <vector>

#include "Core/QuantumCircuit/QProg.h"
#include "Support/DenseReference.h"

namespace translation_test {

using test_support::Mat;
using Vantor3::GateType;
using Vantor3::QGate;

// The gate's operator applied to every column of u; the gate's qubits, sorted, are its bits.
inline void apply_to_columns(Mat& u, const QGate& gate) {
    test_support::Qubits qubits = gate.qubits();
    std::sort(qubits.begin(), qubits.end());
    const Mat local = test_support::gate_operator(gate, qubits);
    const size_t k = qubits.size();
    const size_t width = size_t{1} << k;
    std::uint64_t mask = 0;
    for (const size_t q : qubits) {
        mask |= std::uint64_t{1} << q;
    }
    std::vector<Eigen::Index> rows(width);
    Mat block(static_cast<Eigen::Index>(width), u.cols());
    for (std::uint64_t base = 0; base < static_cast<std::uint64_t>(u.rows()); ++base) {
        if ((base & mask) != 0) {
            continue;
        }
        for (size_t local_index = 0; local_index < width; ++local_index) {
            std::uint64_t row = base;
            for (size_t j = 0; j < k; ++j) {
                row |= static_cast<std::uint64_t>((local_index >> j) & 1U) << qubits[j];
            }
            rows[local_index] = static_cast<Eigen::Index>(row);
            block.row(static_cast<Eigen::Index>(local_index)) = u.row(rows[local_index]);
        }
        block = (local * block).eval();
        for (size_t j = 0; j < width; ++j) {
            u.row(rows[j]) = block.row(static_cast<Eigen::Index>(j));
        }
    }
}

// The unitary of the gates on qubits 0 .. n-1; measurements and barriers are left out.
inline Mat unitary_of(const std::vector<QGate>& gates, size_t n) {
    Mat u = Mat::Identity(Eigen::Index{1} << n, Eigen::Index{1} << n);
    for (const QGate& gate : gates) {
        if (gate.gate_type() != GateType::Measure && gate.gate_type() != GateType::BARRIER) {
            apply_to_columns(u, gate);
        }
    }
    return u;
}

inline std::vector<QGate> gates_of(const Vantor3::QProg& prog) {
    std::vector<QGate> gates;
    for (const auto& operation : prog.operation_list()) {
        if (const auto* gate = std::get_if<QGate>(&operation)) {
            gates.push_back(*gate);
        }
    }
    return gates;
}

// actual equals expected up to a global phase.
inline testing::AssertionResult same_up_to_phase(const Mat& actual, const Mat& expected, double tolerance = 1e-8) {
    const std::complex<double> overlap = (expected.adjoint() * actual).trace();
    const double d = std::abs(1.0 - std::abs(overlap) / static_cast<double>(actual.rows()));
    if (d < tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "distance " << d;
}

// expected = D * lowered up to a global phase, D a product of one-qubit Z rotations (the final frames).
inline testing::AssertionResult same_up_to_frames(const Mat& lowered, const Mat& expected, size_t n,
                                                  double tolerance = 1e-8) {
    const Mat frames = expected * lowered.adjoint();
    const Mat off_diagonal = frames - Mat(frames.diagonal().asDiagonal());
    if (off_diagonal.norm() > tolerance * static_cast<double>(frames.rows())) {
        return testing::AssertionFailure() << "not diagonal: " << off_diagonal.norm();
    }
    const std::complex<double> origin = frames(0, 0);
    for (Eigen::Index k = 0; k < frames.rows(); ++k) {
        std::complex<double> product = origin;
        for (size_t q = 0; q < n; ++q) {
            if ((k >> q) & 1) {
                const Eigen::Index single = Eigen::Index{1} << q;
                product *= frames(single, single) / origin;
            }
        }
        if (std::abs(frames(k, k) - product) > tolerance) {
            return testing::AssertionFailure() << "not a product of Z rotations at index " << k;
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace translation_test
