#pragma once

// What the optimisation tests check against, written apart from the pass: gate lists applied to random
// states (or to every basis state on few qubits) through the textbook gate operators, compared up to one
// global phase, and random circuits that build two-qubit blocks, small angles and daggered or
// controlled gates.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Support/RandomStates.h"
#include "Transpiler/Decomposition/DecompositionOracle.h"

namespace optimization_oracle {

using decomposition_oracle::Mat;
using Vantor3::GateType;
using Vantor3::QGate;

// The gates applied in order to the columns, qubit q on bit q.
inline Mat applied(const std::vector<QGate>& gates, Mat columns) {
    for (const QGate& gate : gates) {
        std::vector<size_t> own = gate.qubits();
        std::sort(own.begin(), own.end());
        decomposition_oracle::apply_on_bits(columns, test_support::gate_operator(gate, own),
                                            std::vector<int>(own.begin(), own.end()));
    }
    return columns;
}

// Every basis state on up to six qubits, three random states above.
inline Mat probe_columns(size_t qubits, std::uint64_t seed) {
    const Eigen::Index side = Eigen::Index{1} << qubits;
    if (qubits <= 6) {
        return Mat::Identity(side, side);
    }
    std::mt19937_64 rng(seed);
    Mat columns(side, 3);
    for (Eigen::Index k = 0; k < columns.cols(); ++k) {
        columns.col(k) = test_support::random_state(qubits, rng);
    }
    return columns;
}

// Whether two gate lists act alike on the qubits 0..qubits-1 up to one global phase, within `tolerance`
// on every amplitude.
inline testing::AssertionResult same_up_to_phase(const std::vector<QGate>& expected, const std::vector<QGate>& actual,
                                                 size_t qubits, double tolerance, std::uint64_t seed = 7) {
    const Mat columns = probe_columns(qubits, seed);
    const double difference =
        decomposition_oracle::distance_up_to_phase(applied(expected, columns), applied(actual, columns));
    if (difference <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "largest amplitude difference " << difference;
}

// Whether two gate lists act alike on the qubits 0..qubits-1, global phase included.
inline testing::AssertionResult same_with_phase(const std::vector<QGate>& expected, const std::vector<QGate>& actual,
                                                size_t qubits, double tolerance, std::uint64_t seed = 7) {
    const Mat columns = probe_columns(qubits, seed);
    const double difference = decomposition_oracle::distance(applied(expected, columns), applied(actual, columns));
    if (difference <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "largest amplitude difference " << difference;
}

inline std::vector<GateType> types_of(const std::vector<QGate>& gates) {
    std::vector<GateType> types;
    for (const QGate& gate : gates) {
        types.push_back(gate.gate_type());
    }
    return types;
}

inline size_t two_qubit_count(const std::vector<QGate>& gates) {
    return static_cast<size_t>(
        std::count_if(gates.begin(), gates.end(), [](const QGate& g) { return g.qubits_num() == 2; }));
}

// An angle: mostly uniform in (-pi, pi], otherwise tiny (10^-12 .. 10^-7, either sign).
inline double random_angle(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    if (unit(rng) < 0.25) {
        const double magnitude = std::pow(10.0, -12.0 + 5.0 * unit(rng));
        return unit(rng) < 0.5 ? -magnitude : magnitude;
    }
    return (2 * unit(rng) - 1) * M_PI;
}

// A random circuit of one- and two-qubit gates on `qubits` qubits. Two-qubit gates fall mostly on a few
// favourite pairs so that blocks hold several of them; some gates are daggered, some one-qubit gates
// carry one control.
inline std::vector<QGate> random_circuit(size_t qubits, size_t gates, std::mt19937_64& rng) {
    static constexpr GateType one_qubit[] = {GateType::H,  GateType::X,  GateType::Y,  GateType::Z,
                                             GateType::S,  GateType::T,  GateType::X1, GateType::RX,
                                             GateType::RY, GateType::RZ, GateType::P,  GateType::U3,
                                             GateType::U4, GateType::RPHI};
    static constexpr GateType two_qubit[] = {GateType::CNOT, GateType::CZ,   GateType::CP,    GateType::RZZ,
                                             GateType::RXX,  GateType::SWAP, GateType::ISWAP, GateType::CU};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    std::vector<std::vector<size_t>> favourites;
    for (int k = 0; k < 3; ++k) {
        favourites.push_back(test_support::distinct_qubits(rng, qubits, 2));
    }
    auto& make = Vantor3::QGateImplementation::getInstance();
    std::vector<QGate> circuit;
    for (size_t g = 0; g < gates; ++g) {
        const bool two = unit(rng) < 0.45;
        const GateType type = two ? two_qubit[pick(std::size(two_qubit))] : one_qubit[pick(std::size(one_qubit))];
        std::vector<double> parameters(Vantor3::gate_traits(type).parameters);
        for (double& p : parameters) {
            p = random_angle(rng);
        }
        std::vector<size_t> targets = two ? (unit(rng) < 0.8 ? favourites[pick(favourites.size())]
                                                             : test_support::distinct_qubits(rng, qubits, 2))
                                          : std::vector<size_t>{pick(qubits)};
        if (two && unit(rng) < 0.5) {
            std::swap(targets[0], targets[1]);
        }
        QGate gate = make.implement(type, targets, {}, parameters);
        if (!two && unit(rng) < 0.1) {
            gate = gate.control(test_support::distinct_qubits(rng, qubits, 1, targets).front());
        }
        if (unit(rng) < 0.2) {
            gate.set_dagger(true);
        }
        circuit.push_back(gate);
    }
    return circuit;
}

}  // namespace optimization_oracle
