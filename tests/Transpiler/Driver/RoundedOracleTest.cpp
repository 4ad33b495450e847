/*
 * Checks that an oracle matrix written with only ten significant digits, and so slightly off
 * unitary, still goes through every route to the U3 and CZ basis. Rounded Haar unitaries of two
 * and three qubits are placed in programs. Each program goes through three transpile levels and
 * two decompose calls. Each result is checked for gate types and for a unitary close to the
 * program's own, with a tolerance tied to how far the oracles are from unitary.
 */
#include <gtest/gtest.h>

#include <fmt/core.h>

#include <Eigen/SVD>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Support/ErrorCapture.h"
#include "Transpiler/Decompose.h"
#include "Transpiler/Decomposition/DecompositionOracle.h"
#include "Transpiler/Transpiler.h"

namespace {

using namespace Vantor3;
using decomposition_oracle::Complex;
using decomposition_oracle::Mat;

// Every path below must end in these two gate types only.
const std::vector<std::string> basis = {"U3", "CZ"};

// A Haar unitary written down with 10 significant digits, as a user copies one from elsewhere: unitary
// to about 1e-10, well inside what Oracle accepts.
Mat rounded_unitary(Eigen::Index side, std::mt19937_64& engine) {
    // {:.9e} writes one digit before the point and nine after, so 0.123456789012 becomes
    // 1.234567890e-01 and reads back as 0.123456789.
    const auto round = [](double x) { return std::stod(fmt::format("{:.9e}", x)); };
    Mat m = decomposition_oracle::haar_unitary(side, engine);
    for (Eigen::Index k = 0; k < m.size(); ++k) m(k) = Complex(round(m(k).real()), round(m(k).imag()));
    return m;
}

// The spectral distance from m to the nearest unitary: the largest |s - 1| over its singular values.
double distance_from_unitary(const Mat& m) {
    // A unitary has every singular value equal to 1. For example, values 1.0000000002 and
    // 0.9999999999 give 2e-10.
    return (Eigen::JacobiSVD<Mat>(m).singularValues().array() - 1.0).abs().maxCoeff();
}

}  // namespace

// Every path from a program to basis gates takes a rounded oracle, and the result is within a small
// multiple of the oracle's own distance from unitary.
TEST(RoundedOracle, EveryProgramPathRealisesTheOracle) {
    std::mt19937_64 engine(4242);
    const Mat two = rounded_unitary(4, engine);
    const Mat three = rounded_unitary(8, engine);
    const std::vector<size_t> qubits = {0, 1, 2};
    struct Program {
        std::string name;
        QProg prog;
        double off;
    };
    const std::vector<Program> programs = {
        {"two-qubit oracle", QProg() << Oracle({0, 1}, two), distance_from_unitary(two)},
        {"among other gates",
         QProg() << H(0) << Oracle({0, 1}, two) << CNOT(1, 2) << Oracle({0, 1, 2}, three) << RZ(2, 0.3),
         distance_from_unitary(two) + distance_from_unitary(three)},
    };
    struct Path {
        std::string name;
        std::function<QProg(const QProg&)> run;
    };
    const auto transpiled_at = [](int level) {
        // Empty edges and mapping, so only the level varies among the three transpile paths.
        return [level](const QProg& prog) { return Transpiler().transpile(prog, {}, {}, level, basis); };
    };
    const std::vector<Path> paths = {
        {"transpile, level 0", transpiled_at(0)},
        {"transpile, level 1", transpiled_at(1)},
        {"transpile, level 2", transpiled_at(2)},
        {"decompose the program", [](const QProg& prog) { return decompose(prog, basis); }},
        {"decompose the circuit",
         [](const QProg& prog) { return QProg() << decompose(prog.to_circuit(), basis); }},
    };
    for (const Program& program : programs) {
        // The rounding must leave each matrix measurably off unitary, or the test would not
        // exercise it.
        ASSERT_GT(program.off, 1e-12) << program.name;
        // The reference is the unitary of the program as given, over qubits 0 to 2.
        const Mat expected = decomposition_oracle::unitary(program.prog.gate_operations(false), qubits);
        for (const Path& path : paths) {
            QProg result;
            // error_text runs the path and yields the error's message, or "no error"; a throwing
            // path is reported and the remaining paths still run.
            const std::string error = test_support::error_text([&] { result = path.run(program.prog); });
            if (error != "no error") {
                ADD_FAILURE() << program.name << ", " << path.name << ": " << error;
                continue;
            }
            for (const QGate& gate : result.gate_operations(false)) {
                EXPECT_TRUE(gate.gate_type() == GateType::U3 || gate.gate_type() == GateType::CZ)
                    << program.name << ", " << path.name << ": " << gate.name();
            }
            // The bound scales with how far the input oracles are from unitary; with two oracles
            // their distances are added.
            EXPECT_LE(decomposition_oracle::distance_up_to_phase(
                          decomposition_oracle::unitary(result.gate_operations(false), qubits), expected),
                      2 * program.off)
                << program.name << ", " << path.name;
        }
    }
}
