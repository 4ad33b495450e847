#pragma once

// Random circuits paired with their operators from the dense reference: every gate from its textbook
// matrix, a daggered circuit as the adjoint and a controlled circuit as the controlled operator of the
// circuit it wraps, so that nothing is taken from the circuit model's own reading of its marks.

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/Noise/NoiseRandom.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "Core/QuantumMachine/RandomGeneratorSeed.h"
#include "Core/QuantumMachine/ReadOutRandom.h"
#include "Support/DenseReference.h"
#include "Support/RandomStates.h"

namespace machine_test {

using namespace test_support;

// Seeds every engine a run of the calling thread draws from: gate errors and Kraus choices,
// measurements, read-out errors.
inline void seed_every_engine(std::uint64_t seed) {
    Vantor3::noise_circuit_engine().seed(seed);
    Vantor3::seed_random_generator19937(seed + 1);
    Vantor3::seed_read_out_engine(seed + 2);
}

// The operator of one gate on the qubits 0 .. n - 1: its own dagger flag and control qubits applied.
inline Mat gate_operator(const Vantor3::QGate& gate, std::size_t n) { return test_support::gate_operator(gate, all_qubits(n)); }

// A random gate of the reference's kinds on distinct random qubits, sometimes daggered, sometimes with
// an extra control.
inline Vantor3::QGate random_gate(std::mt19937_64& rng, std::size_t n) {
    using namespace Vantor3;
    std::vector<std::size_t> qubits(n);
    for (std::size_t q = 0; q < n; ++q) qubits[q] = q;
    std::shuffle(qubits.begin(), qubits.end(), rng);
    std::uniform_real_distribution<double> angle(-3.0, 3.0);
    const std::size_t a = qubits[0];
    const std::size_t b = qubits[1];
    const double theta = angle(rng);
    const QGate choices[] = {H(a),
                             X(a),
                             Y(a),
                             Z(a),
                             S(a),
                             T(a),
                             P(a, theta),
                             RX(a, theta),
                             RY(a, theta),
                             RZ(a, theta),
                             U4(a, theta, 0.4, -1.1, 2.0),
                             CNOT(a, b),
                             CZ(a, b),
                             SWAP(a, b),
                             ISWAP(a, b),
                             CP(a, b, theta),
                             CU(a, b, 0.2, theta, 1.3, -0.7),
                             RXX(a, b, theta),
                             RZZ(a, b, theta),
                             RZX(a, b, theta)};
    QGate gate = choices[rng() % std::size(choices)];
    if (rng() % 3 == 0) {
        gate.dagger_in_place();
    }
    if (n > 2 && rng() % 3 == 0) {
        gate = gate.control(std::vector<std::size_t>{qubits[2]});
    }
    return gate;
}

// A random circuit of gates and nested circuits (daggered or controlled by an unused qubit) with its
// operator.
inline std::pair<Vantor3::QCircuit, Mat> random_block(std::mt19937_64& rng, std::size_t n, int depth) {
    Vantor3::QCircuit circuit;
    Mat op = identity(n);
    const int length = 3 + static_cast<int>(rng() % 5);
    for (int k = 0; k < length; ++k) {
        if (depth > 0 && rng() % 4 == 0) {
            auto [nested, nested_op] = random_block(rng, n, depth - 1);
            if (rng() % 2 == 0) {
                nested.dagger_in_place();
                nested_op.adjointInPlace();
            }
            const auto used = nested.qubits();
            for (std::size_t q = 0; q < n; ++q) {
                if (std::find(used.begin(), used.end(), q) == used.end() && rng() % 2 == 0) {
                    nested.control_in_place({q});
                    nested_op = controlled(nested_op, {q}, n);
                    break;
                }
            }
            circuit << nested;
            op = nested_op * op;
        } else {
            const Vantor3::QGate gate = random_gate(rng, n);
            circuit << gate;
            op = gate_operator(gate, n) * op;
        }
    }
    return {circuit, op};
}

// The machine's operator of a circuit, one basis column per evolution.
template <typename T>
Mat machine_operator(const Vantor3::QCircuit& circuit, std::size_t n) {
    Vantor3::CPUQVM<T> machine;
    const Eigen::Index dimension = Eigen::Index{1} << n;
    Mat op(dimension, dimension);
    for (Eigen::Index column = 0; column < dimension; ++column) {
        std::vector<Complex> basis(static_cast<std::size_t>(dimension), 0.0);
        basis[static_cast<std::size_t>(column)] = 1.0;
        machine.init_state(basis);
        const auto& state = machine.evolve(circuit);
        for (Eigen::Index row = 0; row < dimension; ++row) {
            op(row, column) = Complex(state[static_cast<std::size_t>(row)]);
        }
    }
    return op;
}

}  // namespace machine_test
