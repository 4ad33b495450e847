// Custom gates against an oracle built here: random definitions, nested up to three deep, whose calls
// the test expands itself, substituting the values numerically, into gates whose unitary is compared with
// the unitary of what the reader expanded.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

#include "Core/Compiler/IRTestSupport.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/Assertions.h"
#include "Support/DenseReference.h"

namespace {

using Vantor3::QGate;

// A parameter text a * t_k + b (or the constant b) and its value.
struct Angle {
    // A negative parameter marks a constant angle that is just b. Otherwise parameter indexes the
    // definition's parameters t0, t1, …, so text() and value() describe the same number.
    int parameter = -1;
    double a = 0;
    double b = 0;
    // The text uses six decimals to match how random_angle rounds a and b, so the reader parses
    // the same coefficients value() uses. For example, a = 1.5, parameter 2, b = -0.25 gives
    // "1.500000 * t2 + -0.250000".
    std::string text() const {
        char buffer[96];
        if (parameter < 0) {
            std::snprintf(buffer, sizeof buffer, "%.6f", b);
        } else {
            std::snprintf(buffer, sizeof buffer, "%.6f * t%d + %.6f", a, parameter, b);
        }
        return buffer;
    }
    // The bound vector must hold at least parameter + 1 values. With a = 1.5, b = -0.25 and
    // bound[2] = 2, this gives 2.75.
    double value(const std::vector<double>& bound) const { return parameter < 0 ? b : a * bound[parameter] + b; }
};

// A statement is either a call to an earlier definition (callee >= 0, gate "g<callee>") or a
// built-in (callee -1, gate a keyword from built_ins).
struct Statement {
    std::string gate;  // a built-in keyword or "g<k>"
    // The callee is an index into the definitions vector. expand recurses when it is non-negative
    // and calls make otherwise.
    int callee = -1;
    std::vector<int> qubits;  // indices into the definition's qubit parameters
    std::vector<Angle> angles;
};

// qubits ranges from 1 to 3 and parameters from 0 to 3. depth is 0 when the body holds only
// built-ins, and otherwise one more than the deepest callee.
struct Definition {
    int qubits = 1;
    int parameters = 0;
    int depth = 0;
    std::vector<Statement> body;
};

// Each entry gives the arity used to draw distinct qubits and the number of angles drawn for a
// statement.
struct BuiltIn {
    const char* keyword;
    int qubits;
    int parameters;
};

// Every entry takes at most 3 qubits, the most any definition has. The loop in random_definition
// relies on 1-qubit entries existing so its redraw can end.
const std::vector<BuiltIn> built_ins = {{"H", 1, 0},    {"X", 1, 0},    {"RX", 1, 1},    {"RY", 1, 1},
                                        {"RZ", 1, 1},   {"U3", 1, 3},   {"CNOT", 2, 0},  {"CZ", 2, 0},
                                        {"CP", 2, 1},   {"RZZ", 2, 1},  {"TOFFOLI", 3, 0}};

// The caller sizes q and p from the built_ins table. Any keyword not tested above falls through to
// TOFFOLI, built as X on q[2] with q[0] and q[1] as controls.
QGate make(const std::string& gate, const std::vector<size_t>& q, const std::vector<double>& p) {
    using namespace Vantor3;
    if (gate == "H") return H(q[0]);
    if (gate == "X") return X(q[0]);
    if (gate == "RX") return RX(q[0], p[0]);
    if (gate == "RY") return RY(q[0], p[0]);
    if (gate == "RZ") return RZ(q[0], p[0]);
    if (gate == "U3") return U3(q[0], p[0], p[1], p[2]);
    if (gate == "CNOT") return CNOT(q[0], q[1]);
    if (gate == "CZ") return CZ(q[0], q[1]);
    if (gate == "CP") return CP(q[0], q[1], p[0]);
    if (gate == "RZZ") return RZZ(q[0], q[1], p[0]);
    return X(q[2]).control(std::vector<size_t>{q[0], q[1]});
}

// This returns count distinct values from 0..n-1 in shuffled order, and needs count <= n. For
// example, n = 3 and count = 2 may give {2, 0}.
std::vector<int> distinct(std::mt19937_64& rng, int n, int count) {
    std::vector<int> all(n);
    for (int i = 0; i < n; ++i) {
        all[i] = i;
    }
    std::shuffle(all.begin(), all.end(), rng);
    all.resize(count);
    return all;
}

// With parameters > 0, rng() % 4 != 0 picks a parameter three times in four. Otherwise, or when
// there are no parameters, the angle is the constant b. Coefficients are drawn from [-2, 2).
Angle random_angle(std::mt19937_64& rng, int parameters) {
    std::uniform_real_distribution<double> coefficient(-2.0, 2.0);
    Angle angle;
    angle.parameter = parameters > 0 && rng() % 4 != 0 ? static_cast<int>(rng() % parameters) : -1;
    // Six decimals, as the text writes them.
    angle.a = std::round(coefficient(rng) * 1e6) / 1e6;
    angle.b = std::round(coefficient(rng) * 1e6) / 1e6;
    return angle;
}

// Only earlier definitions are callable, which keeps calls acyclic. Each statement becomes a call
// with chance one in three when any callee qualifies.
Definition random_definition(std::mt19937_64& rng, const std::vector<Definition>& earlier) {
    Definition d;
    d.qubits = 1 + static_cast<int>(rng() % 3);
    d.parameters = static_cast<int>(rng() % 4);
    // A body has between 1 and 6 statements.
    const size_t length = 1 + rng() % 6;
    for (size_t i = 0; i < length; ++i) {
        Statement s;
        std::vector<int> callable;
        for (int k = 0; k < static_cast<int>(earlier.size()); ++k) {
            // A callee must fit in this definition's qubits, and its depth must be below 3, so
            // depth never exceeds 3.
            if (earlier[k].qubits <= d.qubits && earlier[k].depth < 3) {
                callable.push_back(k);
            }
        }
        if (!callable.empty() && rng() % 3 == 0) {
            s.callee = callable[rng() % callable.size()];
            s.gate = "g" + std::to_string(s.callee);
            // Distinct indices keep a call from naming one qubit twice.
            s.qubits = distinct(rng, d.qubits, earlier[s.callee].qubits);
            for (int p = 0; p < earlier[s.callee].parameters; ++p) {
                s.angles.push_back(random_angle(rng, d.parameters));
            }
            // depth keeps the maximum over all calls in the body, not just the last one.
            d.depth = std::max(d.depth, earlier[s.callee].depth + 1);
        } else {
            BuiltIn b = built_ins[rng() % built_ins.size()];
            // Redraws until the built-in fits. A 1-qubit definition, for example, keeps drawing
            // until it gets one of the six 1-qubit gates.
            while (b.qubits > d.qubits) {
                b = built_ins[rng() % built_ins.size()];
            }
            s.gate = b.keyword;
            s.qubits = distinct(rng, d.qubits, b.qubits);
            for (int p = 0; p < b.parameters; ++p) {
                s.angles.push_back(random_angle(rng, d.parameters));
            }
        }
        d.body.push_back(s);
    }
    return d;
}

// This writes the header, for example "QGATE g1 x0,x1,(t0,t1)", then one line per statement such
// as "RX x1,(0.500000)", then "ENDQGATE". The parameter list is omitted when the definition has no
// parameters.
std::string definition_text(const Definition& d, int k) {
    std::string text = "QGATE g" + std::to_string(k) + " ";
    for (int q = 0; q < d.qubits; ++q) {
        text.append((q > 0 ? "," : "")).append("x").append(std::to_string(q));
    }
    for (int p = 0; p < d.parameters; ++p) {
        // The first parameter opens ",(" and the last closes ")". With one parameter, this yields
        // ",(t0)".
        text.append((p == 0 ? ",(t" : ",t")).append(std::to_string(p)).append((p + 1 == d.parameters ? ")" : ""));
    }
    text += "\n";
    for (const Statement& s : d.body) {
        text.append(s.gate).append(" ");
        for (size_t q = 0; q < s.qubits.size(); ++q) {
            text.append((q > 0 ? "," : "")).append("x").append(std::to_string(s.qubits[q]));
        }
        for (size_t p = 0; p < s.angles.size(); ++p) {
            text.append((p == 0 ? ",(" : ",")).append(s.angles[p].text()).append((p + 1 == s.angles.size() ? ")" : ""));
        }
        text += "\n";
    }
    return text + "ENDQGATE\n";
}

// The expected gates are built by recursion. Each statement's qubit indices are mapped through the
// caller's register qubits and its angles are evaluated with the caller's values, and built-ins
// are appended in body order. For example, with qubits {3, 0}, index 1 becomes register qubit 3.
void expand(const std::vector<Definition>& definitions, int k, const std::vector<size_t>& qubits,
            const std::vector<double>& values, std::vector<QGate>& out) {
    for (const Statement& s : definitions[k].body) {
        std::vector<size_t> q;
        for (const int index : s.qubits) {
            q.push_back(qubits[index]);
        }
        std::vector<double> p;
        for (const Angle& angle : s.angles) {
            p.push_back(angle.value(values));
        }
        if (s.callee >= 0) {
            expand(definitions, s.callee, q, p, out);
        } else {
            out.push_back(make(s.gate, q, p));
        }
    }
}

// Seed 31 makes the 50 programs reproducible. Each program defines four gates and calls each once,
// on random distinct register qubits with values drawn from [-3, 3).
TEST(CustomGateOracle, ExpandedUnitariesMatchTheTestsOwnExpansion) {
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    const std::vector<size_t> register_qubits = {0, 1, 2, 3};
    int definitions_checked = 0;
    for (int program = 0; program < 50; ++program) {
        std::vector<Definition> definitions;
        std::string text = "QINIT 4\n";
        // Each definition is pushed before the next is drawn, so definition k can only call
        // g0..g(k-1).
        for (int k = 0; k < 4; ++k) {
            definitions.push_back(random_definition(rng, definitions));
            text += definition_text(definitions.back(), k);
        }
        std::vector<QGate> expected;
        // The counter rises once per call, four per program, which gives the 200 checked at the
        // end.
        for (int k = 0; k < 4; ++k, ++definitions_checked) {
            const std::vector<int> chosen = distinct(rng, 4, definitions[k].qubits);
            std::vector<size_t> qubits(chosen.begin(), chosen.end());
            std::vector<double> values;
            for (int p = 0; p < definitions[k].parameters; ++p) {
                values.push_back(value(rng));
            }
            text.append("g").append(std::to_string(k)).append(" ");
            for (size_t q = 0; q < qubits.size(); ++q) {
                text.append((q > 0 ? ",q[" : "q[")).append(std::to_string(qubits[q])).append("]");
            }
            for (size_t p = 0; p < values.size(); ++p) {
                char buffer[40];
                // %.17g prints enough digits for the reader to recover values[p] exactly.
                std::snprintf(buffer, sizeof buffer, "%.17g", values[p]);
                text.append((p == 0 ? ",(" : ",")).append(std::string(buffer)).append((p + 1 == values.size() ? ")" : ""));
            }
            text += "\n";
            expand(definitions, k, qubits, values, expected);
        }
        // Reading nested calls prints descriptions to standard output. Capturing and discarding
        // that output keeps the test log quiet.
        testing::internal::CaptureStdout();
        const Vantor3::QProg read(text, false);
        testing::internal::GetCapturedStdout();
        // Both gate lists are turned into 4-qubit unitaries and compared within 1e-10. On failure,
        // the program text is printed.
        ASSERT_TRUE(test_support::matrices_near(test_support::unitary(read.gate_operations(false), register_qubits),
                                                test_support::unitary(expected, register_qubits), 1e-10))
            << text;
    }
    EXPECT_EQ(definitions_checked, 200);
}

}  // namespace
