#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Core/Hamiltonian/Expval.h"
#include "Core/Noise/ErrorFactories.h"
#include "Core/Noise/NoiseRandom.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumMachine/CPUQVM/MachineReference.h"
#include "Core/QuantumMachine/RandomGeneratorSeed.h"
#include "Core/QuantumMachine/ReadOutRandom.h"
#include "Support/ThreadCountGuard.h"

using namespace Vantor3;
using HamiltonianPauli::PauliTerm;
using machine_test::Mat;

namespace {

const std::string kNoMeasureWarning =
    "Warning: There is no measure nodes for excuting expectation with noise model. Here, append all measure "
    "operations for all qubits\n";

NoiseModel read_out_noise() {
    NoiseModel model;
    model.add_all_qubit_read_out_error({{0.9, 0.1}, {0.2, 0.8}});
    return model;
}

QProg bell_pair(const std::vector<std::pair<size_t, size_t>>& measures) {
    QProg prog;
    prog << H(0) << CNOT(0, 1);
    for (const auto& [qubit, cbit] : measures) prog << QMeasure(Qubit(qubit), CBit(cbit));
    return prog;
}

constexpr size_t kQubits = 3;
using ReadOut = NoiseModel::ReadOutMatrix;
const ReadOut kAllQubitsReadOut{{0.92, 0.08}, {0.15, 0.85}};
const ReadOut kQubitOneReadOut{{0.97, 0.03}, {0.1, 0.9}};
constexpr double kAmplitudeDamping = 0.1;  // after every RY
constexpr double kDepolarizing = 0.08;     // on both qubits after every CNOT

using machine_test::seed_every_engine;

NoiseModel gate_and_read_out_noise() {
    NoiseModel model;
    model.add_all_qubit_quantum_error(amplitude_damping_error(kAmplitudeDamping), GateType::RY);
    model.add_all_qubit_quantum_error(depolarizing_error(kDepolarizing), GateType::CNOT);
    model.add_all_qubit_read_out_error(kAllQubitsReadOut);
    model.add_read_out_error(kQubitOneReadOut, 1);
    return model;
}

// The density matrix the noisy gates leave on average, from the textbook channels. H and RX, the basis
// changes, carry no error in this model.
class DensityReference {
  public:
    DensityReference() : m_rho(Mat::Zero(1 << kQubits, 1 << kQubits)) { m_rho(0, 0) = 1.0; }

    void gate(const QGate& g) {
        const Mat u = machine_test::gate_operator(g, kQubits);
        m_rho = u * m_rho * u.adjoint();
        if (g.gate_type() == GateType::RY) {
            const double p = kAmplitudeDamping;
            channel({machine_test::mat2(1, 0, 0, std::sqrt(1 - p)),
                     machine_test::mat2(0, std::sqrt(p), 0, 0)},
                    g.target_qubits()[0]);
        } else if (g.gate_type() == GateType::CNOT) {
            const double p = kDepolarizing;
            const std::vector<Mat> depolarizing = {std::sqrt(1 - 3 * p / 4) * machine_test::identity(1),
                                                     std::sqrt(p / 4) * machine_test::pauli_x(),
                                                     std::sqrt(p / 4) * machine_test::pauli_y(),
                                                     std::sqrt(p / 4) * machine_test::pauli_z()};
            for (size_t q : g.target_qubits()) channel(depolarizing, q);
        }
    }
    const Mat& rho() const { return m_rho; }

  private:
    void channel(const std::vector<Mat>& kraus, size_t qubit) {
        Mat out = Mat::Zero(m_rho.rows(), m_rho.cols());
        for (const Mat& k : kraus) {
            const Mat full = machine_test::on_qubit(k, qubit, kQubits);
            out += full * m_rho * full.adjoint();
        }
        m_rho = out;
    }

    Mat m_rho;
};

// The mean of the read sign of the term's letters: the outcome distribution in the term's basis, each
// measured bit passed through its qubit's read-out matrix.
double reference_term_mean(const Mat& rho, const std::vector<std::pair<char, size_t>>& letters) {
    Mat basis = machine_test::identity(kQubits);
    for (const auto& [letter, q] : letters) {
        if (letter == 'X') basis = machine_test::on_qubit(machine_test::hadamard(), q, kQubits) * basis;
        if (letter == 'Y') {
            basis = machine_test::on_qubit(machine_test::rx(std::numbers::pi / 2), q, kQubits) * basis;
        }
    }
    const Mat turned = basis * rho * basis.adjoint();
    double mean = 0.0;
    for (Eigen::Index j = 0; j < turned.rows(); ++j) {
        double sign = 1.0;
        for (const auto& [letter, q] : letters) {
            const ReadOut& read_out = q == 1 ? kQubitOneReadOut : kAllQubitsReadOut;
            const size_t outcome = (static_cast<size_t>(j) >> q) & 1U;
            sign *= read_out[outcome][0] - read_out[outcome][1];
        }
        mean += turned(j, j).real() * sign;
    }
    return mean;
}

struct NoisyTerm {
    std::vector<std::pair<char, size_t>> letters;
    std::complex<double> coef;
};

std::string term_text(const NoisyTerm& term) {
    std::string text;
    for (const auto& [letter, q] : term.letters) {
        text += letter;
        text += std::to_string(q);
        text += ' ';
    }
    return text;
}

}  // namespace

TEST(ExpvalProgramNoisyInput, UnreadableLettersAndZeroShotsAreRefusedBeforeAnyRun) {
    struct Case {
        const char* what;
        QProg prog;
        PauliOperator op;
        size_t shots;
        std::string message_part;
        std::string stderr_text;
    };
    PauliOperator identity_then_z1;
    identity_then_z1.push_back(PauliTerm(std::complex<double>(2.0, 0.0)));
    identity_then_z1.push_back(PauliTerm("Z1", 1.0));
    const std::vector<Case> cases = {
        {"qubit 1 not measured", bell_pair({{0, 0}}), PauliOperator(PauliTerm("Z0 X1", 1.0)), 100,
         "'Z0 X1' has X on qubit 1, but no classical bit keeps a measurement of that qubit", ""},
        {"a later measurement overwrites qubit 0's only bit", bell_pair({{0, 0}, {1, 0}}),
         PauliOperator(PauliTerm("Z0", 1.0)), 100, "has Z on qubit 0", ""},
        {"automatic measurements cover only the used qubits", bell_pair({}),
         identity_then_z1 + PauliTerm("Y4", 1.0), 100, "has Y on qubit 4", kNoMeasureWarning},
        {"no shots", bell_pair({{0, 0}, {1, 1}}), identity_then_z1, 0, "at least one shot", ""},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        try {
            expval_pauli_operator<double>(c.prog, c.op, c.shots, read_out_noise(), 1, "CPU");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::invalid_argument& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("expval_pauli_operator: ", 0), 0U) << c.what << ": " << message;
            EXPECT_NE(message.find(c.message_part), std::string::npos) << c.what << ": " << message;
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderr_text) << c.what;
    }
}

TEST(ExpvalProgramNoisyInput, TermsWithoutLettersNeedNoRun) {
    PauliOperator identity(PauliTerm(std::complex<double>(1.5, 0.7)));
    testing::internal::CaptureStderr();
    EXPECT_EQ(expval_pauli_operator<double>(bell_pair({}), identity, 0, read_out_noise(), 1, "CPU"), 1.5);
    EXPECT_EQ(expval_pauli_operator<double>(bell_pair({}), PauliOperator(), 10, read_out_noise(), 1, "CPU"),
              0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kNoMeasureWarning + kNoMeasureWarning);
}

// Estimates from noisy runs against the density matrix of the same channels, within 6 standard deviations
// of the sum of independent per-term estimates, for three ways of measuring: none (measure-all is added),
// qubit q into bit q, and a shuffled layout in which bit 1 is first written with qubit 2 and then
// overwritten with qubit 0, so the parity of each letter must come from the bit that keeps its qubit.
TEST(ExpvalProgramNoisy, MatchesTheDensityMatrixForEveryMeasurementLayout) {
    QProg gates;
    DensityReference reference;
    for (const QGate& g : {RY(0, 0.8), S(0), H(1), RZ(1, 0.6), RY(2, 0.5), CNOT(2, 0), RX(1, 0.3)}) {
        gates << g;
        reference.gate(g);
    }
    const std::vector<NoisyTerm> terms = {{{{'Y', 0}}, 0.8},           {{{'X', 1}}, {-0.6, 0.4}},
                                          {{{'Z', 0}, {'Z', 2}}, 0.5}, {{{'X', 0}, {'Y', 1}, {'Z', 2}}, 0.7},
                                          {{{'Z', 2}}, -0.4},          {{}, {0.3, -0.2}}};
    constexpr size_t shots = 3000;
    PauliOperator op;
    double expected = 0.0;
    double variance = 0.0;
    for (const NoisyTerm& term : terms) {
        op.push_back(PauliTerm(term_text(term), term.coef));
        if (term.letters.empty()) {
            expected += term.coef.real();
            continue;
        }
        const double mean = reference_term_mean(reference.rho(), term.letters);
        expected += term.coef.real() * mean;
        variance += term.coef.real() * term.coef.real() * (1 - mean * mean) / shots;
    }
    // The fixture tells a fault apart from chance: Y0 turned the wrong way moves the value by more than the
    // bound.
    const double bound = 6 * std::sqrt(variance);
    ASSERT_GT(2 * 0.8 * std::abs(reference_term_mean(reference.rho(), {{'Y', 0}})), bound);

    struct Layout {
        const char* what;
        std::vector<std::pair<size_t, size_t>> measures;  // (qubit, classical bit) in program order
        std::string stderr_text;
    };
    const std::vector<Layout> layouts = {
        {"no measurements", {}, kNoMeasureWarning},
        {"qubit q into bit q", {{0, 0}, {1, 1}, {2, 2}}, ""},
        {"shuffled and overwritten", {{2, 1}, {0, 5}, {1, 0}, {2, 2}, {0, 1}}, ""},
    };
    std::vector<double> values;
    for (const Layout& layout : layouts) {
        QProg prog = gates;
        for (const auto& [qubit, cbit] : layout.measures) prog << QMeasure(Qubit(qubit), CBit(cbit));
        seed_every_engine(2026);
        testing::internal::CaptureStderr();
        values.push_back(expval_pauli_operator<double>(prog, op, shots, gate_and_read_out_noise(), 4, "CPU"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), layout.stderr_text) << layout.what;
        EXPECT_NEAR(values.back(), expected, bound) << layout.what;
    }
    // Measure-all is exactly the program measured qubit q into bit q: the same draws give the same value.
    EXPECT_EQ(values[0], values[1]);

    // The GPU machine fails before it draws anything, so the CPU fallback replays the same draws.
    seed_every_engine(2026);
    testing::internal::CaptureStderr();
    EXPECT_EQ(expval_pauli_operator<double>(gates, op, shots, gate_and_read_out_noise(), 4, "GPU"),
              values[0]);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "GPU not supported by software package or machine; falling back to CPU.\n" + kNoMeasureWarning);
}

// The trajectories of a seeded estimate draw from the same streams however many threads share them, and
// the caller's engines continue the same way afterwards: two estimates in a row agree bit for bit on 1, 2
// and 8 threads. A second seed shows that the estimate does follow the draws.
TEST(ExpvalProgramNoisy, SeededEstimatesAreTheSameOnEveryThreadCount) {
    constexpr size_t qubits = 6;
    NoiseModel model;
    model.add_all_qubit_quantum_error(depolarizing_error(0.05), {GateType::RY, GateType::CNOT});
    model.add_all_qubit_quantum_error(amplitude_damping_error(0.1), {GateType::RY, GateType::CNOT});
    QProg prog;
    for (size_t q = 0; q < qubits; ++q) prog << RY(q, 0.3 + 0.2 * static_cast<double>(q));
    for (size_t q = 0; q + 1 < qubits; ++q) prog << CNOT(q, q + 1);
    for (size_t q = 0; q < qubits; ++q) prog << QMeasure(Qubit(q), CBit(q));
    PauliOperator op;
    for (size_t q = 0; q + 1 < qubits; ++q) {
        op.push_back(PauliTerm(term_text({{{'Z', q}, {'Z', q + 1}}, 1.0}), 1.0));
    }
    op.push_back(PauliTerm("X0 Y2", 0.5));
    constexpr size_t shots = 301;  // ten batches, the last one short

    const test_support::ThreadCountGuard team(8);
    const auto two_estimates = [&](size_t threads, std::uint64_t seed) {
        seed_every_engine(seed);
        const double first = expval_pauli_operator<double>(prog, op, shots, model, threads, "CPU");
        return std::pair{first, expval_pauli_operator<double>(prog, op, shots, model, threads, "CPU")};
    };
    const auto one_thread = two_estimates(1, 11);
    EXPECT_NE(one_thread.first, one_thread.second);
    for (size_t threads : {2, 8}) {
        EXPECT_EQ(two_estimates(threads, 11), one_thread) << threads << " threads";
    }
    EXPECT_NE(two_estimates(8, 12).first, one_thread.first);
}
