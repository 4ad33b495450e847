// Unitary synthesis on one thread: the two-qubit basis decomposer on Haar-random 4x4 unitaries, and the
// quantum Shannon decomposition of Haar-random n-qubit unitaries. bench/peers/decompositions.py times
// the peer's two-qubit decomposer and Shannon decomposition on the same kinds of input.
//
// TwoQubitBasisDecomposer: one iteration decomposes one unitary of a fixed set of 256; items/s is
// decompositions per second, cz the mean CZ count per unitary.
// QSDecomposition/n: one iteration synthesises one unitary of a fixed set of 4; two_qubit_gates counts
// the CZ and CNOT gates of the circuit.

#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <complex>
#include <cstddef>
#include <random>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Transpiler/Decomposition/QSDecomposition.h"
#include "Transpiler/Decomposition/TwoQubitBasisDecomposer.h"

namespace {

Eigen::MatrixXcd haar_unitary(Eigen::Index side, std::mt19937_64& engine) {
    std::normal_distribution<double> normal;
    Eigen::MatrixXcd z(side, side);
    for (Eigen::Index k = 0; k < z.size(); ++k) {
        z(k) = std::complex<double>(normal(engine), normal(engine));
    }
    const Eigen::HouseholderQR<Eigen::MatrixXcd> qr(z);
    Eigen::MatrixXcd q = qr.householderQ() * Eigen::MatrixXcd::Identity(side, side);
    for (Eigen::Index k = 0; k < side; ++k) {
        q.col(k) *= qr.matrixQR()(k, k) / std::abs(qr.matrixQR()(k, k));
    }
    return q;
}

std::vector<Eigen::MatrixXcd> haar_set(Eigen::Index side, std::size_t count) {
    std::mt19937_64 engine(2026);
    std::vector<Eigen::MatrixXcd> set;
    for (std::size_t k = 0; k < count; ++k) {
        set.push_back(haar_unitary(side, engine));
    }
    return set;
}

void TwoQubitBasisDecomposer(benchmark::State& state) {
    const auto& decomposer = Vantor3::TwoQubitBasisDecomposer::getInstance();
    const std::vector<Eigen::MatrixXcd> targets = haar_set(4, 256);
    const std::vector<size_t> qubits{0, 1};
    std::size_t next = 0;
    std::size_t cz = 0;
    for (auto _ : state) {
        const Vantor3::QCircuit circuit = decomposer.decompose(targets[next], qubits);
        cz += circuit.gate_operations(true).size();
        next = (next + 1) % targets.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["cz"] = static_cast<double>(cz) / static_cast<double>(state.iterations());
}
BENCHMARK(TwoQubitBasisDecomposer);

void QSDecomposition(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<Eigen::MatrixXcd> targets = haar_set(Eigen::Index{1} << n, 4);
    std::vector<size_t> qubits(n);
    for (std::size_t q = 0; q < n; ++q) {
        qubits[q] = q;
    }
    std::size_t next = 0;
    std::size_t two_qubit_gates = 0;
    for (auto _ : state) {
        Vantor3::QSDecomposition qsd;
        const Vantor3::QCircuit circuit =
            qsd.synthesize_qcircuit(targets[next], qubits, Vantor3::DecompositionMode::QSD, true);
        two_qubit_gates = circuit.gate_operations(true).size();
        next = (next + 1) % targets.size();
    }
    state.counters["two_qubit_gates"] = static_cast<double>(two_qubit_gates);
}
BENCHMARK(QSDecomposition)->DenseRange(3, 8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
