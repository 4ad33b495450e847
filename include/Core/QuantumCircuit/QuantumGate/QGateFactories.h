/*
 * Gives each named gate a free function that packs its qubits and real parameters into vectors and
 * passes them, with an empty control list, to the shared QGateImplementation instance, which
 * checks them and builds the QGate. Controls are attached afterwards through QGate's control
 * methods. Any refusal by implement reaches the factory's caller as std::runtime_error.
 */
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"

// One factory per named gate. A two-qubit gate keeps both its qubits as targets, first argument
// first: the first acts as the control of CNOT and CU through the gate's matrix, so the control list
// stays free for controls added later.
namespace Vantor3 {

namespace detail {
// Because the control list is always empty here, implement's target-equals-control check never
// fires from a factory; its other checks, such as coinciding targets or a non-finite parameter,
// still apply.
inline QGate named_gate(GateType type, std::vector<size_t> targets, const std::vector<double>& params = {}) {
    return QGateImplementation::getInstance().implement(type, std::move(targets), {}, params);
}
}  // namespace detail

// Fixed single-qubit gates pass only their qubit, leaving the parameter list empty.
inline QGate I(size_t qubit) { return detail::named_gate(GateType::I, {qubit}); }
inline QGate X(size_t qubit) { return detail::named_gate(GateType::X, {qubit}); }
inline QGate Y(size_t qubit) { return detail::named_gate(GateType::Y, {qubit}); }
inline QGate Z(size_t qubit) { return detail::named_gate(GateType::Z, {qubit}); }
inline QGate X1(size_t qubit) { return detail::named_gate(GateType::X1, {qubit}); }
inline QGate Y1(size_t qubit) { return detail::named_gate(GateType::Y1, {qubit}); }
inline QGate Z1(size_t qubit) { return detail::named_gate(GateType::Z1, {qubit}); }
inline QGate H(size_t qubit) { return detail::named_gate(GateType::H, {qubit}); }
inline QGate T(size_t qubit) { return detail::named_gate(GateType::T, {qubit}); }
inline QGate S(size_t qubit) { return detail::named_gate(GateType::S, {qubit}); }

// One-angle gates hand the angle over as the sole parameter; an infinite or NaN angle is refused.
inline QGate P(size_t qubit, double angle) { return detail::named_gate(GateType::P, {qubit}, {angle}); }
inline QGate RX(size_t qubit, double angle) { return detail::named_gate(GateType::RX, {qubit}, {angle}); }
inline QGate RY(size_t qubit, double angle) { return detail::named_gate(GateType::RY, {qubit}, {angle}); }
inline QGate RZ(size_t qubit, double angle) { return detail::named_gate(GateType::RZ, {qubit}, {angle}); }
inline QGate U1(size_t qubit, double angle) { return detail::named_gate(GateType::U1, {qubit}, {angle}); }

// Parameters keep argument order: RPHI(0, a, b) passes {a, b}.
inline QGate RPHI(size_t qubit, double a, double b) {
    return detail::named_gate(GateType::RPHI, {qubit}, {a, b});
}
inline QGate U2(size_t qubit, double a, double b) {
    return detail::named_gate(GateType::U2, {qubit}, {a, b});
}

inline QGate U3(size_t qubit, double a, double b, double c) {
    return detail::named_gate(GateType::U3, {qubit}, {a, b, c});
}

inline QGate U4(size_t qubit, double a, double b, double c, double d) {
    return detail::named_gate(GateType::U4, {qubit}, {a, b, c, d});
}

// CNOT(2, 5) passes targets {2, 5}, qubit 2 acting as control through the matrix; CNOT(3, 3) is
// refused because the two targets coincide.
inline QGate CNOT(size_t first, size_t second) { return detail::named_gate(GateType::CNOT, {first, second}); }
inline QGate CZ(size_t first, size_t second) { return detail::named_gate(GateType::CZ, {first, second}); }
inline QGate MS(size_t first, size_t second) { return detail::named_gate(GateType::MS, {first, second}); }
inline QGate ISWAP(size_t first, size_t second) {
    return detail::named_gate(GateType::ISWAP, {first, second});
}
inline QGate SQISWAP(size_t first, size_t second) {
    return detail::named_gate(GateType::SQISWAP, {first, second});
}
inline QGate SWAP(size_t first, size_t second) { return detail::named_gate(GateType::SWAP, {first, second}); }

inline QGate CP(size_t first, size_t second, double angle) {
    return detail::named_gate(GateType::CP, {first, second}, {angle});
}

inline QGate RYY(size_t first, size_t second, double angle) {
    return detail::named_gate(GateType::RYY, {first, second}, {angle});
}

inline QGate RXX(size_t first, size_t second, double angle) {
    return detail::named_gate(GateType::RXX, {first, second}, {angle});
}

inline QGate RZZ(size_t first, size_t second, double angle) {
    return detail::named_gate(GateType::RZZ, {first, second}, {angle});
}

inline QGate RZX(size_t first, size_t second, double angle) {
    return detail::named_gate(GateType::RZX, {first, second}, {angle});
}

// Four parameters in argument order, the same count U4 takes.
inline QGate CU(size_t first, size_t second, double a, double b, double c, double d) {
    return detail::named_gate(GateType::CU, {first, second}, {a, b, c, d});
}

// Any number of qubits, all taken as targets; a barrier on an empty list writes nothing in ir_str.
inline QGate BARRIER(std::vector<size_t> qubits) {
    return detail::named_gate(GateType::BARRIER, std::move(qubits));
}

// The value goes through as the single parameter and must be finite.
inline QGate ECHO(size_t qubit, double value) { return detail::named_gate(GateType::ECHO, {qubit}, {value}); }

// The count is stored as a double in the parameter list: IDLE(1, 40) passes {40.0}.
inline QGate IDLE(size_t qubit, size_t value) {
    return detail::named_gate(GateType::IDLE, {qubit}, {static_cast<double>(value)});
}

}  // namespace Vantor3
