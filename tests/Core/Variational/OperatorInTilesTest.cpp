// H psi and <psi|H|psi> in groups of terms that share a pass, against the operator's dense matrix built in
// the test, for tiles from one qubit (a group per flip pattern, many tiles) to the whole state (in place).

#include <gtest/gtest.h>

#include <complex>
#include <random>
#include <string>
#include <vector>

#include "Core/Hamiltonian/DensePauliOracle.h"
#include "Core/Hamiltonian/PauliEvolve.h"
#include "Core/Hamiltonian/PauliMasks.h"
#include "Core/Variational/OperatorInTiles.h"
#include "Support/DenseReference.h"
#include "Support/RandomStates.h"

namespace {

using namespace Vantor3;
using test_support::Vec;

TEST(AdjointOperatorInTiles, AddsTheOperatorTimesTheStateAndReadsItsExpectationForEveryTileSize) {
    constexpr size_t qubits = 6;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        std::mt19937_64 rng(seed);
        // Terms with X, Y and Z anywhere, identities and purely diagonal ones among them.
        const PauliOperator op = DensePauliOracle::build(DensePauliOracle::random_terms(rng, qubits, 12), qubits);
        const Vec state = test_support::random_state(qubits, rng);
        const Vec start = test_support::random_state(qubits, rng);
        const test_support::Mat dense = DensePauliOracle::dense(op, qubits);
        const Vec expected = start + dense * state;
        const double expected_value = (state.adjoint() * dense * state)(0, 0).real();
        std::vector<HamiltonianPauli::PauliMasks> masks;
        std::vector<std::complex<double>> factors;
        for (const auto& entry : op.indexed_terms()) {
            masks.push_back(HamiltonianPauli::pauli_masks(entry.second, qubits, "test"));
            std::complex<double> phase(1.0, 0.0);
            add_y_phase(masks.back().y_count, phase);
            factors.push_back(entry.second.coef() * phase);
        }
        for (size_t tile_qubits = 1; tile_qubits <= qubits; ++tile_qubits) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", tile of " + std::to_string(tile_qubits));
            std::vector<std::complex<double>> out(start.data(), start.data() + start.size());
            adjoint_kernels::add_operator_in_tiles({state.data(), state.data() + state.size()}, masks, factors, out,
                                                   tile_qubits);
            EXPECT_LT((Eigen::Map<const Vec>(out.data(), expected.size()) - expected).norm(), 1e-12);
            EXPECT_NEAR(adjoint_kernels::expectation_in_tiles({state.data(), state.data() + state.size()}, masks,
                                                              factors, tile_qubits),
                        expected_value, 1e-12);
        }
    }
}

}  // namespace
