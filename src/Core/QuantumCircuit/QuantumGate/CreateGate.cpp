#include "Core/QuantumCircuit/QuantumGate/CreateGate.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/Utilities/ErrorReport.h"

namespace Vantor3 {

namespace {

using Qubits = std::vector<size_t>;
using Params = std::vector<double>;

struct GateRecipe {
    size_t qubits;      // how many leading qubits the recipe reads
    size_t parameters;  // how many leading parameters it reads
    QGate (*make)(const Qubits&, const Params&);
};

QGate controlled_rotation(GateType type, const Qubits& q, const Params& p) {
    return QGateImplementation::getInstance().implement(type, {q[1]}, {q[0]}, {p[0]});
}

// An IDLE duration is a whole number of time steps; a negative or unbounded one has none.
QGate idle_gate(const Qubits& q, const Params& p) {
    constexpr double first_unrepresentable = 18446744073709551616.0;  // 2^64
    if (!(p[0] >= 0.0 && p[0] < first_unrepresentable)) {
        VANTOR3_THROW(fmt::format("Gate IDLE: invalid duration {}.", p[0]));
    }
    return IDLE(q[0], static_cast<std::uint64_t>(p[0]));
}

// Built once: the recipes hold no state, and callers such as the transpiler's workers look names up
// from several threads at once.
const std::unordered_map<std::string, GateRecipe>& recipes() {
    static const std::unordered_map<std::string, GateRecipe> table = {
        {"ECHO", {1, 0, [](const Qubits& q, const Params& p) { return ECHO(q[0], p.empty() ? 0.0 : p[0]); }}},
        {"IDLE", {1, 1, idle_gate}},
        {"H", {1, 0, [](const Qubits& q, const Params&) { return H(q[0]); }}},
        {"T", {1, 0, [](const Qubits& q, const Params&) { return T(q[0]); }}},
        {"S", {1, 0, [](const Qubits& q, const Params&) { return S(q[0]); }}},
        {"X", {1, 0, [](const Qubits& q, const Params&) { return X(q[0]); }}},
        {"Y", {1, 0, [](const Qubits& q, const Params&) { return Y(q[0]); }}},
        {"Z", {1, 0, [](const Qubits& q, const Params&) { return Z(q[0]); }}},
        {"I", {1, 0, [](const Qubits& q, const Params&) { return I(q[0]); }}},
        {"X1", {1, 0, [](const Qubits& q, const Params&) { return X1(q[0]); }}},
        {"Y1", {1, 0, [](const Qubits& q, const Params&) { return Y1(q[0]); }}},
        {"Z1", {1, 0, [](const Qubits& q, const Params&) { return Z1(q[0]); }}},
        {"P", {1, 1, [](const Qubits& q, const Params& p) { return P(q[0], p[0]); }}},
        {"RX", {1, 1, [](const Qubits& q, const Params& p) { return RX(q[0], p[0]); }}},
        {"RY", {1, 1, [](const Qubits& q, const Params& p) { return RY(q[0], p[0]); }}},
        {"RZ", {1, 1, [](const Qubits& q, const Params& p) { return RZ(q[0], p[0]); }}},
        {"CRX",
         {2, 1, [](const Qubits& q, const Params& p) { return controlled_rotation(GateType::RX, q, p); }}},
        {"CRY",
         {2, 1, [](const Qubits& q, const Params& p) { return controlled_rotation(GateType::RY, q, p); }}},
        {"CRZ",
         {2, 1, [](const Qubits& q, const Params& p) { return controlled_rotation(GateType::RZ, q, p); }}},
        {"U1", {1, 1, [](const Qubits& q, const Params& p) { return U1(q[0], p[0]); }}},
        {"U2", {1, 2, [](const Qubits& q, const Params& p) { return U2(q[0], p[0], p[1]); }}},
        {"RPHI", {1, 2, [](const Qubits& q, const Params& p) { return RPHI(q[0], p[0], p[1]); }}},
        {"U3", {1, 3, [](const Qubits& q, const Params& p) { return U3(q[0], p[0], p[1], p[2]); }}},
        {"U4", {1, 4, [](const Qubits& q, const Params& p) { return U4(q[0], p[0], p[1], p[2], p[3]); }}},
        {"CZ", {2, 0, [](const Qubits& q, const Params&) { return CZ(q[0], q[1]); }}},
        {"MS", {2, 0, [](const Qubits& q, const Params&) { return MS(q[0], q[1]); }}},
        {"CNOT", {2, 0, [](const Qubits& q, const Params&) { return CNOT(q[0], q[1]); }}},
        {"SWAP", {2, 0, [](const Qubits& q, const Params&) { return SWAP(q[0], q[1]); }}},
        {"ISWAP", {2, 0, [](const Qubits& q, const Params&) { return ISWAP(q[0], q[1]); }}},
        {"SQISWAP", {2, 0, [](const Qubits& q, const Params&) { return SQISWAP(q[0], q[1]); }}},
        {"CP", {2, 1, [](const Qubits& q, const Params& p) { return CP(q[0], q[1], p[0]); }}},
        {"CU",
         {2, 4, [](const Qubits& q, const Params& p) { return CU(q[0], q[1], p[0], p[1], p[2], p[3]); }}},
        {"RXX", {2, 1, [](const Qubits& q, const Params& p) { return RXX(q[0], q[1], p[0]); }}},
        {"RYY", {2, 1, [](const Qubits& q, const Params& p) { return RYY(q[0], q[1], p[0]); }}},
        {"RZZ", {2, 1, [](const Qubits& q, const Params& p) { return RZZ(q[0], q[1], p[0]); }}},
        {"RZX", {2, 1, [](const Qubits& q, const Params& p) { return RZX(q[0], q[1], p[0]); }}},
        {"TOFFOLI",
         {3, 0,
          [](const Qubits& q, const Params&) {
              return QGateImplementation::getInstance().implement(GateType::X, {q[2]}, {q[0], q[1]}, {});
          }}},
    };
    return table;
}

}  // namespace

QGate create_gate(const std::string& name, const std::vector<size_t>& qubits, std::vector<double> params) {
    const auto& table = recipes();
    const auto found = table.find(name);
    // Names outside the table stand for the identity on the first qubit.
    const GateRecipe& recipe = found != table.end() ? found->second : table.at("I");
    if (qubits.size() < recipe.qubits) {
        VANTOR3_THROW(fmt::format("Too few qubits for gate {}: {} given, {} needed.", name, qubits.size(),
                                  recipe.qubits));
    }
    if (params.size() < recipe.parameters) {
        VANTOR3_THROW(fmt::format("Too few parameters for gate {}: {} given, {} needed.", name, params.size(),
                                  recipe.parameters));
    }
    return recipe.make(qubits, params);
}

}  // namespace Vantor3
