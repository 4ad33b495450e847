// The gates the factory table builds from others. Each reads its qubits and parameters by position with a
// bounds check before its first step (ECR reads its first qubit after its first step), and looks each step's
// key up when it runs, so a nested composite expands in its place.

#include "Core/Compiler/QProgNodeCollector.h"

namespace VantorCompiler {

namespace {

// pi and its half, quarter and eighth; every fixed angle below comes from these four.
constexpr double pi = 3.141592653589793;
constexpr double half_pi = 1.5707963267948966;
constexpr double quarter_pi = 0.7853981633974483;
constexpr double eighth_pi = 0.39269908169872414;

using Qubits = std::vector<size_t>;
using Params = std::vector<double>;

}  // namespace

// Fills m_create_gate_fun with one entry per key. both stores the same entry under each listed
// spelling, so the upper- and lower-case names expand the same way, and assigning a key again
// replaces its earlier entry.
void QProgNodeCollector::prepare_composite_gates() {
    auto& table = m_create_gate_fun;
    const auto both = [&table](std::initializer_list<const char*> keys, const GateEntry& entry) {
        for (const char* key : keys) {
            table[key] = entry;
        }
    };
    // SDG, H, SDG is the X rotation by pi/2, which differs from SX only by a global phase. The
    // caller's parameters go unchanged to every step here, and in each composite that passes p on.
    both({"SX", "sx"}, [this](const Qubits& q, const Params& p) {
        call("SDG", q, p);
        call("H", q, p);
        call("SDG", q, p);
    });
    // S, H, S is the adjoint of the SX sequence above.
    both({"SXDG", "SXdg", "sxdg"}, [this](const Qubits& q, const Params& p) {
        call("S", q, p);
        call("H", q, p);
        call("S", q, p);
    });
    both({"V", "v"}, [this](const Qubits& q, const Params& p) {
        call("SDG", q, p);
        call("H", q, p);
    });
    both({"W", "w"}, [this](const Qubits& q, const Params& p) {
        call("H", q, p);
        call("S", q, p);
    });
    // T inverse as a phase of -pi/4; any given parameters are ignored.
    both({"TDG"}, [this](const Qubits& q, const Params&) { call("P", q, {-quarter_pi}); });
    // R(theta, phi) becomes U3(theta, phi - pi/2, pi/2 - phi). With phi = 0 this is U3(theta,
    // -pi/2, pi/2), the X rotation by theta. Fewer than two parameters make p.at throw.
    both({"R", "r"}, [this](const Qubits& q, const Params& p) {
        const double theta = p.at(0);
        const double phi = p.at(1);
        call("U3", q, {theta, phi - half_pi, half_pi - phi});
    });
    // Two CNOTs with control and target swapped; the second one uses b as its control.
    both({"DCX", "dcx"}, [this](const Qubits& q, const Params& p) {
        const size_t a = q.at(0), b = q.at(1);
        call("CNOT", {a, b}, p);
        call("CNOT", {b, a}, p);
    });
    // Wrapping the target of the CNOT in SDG and S turns the controlled X into a controlled Y on
    // b.
    both({"CY"}, [this](const Qubits& q, const Params& p) {
        const size_t a = q.at(0), b = q.at(1);
        call("SDG", {b}, p);
        call("CNOT", {a, b}, p);
        call("S", {b}, p);
    });
    // Controlled S and its inverse are the controlled phases at +-pi/2 on (control, target).
    both({"CS", "cs"}, [this](const Qubits& q, const Params&) { call("CP", {q.at(0), q.at(1)}, {half_pi}); });
    both({"CSDG", "CSdg", "csdg"},
         [this](const Qubits& q, const Params&) { call("CP", {q.at(0), q.at(1)}, {-half_pi}); });
    // H, a controlled phase of pi/2, then H on the target. H S H equals SX, so this is SX
    // controlled by a.
    both({"CSX", "csx"}, [this](const Qubits& q, const Params& p) {
        const size_t a = q.at(0), b = q.at(1);
        call("H", {b}, p);
        call("CP", {a, b}, {half_pi});
        call("H", {b}, p);
    });
    // Only the third qubit is framed by H. The whole q, any extra entries included, goes to
    // TOFFOLI.
    both({"CCZ", "ccz"}, [this](const Qubits& q, const Params& p) {
        const size_t c = q.at(2);
        call("H", {c}, p);
        call("TOFFOLI", q, p);
        call("H", {c}, p);
    });
    both({"ECR", "ecr"}, [this](const Qubits& q, const Params& p) {
        call("RZX", q, {quarter_pi});
        call("X", {q.at(0)}, p);
        call("RZX", q, {-quarter_pi});
    });
    // The outer CNOTs from c to b around the Toffoli with controls a, b and target c swap b and c
    // when a is set.
    both({"CSWAP", "cswap"}, [this](const Qubits& q, const Params& p) {
        const size_t a = q.at(0), b = q.at(1), c = q.at(2);
        call("CNOT", {c, b}, p);
        call("TOFFOLI", {a, b, c}, p);
        call("CNOT", {c, b}, p);
    });
    // Only the target b is turned between the two CNOTs. The closing S acts on the control a.
    both({"CH", "ch"}, [this](const Qubits& q, const Params& p) {
        const size_t a = q.at(0), b = q.at(1);
        for (const char* key : {"H", "SDG"}) {
            call(key, {b}, p);
        }
        call("CNOT", {a, b}, p);
        for (const char* key : {"H", "T"}) {
            call(key, {b}, p);
        }
        call("CNOT", {a, b}, p);
        for (const char* key : {"T", "H", "S", "X"}) {
            call(key, {b}, p);
        }
        call("S", {a}, p);
    });
    // Parameters are read in the order theta, phi, lambda. Phases on control and target plus two
    // half-angle U3 steps between CNOTs make up the controlled U3. These CNOTs get empty parameter
    // lists, not p.
    both({"CU3"}, [this](const Qubits& q, const Params& p) {
        const size_t a = q.at(0), b = q.at(1);
        const double theta = p.at(0), phi = p.at(1), lambda = p.at(2);
        call("P", {a}, {(lambda + phi) / 2});
        call("P", {b}, {(lambda - phi) / 2});
        call("CNOT", {a, b}, {});
        call("U3", {b}, {-theta / 2, 0, -(phi + lambda) / 2});
        call("CNOT", {a, b}, {});
        call("U3", {b}, {theta / 2, phi, 0});
    });
    // XXMinusYY and XXPlusYY share their frame; the sign of the second rotation and of the outer phases
    // tells them apart.
    const auto xx_yy = [this](const Qubits& q, const Params& p, double sign) {
        const size_t a = q.at(0), b = q.at(1);
        const double theta = p.at(0), beta = p.at(1);
        call("RZ", {b}, {-beta});
        call("RZ", {a}, {-half_pi});
        call("SX", {a}, {});
        call("RZ", {a}, {half_pi});
        call("S", {b}, {});
        call("CNOT", {a, b}, {});
        call("RY", {a}, {sign * theta / 2});
        call("RY", {b}, {-theta / 2});
        call("CNOT", {a, b}, {});
        call("SDG", {b}, {});
        call("RZ", {a}, {-half_pi});
        call("SXDG", {a}, {});
        call("RZ", {a}, {half_pi});
        call("RZ", {b}, {beta});
    };
    // Each registered lambda holds a copy of xx_yy, which holds this, so it still works after
    // prepare_composite_gates returns.
    both({"XXMinusYY", "xx_minus_yy"}, [xx_yy](const Qubits& q, const Params& p) { xx_yy(q, p, 1.0); });
    both({"XXPlusYY", "xx_plus_yy"}, [xx_yy](const Qubits& q, const Params& p) { xx_yy(q, p, -1.0); });
    // U2(0, pi) is H, so the target c is framed by H. Between them, four quarter-pi phases
    // alternate with CNOTs from b and a. Parameters are ignored.
    both({"RCCX"}, [this](const Qubits& q, const Params&) {
        const size_t a = q.at(0), b = q.at(1), c = q.at(2);
        call("U2", {c}, {0, pi});
        call("P", {c}, {quarter_pi});
        call("CNOT", {b, c}, {});
        call("P", {c}, {-quarter_pi});
        call("CNOT", {a, c}, {});
        call("P", {c}, {quarter_pi});
        call("CNOT", {b, c}, {});
        call("P", {c}, {-quarter_pi});
        call("U2", {c}, {0, pi});
    });
    // phase_pair puts P(pi/4), a CNOT from the given control, and P(-pi/4) on d. The pairs from c
    // and b and the CNOTs from a sit between four U2(0, pi) steps on d, each of which is H.
    both({"RC3X"}, [this](const Qubits& q, const Params&) {
        const size_t a = q.at(0), b = q.at(1), c = q.at(2), d = q.at(3);
        const auto phase_pair = [this, d](size_t control) {
            call("P", {d}, {quarter_pi});
            call("CNOT", {control, d}, {});
            call("P", {d}, {-quarter_pi});
        };
        call("U2", {d}, {0, pi});
        phase_pair(c);
        call("U2", {d}, {0, pi});
        call("CNOT", {a, d}, {});
        phase_pair(b);
        call("CNOT", {a, d}, {});
        phase_pair(b);
        call("U2", {d}, {0, pi});
        phase_pair(c);
        call("U2", {d}, {0, pi});
    });
    // Each phase call wraps a controlled phase from the given qubit to d in H on d. The angles
    // alternate between plus and minus pi/8, while CNOTs among a, b and c change which parity of
    // the controls each phase sees.
    both({"C3SQRTX"}, [this](const Qubits& q, const Params&) {
        const size_t a = q.at(0), b = q.at(1), c = q.at(2), d = q.at(3);
        const auto phase = [this, d](size_t control, double angle) {
            call("H", {d}, {});
            call("CP", {control, d}, {angle});
            call("H", {d}, {});
        };
        phase(a, eighth_pi);
        call("CNOT", {a, b}, {});
        phase(b, -eighth_pi);
        call("CNOT", {a, b}, {});
        phase(b, eighth_pi);
        call("CNOT", {b, c}, {});
        phase(c, -eighth_pi);
        call("CNOT", {a, c}, {});
        phase(c, eighth_pi);
        call("CNOT", {b, c}, {});
        phase(c, -eighth_pi);
        call("CNOT", {a, c}, {});
        phase(c, eighth_pi);
    });
    both({"C3X"}, [this](const Qubits& q, const Params&) {
        const size_t a = q.at(0), b = q.at(1), c = q.at(2), d = q.at(3);
        // p and cx shorten the steps below. Each comma-separated chain runs left to right because
        // the built-in comma operator orders its operands.
        const auto p = [this](size_t qubit, double angle) { call("P", {qubit}, {angle}); };
        const auto cx = [this](size_t control, size_t target) { call("CNOT", {control, target}, {}); };
        call("H", {d}, {});
        // All four qubits first get a phase of pi/8, the target d included after its H.
        for (const size_t qubit : {a, b, c, d}) {
            p(qubit, eighth_pi);
        }
        cx(a, b), p(b, -eighth_pi), cx(a, b);
        cx(b, c), p(c, -eighth_pi), cx(a, c), p(c, eighth_pi), cx(b, c), p(c, -eighth_pi), cx(a, c);
        cx(c, d), p(d, -eighth_pi), cx(b, d), p(d, eighth_pi), cx(c, d), p(d, -eighth_pi), cx(a, d);
        p(d, eighth_pi), cx(c, d), p(d, -eighth_pi), cx(b, d), p(d, eighth_pi), cx(c, d), p(d, -eighth_pi);
        cx(a, d);
        call("H", {d}, {});
    });
    // phase(+-pi/2) wraps a controlled phase from d to e in H on e, which is SX or its inverse
    // controlled by d. C3X and C3SQRTX are looked up when reached, so they expand as the
    // composites registered above.
    both({"C4X"}, [this](const Qubits& q, const Params&) {
        const size_t a = q.at(0), b = q.at(1), c = q.at(2), d = q.at(3), e = q.at(4);
        const auto phase = [this, d, e](double angle) {
            call("H", {e}, {});
            call("CP", {d, e}, {angle});
            call("H", {e}, {});
        };
        phase(half_pi);
        call("C3X", {a, b, c, d}, {});
        phase(-half_pi);
        call("C3X", {a, b, c, d}, {});
        call("C3SQRTX", {a, b, c, e}, {});
    });
}

}  // namespace VantorCompiler
