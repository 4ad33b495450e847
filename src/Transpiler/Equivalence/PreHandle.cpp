#include "Transpiler/Equivalence/PreHandle.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <future>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Transpiler/Equivalence/ChunkRanges.h"
#include "Transpiler/EquivalenceLibrary.h"

namespace Vantor3 {

namespace {

constexpr size_t inline_limit = 2000;
constexpr size_t chunk_count = 10;

const std::vector<GateType>& standard_gate_set() {
    using T = GateType;
    static const std::vector<GateType> set = {T::CU, T::CZ, T::CP, T::ORACLE, T::CNOT, T::TOFFOLI, T::H,
                                              T::I,  T::RX, T::RY, T::RZ,     T::U1,   T::U2,      T::U3,
                                              T::U4, T::X,  T::X1, T::Y,  T::Y1,     T::Z,  T::Z1,      T::S,
                                              T::P,  T::T,  T::Measure, T::BARRIER};
    return set;
}

// The gate's matrix over `space` (ascending qubits, the first on bit 0), the identity elsewhere.
GateMatrix matrix_on(const QGate& gate, const std::vector<size_t>& space) {
    std::vector<size_t> own = gate.qubits();
    std::sort(own.begin(), own.end());
    std::vector<size_t> bit_of_own;
    for (const size_t q : own) {
        bit_of_own.push_back(static_cast<size_t>(std::find(space.begin(), space.end(), q) - space.begin()));
    }
    const GateMatrix m = gate.matrix(true);
    const Eigen::Index side = Eigen::Index{1} << space.size();
    size_t own_mask = 0;
    for (const size_t bit : bit_of_own) {
        own_mask |= size_t{1} << bit;
    }
    const auto local = [&](Eigen::Index index) {
        Eigen::Index out = 0;
        for (size_t j = 0; j < bit_of_own.size(); ++j) {
            out |= ((index >> bit_of_own[j]) & 1) << j;
        }
        return out;
    };
    GateMatrix full = GateMatrix::Zero(side, side);
    for (Eigen::Index r = 0; r < side; ++r) {
        for (Eigen::Index c = 0; c < side; ++c) {
            if ((static_cast<size_t>(r) & ~own_mask) == (static_cast<size_t>(c) & ~own_mask)) {
                full(r, c) = m(local(r), local(c));
            }
        }
    }
    return full;
}

// The matrix of the source a chain replaced, over its own qubits: the singly controlled codes carry no
// matrix of their own, so they are read as their base kind under their control.
GateMatrix source_matrix(const QGate& source) {
    const GateType base = gate_traits(source.gate_type()).controlled_from;
    if (base == GateType::GATE_NOP) {
        return source.matrix(true);
    }
    return QGate(base, source.target_qubits(), source.control_qubits(), source.parameters()).matrix(true);
}

// The angle phi with e^{i phi} * (product of the pieces) = the source's matrix.
double dropped_phase(const QGate& source, const std::vector<QGate>& pieces) {
    std::vector<size_t> space = source.qubits();
    std::sort(space.begin(), space.end());
    const Eigen::Index side = Eigen::Index{1} << space.size();
    GateMatrix product = GateMatrix::Identity(side, side);
    for (const QGate& piece : pieces) {
        product = matrix_on(piece, space) * product;
    }
    return std::arg((product.adjoint() * source_matrix(source)).trace());
}

// One gate through its chain. The rules read a gate's first qubits as its own, so the chain sees the
// gate without the controls added on top of its kind (a singly controlled code keeps its one control);
// those controls go on every piece afterwards, and the global phase the rules drop, which would become
// a relative phase under them, is put back by a phase gate on the last of them.
std::vector<QGate> translate_gate(const QGate& gate, const ChainTable& table) {
    const auto found = table.find(gate.gate_type());
    if (found == table.end() || found->second.empty()) {
        return {gate};
    }
    const std::vector<size_t> controls = gate.control_qubits();
    const size_t own_controls =
        gate_traits(gate.gate_type()).controlled_from == GateType::GATE_NOP ? 0 : std::min<size_t>(1, controls.size());
    const std::vector<size_t> added(controls.begin() + static_cast<std::ptrdiff_t>(own_controls), controls.end());

    QGate source = gate;
    source.control_in_place({controls.begin(), controls.begin() + static_cast<std::ptrdiff_t>(own_controls)});
    source.set_dagger(false);
    std::vector<QGate> pieces = apply_rule_chain(found->second, source);

    if (!added.empty()) {
        const double phase = dropped_phase(source, pieces);
        for (QGate& piece : pieces) {
            piece.control_in_place(added);
        }
        if (std::abs(phase) > 1e-12) {
            QGate correction = P(added.back(), phase);
            correction.control_in_place({added.begin(), added.end() - 1});
            pieces.push_back(std::move(correction));
        }
    }
    if (gate.is_dagger()) {
        for (QGate& piece : pieces) {
            piece.dagger_in_place();
        }
        std::reverse(pieces.begin(), pieces.end());
    }
    return pieces;
}

std::vector<QGate> translate_range(const std::vector<QGate>& gates, size_t begin, size_t end,
                                   const ChainTable& table) {
    std::vector<QGate> out;
    out.reserve(10 * (end - begin));
    for (size_t i = begin; i < end; ++i) {
        std::vector<QGate> pieces = translate_gate(gates[i], table);
        out.insert(out.end(), std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
    }
    return out;
}

}  // namespace

void pre_handle(DAGQCircuit& dag) {
    const std::vector<QGate> gates = dag.gate_list();
    GateTypeSet present;
    for (const QGate& gate : gates) {
        present.insert(gate.gate_type());
    }
    const ChainTable table = EquivalenceLibrary::get_std_library()->basic_search(present, standard_gate_set());

    const size_t n = gates.size();
    dag.clear();
    dag.node_index.reserve(10 * n);
    if (n <= inline_limit) {
        for (const QGate& gate : gates) {
            for (QGate& piece : translate_gate(gate, table)) {
                dag.append_node(std::move(piece));
            }
        }
        return;
    }
    std::vector<std::future<std::vector<QGate>>> chunks;
    chunks.reserve(chunk_count);
    for (const auto& [begin, end] : equivalence::chunk_ranges(n, chunk_count)) {
        chunks.push_back(std::async(std::launch::async, translate_range, std::cref(gates), begin, end,
                                    std::cref(table)));
    }
    std::vector<std::vector<QGate>> results;
    results.reserve(chunk_count);
    for (auto& chunk : chunks) {
        results.push_back(chunk.get());
    }
    for (std::vector<QGate>& result : results) {
        for (QGate& piece : result) {
            dag.append_node(std::move(piece));
        }
    }
}

}  // namespace Vantor3
