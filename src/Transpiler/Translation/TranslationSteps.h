#pragma once

// The steps every form of the basis translation shares: a gate through its rule chain, the running
// products of one-qubit gates per qubit, and writing gates into a program.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <Eigen/Dense>

#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Transpiler/EquivalenceLibrary.h"

namespace Vantor3::translation {

// The gate's chain applied to [gate]; a type without a chain gives the gate itself. The chains
// translate the plain gate, so a daggered gate's pieces are daggered and reversed. The table is only
// read.
std::vector<QGate> translate_by_chain(const QGate& gate, const ChainTable& chains);

// A gate that no one-qubit run crosses: barriers, measurements, waits and the projectors, which have no
// unitary to merge.
constexpr bool ends_runs(GateType type) {
    return !acts_on_state(type) || gate_traits(type).role == GateRole::projector;
}

// A one-qubit gate that may join a run.
inline bool joins_run(const QGate& gate) { return gate.qubits_num() == 1 && !ends_runs(gate.gate_type()); }

// The product of the one-qubit gates met on each qubit since its last flush, the later gate on the left.
class OneQubitRuns {
  public:
    explicit OneQubitRuns(size_t qubit_count);

    void absorb(size_t qubit, const Eigen::Matrix2cd& gate_matrix);
    // The qubit's pending product, its run then closed. A product that is the identity up to a global
    // phase gives nothing: it is dropped, or with `keep_identity` left pending to carry on.
    std::optional<Eigen::Matrix2cd> take(size_t qubit, bool keep_identity);
    // The qubits with a pending product, ascending.
    std::vector<size_t> pending_qubits() const;

  private:
    std::vector<Eigen::Matrix2cd> m_products;
    std::vector<bool> m_pending;
};

// Refuses a list that uses a qubit above `max_qubit`, which sizes every per-qubit state.
void check_qubit_bound(const std::vector<QGate>& gates, size_t max_qubit);

// A measurement gate (qubit = first target, classical bit = first parameter) as a measurement; every
// other gate as itself.
void append_to_program(QProg& prog, const QGate& gate);
// Every gate of the chunks, in order, as above; the program changes only once all are written.
void append_to_program(QProg& prog, const std::vector<std::vector<QGate>>& chunks);

}  // namespace Vantor3::translation
