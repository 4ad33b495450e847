// Gates, measurements, circuits and programs written as TamrelIR text. Every text written reads back
// (through QProg's text constructor) to the same gates, and writing that program again gives the same
// text: controls are written ascending, as the reader sorts them, and a TOFFOLI as the controlled X it
// reads back as. A gate the reader has no statement for is refused rather than written.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <stdexcept>

#include "Core/QuantumCircuit/CircuitErrors.h"
#include "Core/QuantumCircuit/Overloaded.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/QuantumCircuit/QuantumGate/QMeasure.h"

namespace Vantor3 {

namespace {

// The kinds the reader has a statement for: its gate keywords and BARRIER. The projectors, MS and ORACLE
// (whose matrix no statement carries) have none.
bool has_ir_statement(GateType type) {
    using enum GateType;
    // Only the kinds listed here get a statement; a kind missing from this table is refused by
    // QGate::ir_str before anything is written.
    static constexpr GateType readable[] = {
        I,  X,  Y,    Z,  X1, Y1, Z1,  H,   T,   S,   P,     RX,      RY,   RZ,      RPHI,    U1,   U2,
        U3, U4, CNOT, CZ, CU, CP, RYY, RXX, RZZ, RZX, ISWAP, SQISWAP, SWAP, TOFFOLI, BARRIER, ECHO, IDLE};
    // This is a linear search over the fixed table, so the order of the entries doesn't matter.
    return std::find(std::begin(readable), std::end(readable), type) != std::end(readable);
}

// Writes the qubits in the order given, for example {2,0} as "q[2],q[0]", and raises max_qubit to
// the highest index listed. An empty list gives an empty string and leaves max_qubit unchanged.
std::string qubit_list(const std::vector<size_t>& qubits, size_t& max_qubit) {
    std::string text;
    for (size_t i = 0; i < qubits.size(); ++i) {
        text.append(i > 0 ? ",q[" : "q[").append(std::to_string(qubits[i])).append("]");
        max_qubit = std::max(max_qubit, qubits[i]);
    }
    return text;
}

// The controls are taken by value, so sorting never reorders the caller's list. For example {3,1}
// is written as "CONTROL q[1],q[3]".
std::string control_line(std::vector<size_t> controls, size_t& max_qubit) {
    std::sort(controls.begin(), controls.end());
    return "CONTROL " + qubit_list(controls, max_qubit) + "\n";
}

// CP is written under the keyword CR and RPHI under RPhi. Every other kind is written under
// gate.name().
std::string keyword_of(const QGate& gate) {
    switch (gate.gate_type()) {
        case GateType::CP:
            return "CR";
        case GateType::RPHI:
            return "RPhi";
        default:
            return gate.name();
    }
}

// An empty condition (not the else branch) is written as the bare register, which reads back empty.
std::string condition_text(const CBitConditionExpression& condition) {
    const std::string bits = condition.to_string("c");
    return bits.empty() ? "c" : bits;
}

}  // namespace

// A gate with no targets writes nothing. This test comes before the statement check, so even a
// kind with no statement returns an empty string when it has no targets.
std::string QGate::ir_str(size_t& max_qubit, unsigned int precision) const {
    if (m_target_qubits.empty()) {
        return "";
    }
    if (!has_ir_statement(m_gate_type)) {
        throw std::runtime_error(circuit_errors::ir_gate_without_statement(name()));
    }
    // NaN or infinity is refused for any parameter, so every parameter written is a finite
    // fixed-point number.
    for (const double parameter : m_parameters) {
        if (!std::isfinite(parameter)) {
            throw std::runtime_error(circuit_errors::ir_non_finite_parameter(name()));
        }
    }
    std::vector<size_t> controls = m_control_qubits;
    std::vector<size_t> targets = m_target_qubits;
    // A TOFFOLI with three targets moves its first two targets into the controls and keeps the
    // third as an X target. For example, targets {0,1,2} give "CONTROL q[0],q[1]", "X q[2]",
    // "ENDCONTROL". A TOFFOLI with any other count of targets is written under its own name.
    const bool toffoli = m_gate_type == GateType::TOFFOLI && targets.size() == 3;
    if (toffoli) {
        controls.insert(controls.end(), targets.begin(), targets.begin() + 2);
        targets.erase(targets.begin(), targets.begin() + 2);
    }
    const std::string keyword = toffoli ? std::string("X") : keyword_of(*this);
    std::string text;
    if (!controls.empty()) {
        text += control_line(controls, max_qubit);
    }
    // DAGGER sits inside the CONTROL block, and the two close in reverse order below, so the
    // blocks nest.
    if (m_dagger) {
        text += "DAGGER\n";
    }
    text.append(keyword).append(" ").append(qubit_list(targets, max_qubit));
    // Parameters follow the targets in fixed notation with precision digits. For example, RX on
    // qubit 0 with 0.5 at precision 3 gives "RX q[0],(0.500)".
    if (!m_parameters.empty()) {
        text += ",(";
        for (size_t i = 0; i < m_parameters.size(); ++i) {
            text.append(i > 0 ? "," : "").append(fmt::format("{:.{}f}", m_parameters[i], precision));
        }
        text += ")";
    }
    text += "\n";
    if (m_dagger) {
        text += "ENDDAGGER\n";
    }
    if (!controls.empty()) {
        text += "ENDCONTROL\n";
    }
    return text;
}

std::string QMeasure::ir_str(size_t& max_qubit, size_t& max_cbit) const {
    // A measurement raises both the qubit maximum and the classical-bit maximum, which tamrelir
    // uses to size QINIT and CREG.
    max_qubit = std::max<size_t>(max_qubit, m_qubit.index);
    max_cbit = std::max<size_t>(max_cbit, m_cbit.index);
    return "MEASURE q[" + std::to_string(m_qubit.index) + "],c[" + std::to_string(m_cbit.index) + "]\n";
}

std::string QCircuit::ir_str(size_t& max_qubit, unsigned int precision) const {
    // An operation takes the controls of the first mark, in stored order, whose position is
    // greater than its index. When no such mark exists, it has no controls.
    const auto controls_of = [this](size_t i) {
        for (const auto& [position, controls] : m_control_marks) {
            if (position > i) {
                return controls;
            }
        }
        return std::vector<size_t>{};
    };
    const auto write = [&max_qubit, precision](const QCircuitOperation& operation) {
        return std::visit(
            [&max_qubit, precision](const auto& element) { return element.ir_str(max_qubit, precision); },
            operation);
    };
    std::string text;
    size_t begin = 0;
    // Consecutive operations with the same dagger flag and the same controls form one block,
    // written under a single CONTROL/DAGGER pair. For example, if operations 0 and 1 are daggered
    // and operation 2 is plain, the output is a DAGGER block holding 1 then 0, followed by 2
    // unwrapped.
    while (begin < m_operations.size()) {
        const bool dagger = is_dagger(begin);
        const std::vector<size_t> controls = controls_of(begin);
        size_t end = begin + 1;
        while (end < m_operations.size() && is_dagger(end) == dagger && controls_of(end) == controls) {
            ++end;
        }
        if (!controls.empty()) {
            text += control_line(controls, max_qubit);
        }
        if (dagger) {
            // The stored order is already the daggered one; the reader daggers the block once more.
            text += "DAGGER\n";
            // The index i runs from end down to begin+1 and writes i-1, so the unsigned counter
            // never goes below begin.
            for (size_t i = end; i > begin; --i) {
                text += write(m_operations[i - 1]);
            }
            text += "ENDDAGGER\n\n";
        } else {
            for (size_t i = begin; i < end; ++i) {
                text += write(m_operations[i]);
            }
        }
        if (!controls.empty()) {
            text += "ENDCONTROL\n\n";
        }
        begin = end;
    }
    return text;
}

// The header is built after the body because only writing the body finds the highest qubit. An
// empty circuit still declares one qubit, and CREG is fixed at 1.
std::string QCircuit::tamrelir(unsigned int precision) const {
    size_t max_qubit = 0;
    const std::string body = ir_str(max_qubit, precision);
    return "QINIT " + std::to_string(max_qubit + 1) + "\nCREG 1\n" + body;
}

std::string QProg::ir_str(size_t& max_qubit, size_t& max_cbit, unsigned int precision) const {
    // Each branch or loop body is the nested QProg stored at the same index as its condition.
    const auto body = [&](size_t k) {
        return std::get<QProg>(m_operations.at(k)).ir_str(max_qubit, max_cbit, precision);
    };
    if (m_prog_type == QProgType::QIF) {
        const std::vector<CBitConditionExpression> conditions = branch_exps();
        // A QIF with no branch conditions writes nothing. After the first branch, an unconditional
        // branch becomes QELSE and any other becomes QELSEIF.
        if (conditions.empty()) {
            return "";
        }
        std::string text = "QIF " + condition_text(conditions[0]) + "\n" + body(0);
        for (size_t k = 1; k < conditions.size(); ++k) {
            text += conditions[k].unconditional() ? std::string("QELSE\n")
                                                  : "QELSEIF " + condition_text(conditions[k]) + "\n";
            text += body(k);
        }
        return text + "QENDIF\n";
    }
    if (m_prog_type == QProgType::QWHILE) {
        // A loop with no body writes nothing. A missing condition is written as an empty
        // expression, which condition_text turns into the bare register.
        if (m_operations.empty()) {
            return "";
        }
        const std::string condition =
            condition_text(m_while_condition.value_or(CBitConditionExpression(std::vector<size_t>{})));
        return "QWHILE " + condition + "\n" + body(0) + "QENDWHILE\n";
    }
    std::string text;
    // Any other program is written operation by operation from its flattened list. A Karus has no
    // statement, so it gets a warning on stderr and a comment line instead.
    for (const QProgOperation& operation : flatten_operations()) {
        text += std::visit(
            Overloaded{[&](const QGate& gate) { return gate.ir_str(max_qubit, precision); },
                       [&](const QCircuit& circuit) { return circuit.ir_str(max_qubit, precision); },
                       [](const Karus&) {
                           std::cerr << "Warrning: \n\t<Code Pos> QProg\n"
                                     << "\t<Note> The QProg Node is Karus, it will not be show\n";
                           return std::string("// Karus\n");
                       },
                       [&](const QMeasure& measure) { return measure.ir_str(max_qubit, max_cbit); },
                       [&](const QProg& prog) { return prog.ir_str(max_qubit, max_cbit, precision); }},
            operation);
    }
    return text;
}

// This matches the circuit header except that CREG is the highest classical bit written plus one,
// so a program with no measurement still declares one bit.
std::string QProg::tamrelir(unsigned int precision) const {
    size_t max_qubit = 0;
    size_t max_cbit = 0;
    const std::string body = ir_str(max_qubit, max_cbit, precision);
    return "QINIT " + std::to_string(max_qubit + 1) + "\nCREG " + std::to_string(max_cbit + 1) + "\n" + body;
}

}  // namespace Vantor3
