#pragma once

// Every fact about a gate kind, one row per code: its name, shape, role, diagonal form, kernel family,
// generator and controlled form. Predicates and dispatches across the library derive from this table
// rather than from ranges of codes; a new kind is one row here plus its matrix in
// GateUnitaryMatrixDispatch.cpp.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"

namespace Vantor3 {

// What a gate of a kind does to a state.
enum class GateRole : std::uint8_t {
    // A code the library reserves but builds no gate of and gives no matrix: GATE_NOP, GATE_UNDEFINED,
    // GATE_14 and the singly controlled codes.
    reserved,
    // A fixed unitary matrix given by the kind and its parameters.
    unitary,
    // A fixed matrix that is a projector, not unitary (P0, P1, P00, P11).
    projector,
    // The gate carries its own matrix, unitary or not.
    oracle,
    // Marks time or order and leaves the state alone (BARRIER, ECHO, IDLE).
    wait,
    measure,
};

// The state-vector kernel that carries a kind, read by every backend's dispatch. The named kernels read
// only the entries of the gate matrix that their form leaves free.
enum class GateKernel : std::uint8_t {
    // No kernel: a backend refuses the kind.
    unsupported,
    // Nothing to apply.
    skip,
    // The general dense kernel over the gate's matrix.
    matrix,
    pauli_x,
    pauli_y,
    pauli_z,
    s,
    hadamard,
    // diag(1, e^{i phi}), read from entry 3.
    phase,
    // diag(d0, d1), read from entries 0 and 3.
    diagonal,
    cnot,
    cz,
    // The controlled 2x2 block in entries 10, 11, 14 and 15.
    controlled_block,
    // Entry 15 only.
    controlled_phase,
    // Entries 6 and 9 exchange |01> and |10>.
    cross,
    // Entries 5, 6, 9 and 10.
    exchange,
    swap,
};

// The qubits a named kernel acts on; 0 for the dense kernel (as many as its matrix has), for skip and
// for unsupported.
constexpr std::uint8_t kernel_qubits(GateKernel kernel) {
    switch (kernel) {
        case GateKernel::pauli_x:
        case GateKernel::pauli_y:
        case GateKernel::pauli_z:
        case GateKernel::s:
        case GateKernel::hadamard:
        case GateKernel::phase:
        case GateKernel::diagonal:
            return 1;
        case GateKernel::cnot:
        case GateKernel::cz:
        case GateKernel::controlled_block:
        case GateKernel::controlled_phase:
        case GateKernel::cross:
        case GateKernel::exchange:
        case GateKernel::swap:
            return 2;
        default:
            return 0;
    }
}

// A count that is not fixed by the kind: as many as the gate is given.
inline constexpr std::uint8_t any_count = 0xFF;

struct GateTraits {
    GateType type;
    // Empty for the codes without a name.
    std::string_view name;
    GateRole role;
    // Targets the kind's matrix acts on: any_count for BARRIER and ORACLE, 0 for kinds without a matrix
    // of fixed size (reserved codes, Measure).
    std::uint8_t targets;
    std::uint8_t parameters;
    // The matrix is diagonal for every parameter.
    bool diagonal;
    GateKernel kernel;
    // For the singly controlled codes (CRX, ...): the kind under the control; GATE_NOP otherwise.
    GateType controlled_from;
    // For the Pauli rotations: the letter P with R(theta) = exp(-i theta P / 2); GATE_NOP otherwise.
    GateType generator;
    // The one-angle rotations the noise layer names (RX, RY, RZ, CP).
    bool noise_rotation;
};

namespace gate_traits_detail {

using enum GateType;
using enum GateRole;
using enum GateKernel;

constexpr GateTraits reserved_code(GateType type, GateType controlled_from = GATE_NOP) {
    return {type, "", reserved, 0, 0, false, unsupported, controlled_from, GATE_NOP, false};
}

constexpr GateTraits row(GateType type, std::string_view name, GateRole role, std::uint8_t targets,
                         std::uint8_t parameters, bool diagonal, GateKernel kernel,
                         GateType generator = GATE_NOP, bool noise_rotation = false) {
    return {type, name, role, targets, parameters, diagonal, kernel, GATE_NOP, generator, noise_rotation};
}

// clang-format off
inline constexpr std::array<GateTraits, 59> table = {{
    //  type            name        role       targets   params  diagonal kernel
    row(GATE_NOP,       "GATE_NOP", reserved,  0,         0,     false,   unsupported),
    row(GATE_UNDEFINED, "GATE_UNDEFINED", reserved, 0,    0,     false,   unsupported),
    row(P0,             "P0",       projector, 1,         0,     true,    matrix),
    row(P1,             "P1",       projector, 1,         0,     true,    matrix),
    row(I,              "I",        unitary,   1,         0,     true,    skip),
    row(X,              "X",        unitary,   1,         0,     false,   pauli_x),
    row(Y,              "Y",        unitary,   1,         0,     false,   pauli_y),
    row(Z,              "Z",        unitary,   1,         0,     true,    pauli_z),
    row(X1,             "X1",       unitary,   1,         0,     false,   matrix),
    row(Y1,             "Y1",       unitary,   1,         0,     false,   matrix),
    row(Z1,             "Z1",       unitary,   1,         0,     true,    diagonal),
    row(H,              "H",        unitary,   1,         0,     false,   hadamard),
    row(T,              "T",        unitary,   1,         0,     true,    phase),
    row(S,              "S",        unitary,   1,         0,     true,    s),
    reserved_code(GATE_14),
    row(P,              "P",        unitary,   1,         1,     true,    phase),
    row(RX,             "RX",       unitary,   1,         1,     false,   matrix,   X, true),
    row(RY,             "RY",       unitary,   1,         1,     false,   matrix,   Y, true),
    row(RZ,             "RZ",       unitary,   1,         1,     true,    diagonal, Z, true),
    row(RPHI,           "RPHI",     unitary,   1,         2,     false,   matrix),
    row(U1,             "U1",       unitary,   1,         1,     true,    phase),
    row(U2,             "U2",       unitary,   1,         2,     false,   matrix),
    row(U3,             "U3",       unitary,   1,         3,     false,   matrix),
    row(U4,             "U4",       unitary,   1,         4,     false,   matrix),
    row(P00,            "P00",      projector, 2,         0,     true,    matrix),
    row(P11,            "P11",      projector, 2,         0,     true,    matrix),
    row(CNOT,           "CNOT",     unitary,   2,         0,     false,   cnot),
    row(CZ,             "CZ",       unitary,   2,         0,     true,    cz),
    row(CU,             "CU",       unitary,   2,         4,     false,   controlled_block),
    row(CP,             "CP",       unitary,   2,         1,     true,    controlled_phase, GATE_NOP, true),
    row(MS,             "MS",       unitary,   2,         0,     false,   matrix),
    row(RYY,            "RYY",      unitary,   2,         1,     false,   matrix),
    row(RXX,            "RXX",      unitary,   2,         1,     false,   matrix),
    row(RZZ,            "RZZ",      unitary,   2,         1,     true,    matrix),
    row(RZX,            "RZX",      unitary,   2,         1,     false,   matrix),
    row(ISWAP,          "ISWAP",    unitary,   2,         0,     false,   cross),
    row(SQISWAP,        "SQISWAP",  unitary,   2,         0,     false,   exchange),
    row(SWAP,           "SWAP",     unitary,   2,         0,     false,   swap),
    row(ORACLE,         "ORACLE",   oracle,    any_count, 0,     false,   matrix),
    row(TOFFOLI,        "TOFFOLI",  unitary,   3,         0,     false,   matrix),
    reserved_code(CY, Y),
    reserved_code(CX1, X1),
    reserved_code(CY1, Y1),
    reserved_code(CZ1, Z1),
    reserved_code(CH, H),
    reserved_code(CT, T),
    reserved_code(CS, S),
    reserved_code(CGATE_14, GATE_14),
    reserved_code(CRX, RX),
    reserved_code(CRY, RY),
    reserved_code(CRZ, RZ),
    reserved_code(CRPHI, RPHI),
    reserved_code(CU1, U1),
    reserved_code(CU2, U2),
    reserved_code(CU3, U3),
    row(BARRIER,        "BARRIER",  wait,      any_count, 0,     true,    skip),
    row(Measure,        "Measure",  measure,   0,         0,     false,   unsupported),
    row(ECHO,           "ECHO",     wait,      1,         1,     true,    skip),
    row(IDLE,           "IDLE",     wait,      1,         1,     true,    unsupported),
}};
// clang-format on

constexpr bool rows_follow_the_codes() {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (static_cast<std::size_t>(table[i].type) != i) {
            return false;
        }
    }
    return true;
}
static_assert(rows_follow_the_codes(), "row i of the gate traits table must describe code i");

// What a code outside 0..58 reads: nothing is known of it.
inline constexpr GateTraits unknown = reserved_code(GATE_UNDEFINED);

}  // namespace gate_traits_detail

inline constexpr const std::array<GateTraits, 59>& gate_traits_table = gate_traits_detail::table;

// Total: every value of the underlying integer has a row.
constexpr const GateTraits& gate_traits(GateType type) {
    const auto code = static_cast<std::uint32_t>(type);
    return code < gate_traits_table.size() ? gate_traits_table[code] : gate_traits_detail::unknown;
}

// How many targets and parameters a gate kind's matrix reads.
struct GateShape {
    std::size_t targets;
    std::size_t parameters;
};

// The shape of a kind whose matrix has a fixed size; none for kinds that take any number of qubits
// (BARRIER), carry their own matrix (ORACLE) or have no matrix at all.
constexpr std::optional<GateShape> fixed_gate_shape(GateType type) {
    const GateTraits& traits = gate_traits(type);
    if (traits.targets == 0 || traits.targets == any_count) {
        return std::nullopt;
    }
    return GateShape{traits.targets, traits.parameters};
}

// The matrix follows from the kind and its parameters alone.
constexpr bool has_kind_matrix(GateType type) {
    const GateRole role = gate_traits(type).role;
    return role == GateRole::unitary || role == GateRole::projector;
}

// The gate gives its full matrix: from its kind, or carried as an oracle.
constexpr bool has_full_matrix(GateType type) {
    return has_kind_matrix(type) || gate_traits(type).role == GateRole::oracle;
}

// Barriers and waits: time and order only.
constexpr bool is_wait(GateType type) { return gate_traits(type).role == GateRole::wait; }

// Everything that is not a wait or a measurement changes the state, and may take controls.
constexpr bool acts_on_state(GateType type) {
    const GateRole role = gate_traits(type).role;
    return role != GateRole::wait && role != GateRole::measure;
}

}  // namespace Vantor3
