/*
 * Builds a gate from a name, a list of qubits and a list of parameters. A table, built on first
 * use, maps each name to a recipe: how many leading qubits and parameters the recipe reads, and a
 * maker that builds the gate from them. A kind's name is its own, or "C" followed by the
 * controlled kind's name for a singly controlled kind. create_gate looks the name up and falls
 * back to the identity's recipe for an unknown name. It refuses lists shorter than the recipe's
 * counts and then calls the maker, which reads only the leading entries, so longer lists pass.
 */
#include "Core/QuantumCircuit/QuantumGate/CreateGate.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "Core/QuantumCircuit/CircuitErrors.h"
#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/Utilities/ErrorReport.h"

namespace Vantor3 {

namespace {

using Qubits = std::vector<size_t>;
using Params = std::vector<double>;

struct GateRecipe {
    size_t qubits;      // how many leading qubits the recipe reads
    size_t parameters;  // how many leading parameters it reads
    // create_gate calls this only after checking that both lists reach the two counts above.
    QGate (*make)(const Qubits&, const Params&);
};

using Maker = QGate (*)(const Qubits&, const Params&);

// The first qubit is the control and the second the target: for example, create_gate("CRX", {3,
// 5}, {0.5}) gives RX(0.5) on qubit 5 controlled by qubit 3.
QGate controlled_rotation(GateType type, const Qubits& q, const Params& p) {
    return QGateImplementation::getInstance().implement(type, {q[1]}, {q[0]}, {p[0]});
}

// An IDLE duration is a whole number of time steps; a negative or unbounded one has none.
QGate idle_gate(const Qubits& q, const Params& p) {
    // 2^64 is exactly representable as a double, so every finite value below it fits a uint64 once
    // truncated toward zero; for example 3.7 becomes a duration of 3.
    constexpr double first_unrepresentable = 18446744073709551616.0;  // 2^64
    // The test is negated so that NaN fails it along with negatives and values of 2^64 or more,
    // whose cast to uint64 would be undefined.
    if (!(p[0] >= 0.0 && p[0] < first_unrepresentable)) {
        VANTOR3_THROW(circuit_errors::idle_duration(p[0]));
    }
    return IDLE(q[0], static_cast<std::uint64_t>(p[0]));
}

// The name a kind is created by: its own, or "C" and the controlled kind's for a singly controlled code.
std::string recipe_name(const GateTraits& traits) {
    // GATE_NOP in controlled_from marks a kind that is not the controlled form of another.
    if (traits.controlled_from == GateType::GATE_NOP) {
        return std::string(traits.name);
    }
    // For example, a kind controlled from RX gets the name "CRX".
    return fmt::format("C{}", gate_traits(traits.controlled_from).name);
}

// A controlled kind needs one qubit more than the kind it controls (the control comes first) and
// the same parameters. For example, a controlled kind reading 1 target and 1 parameter needs 2
// qubits and 1 parameter.
GateRecipe recipe_for(GateType kind, Maker make) {
    const GateTraits& traits = gate_traits(kind);
    if (traits.controlled_from != GateType::GATE_NOP) {
        const GateTraits& controlled = gate_traits(traits.controlled_from);
        return {size_t{controlled.targets} + 1, controlled.parameters, make};
    }
    // ECHO's duration may be left out.
    const size_t parameters = kind == GateType::ECHO ? 0 : traits.parameters;
    return {traits.targets, parameters, make};
}

// Built once: the recipes hold no state, so callers may look names up from several threads at once.
const std::unordered_map<std::string, GateRecipe>& recipes() {
    // A function-local static is initialised once, on the first call, and C++ makes that first
    // initialisation safe across threads.
    static const std::unordered_map<std::string, GateRecipe> table = [] {
        using enum GateType;
        // Capture-free lambdas convert to the plain function pointer type Maker, so one array
        // holds them alongside idle_gate.
        const std::pair<GateType, Maker> makers[] = {
            {ECHO, [](const Qubits& q, const Params& p) { return Vantor3::ECHO(q[0], p.empty() ? 0.0 : p[0]); }},
            {IDLE, idle_gate},
            {H, [](const Qubits& q, const Params&) { return Vantor3::H(q[0]); }},
            {T, [](const Qubits& q, const Params&) { return Vantor3::T(q[0]); }},
            {S, [](const Qubits& q, const Params&) { return Vantor3::S(q[0]); }},
            {X, [](const Qubits& q, const Params&) { return Vantor3::X(q[0]); }},
            {Y, [](const Qubits& q, const Params&) { return Vantor3::Y(q[0]); }},
            {Z, [](const Qubits& q, const Params&) { return Vantor3::Z(q[0]); }},
            {I, [](const Qubits& q, const Params&) { return Vantor3::I(q[0]); }},
            {X1, [](const Qubits& q, const Params&) { return Vantor3::X1(q[0]); }},
            {Y1, [](const Qubits& q, const Params&) { return Vantor3::Y1(q[0]); }},
            {Z1, [](const Qubits& q, const Params&) { return Vantor3::Z1(q[0]); }},
            {P, [](const Qubits& q, const Params& p) { return Vantor3::P(q[0], p[0]); }},
            {RX, [](const Qubits& q, const Params& p) { return Vantor3::RX(q[0], p[0]); }},
            {RY, [](const Qubits& q, const Params& p) { return Vantor3::RY(q[0], p[0]); }},
            {RZ, [](const Qubits& q, const Params& p) { return Vantor3::RZ(q[0], p[0]); }},
            {CRX, [](const Qubits& q, const Params& p) { return controlled_rotation(RX, q, p); }},
            {CRY, [](const Qubits& q, const Params& p) { return controlled_rotation(RY, q, p); }},
            {CRZ, [](const Qubits& q, const Params& p) { return controlled_rotation(RZ, q, p); }},
            {U1, [](const Qubits& q, const Params& p) { return Vantor3::U1(q[0], p[0]); }},
            {U2, [](const Qubits& q, const Params& p) { return Vantor3::U2(q[0], p[0], p[1]); }},
            {RPHI, [](const Qubits& q, const Params& p) { return Vantor3::RPHI(q[0], p[0], p[1]); }},
            {U3, [](const Qubits& q, const Params& p) { return Vantor3::U3(q[0], p[0], p[1], p[2]); }},
            {U4, [](const Qubits& q, const Params& p) { return Vantor3::U4(q[0], p[0], p[1], p[2], p[3]); }},
            {CZ, [](const Qubits& q, const Params&) { return Vantor3::CZ(q[0], q[1]); }},
            {MS, [](const Qubits& q, const Params&) { return Vantor3::MS(q[0], q[1]); }},
            {CNOT, [](const Qubits& q, const Params&) { return Vantor3::CNOT(q[0], q[1]); }},
            {SWAP, [](const Qubits& q, const Params&) { return Vantor3::SWAP(q[0], q[1]); }},
            {ISWAP, [](const Qubits& q, const Params&) { return Vantor3::ISWAP(q[0], q[1]); }},
            {SQISWAP, [](const Qubits& q, const Params&) { return Vantor3::SQISWAP(q[0], q[1]); }},
            {CP, [](const Qubits& q, const Params& p) { return Vantor3::CP(q[0], q[1], p[0]); }},
            {CU, [](const Qubits& q, const Params& p) { return Vantor3::CU(q[0], q[1], p[0], p[1], p[2], p[3]); }},
            {RXX, [](const Qubits& q, const Params& p) { return Vantor3::RXX(q[0], q[1], p[0]); }},
            {RYY, [](const Qubits& q, const Params& p) { return Vantor3::RYY(q[0], q[1], p[0]); }},
            {RZZ, [](const Qubits& q, const Params& p) { return Vantor3::RZZ(q[0], q[1], p[0]); }},
            {RZX, [](const Qubits& q, const Params& p) { return Vantor3::RZX(q[0], q[1], p[0]); }},
            {TOFFOLI,
             [](const Qubits& q, const Params&) {
                 // Qubits 0 and 1 are the controls and qubit 2 the target of an X.
                 return QGateImplementation::getInstance().implement(X, {q[2]}, {q[0], q[1]}, {});
             }},
        };
        std::unordered_map<std::string, GateRecipe> by_name;
        for (const auto& [kind, make] : makers) {
            // emplace keeps the first entry, so if two kinds produced the same name, the earlier
            // one in the array would be used.
            by_name.emplace(recipe_name(gate_traits(kind)), recipe_for(kind, make));
        }
        return by_name;
    }();
    return table;
}

}  // namespace

QGate create_gate(const std::string& name, const std::vector<size_t>& qubits, std::vector<double> params) {
    const auto& table = recipes();
    const auto found = table.find(name);
    // Names outside the table stand for the identity on the first qubit.
    const GateRecipe& recipe = found != table.end() ? found->second : table.at("I");
    // The count checks come before the maker runs, because the makers index the lists directly
    // without bounds checks.
    if (qubits.size() < recipe.qubits) {
        VANTOR3_THROW(circuit_errors::too_few_qubits(name, qubits.size(), recipe.qubits));
    }
    if (params.size() < recipe.parameters) {
        VANTOR3_THROW(circuit_errors::too_few_parameters(name, params.size(), recipe.parameters));
    }
    return recipe.make(qubits, params);
}

}  // namespace Vantor3
