#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core/Noise/ErrorFactories.h"
#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "Core/QuantumMachine/CPUQVM/MachineReference.h"

using namespace Vantor3;
using namespace machine_test;

namespace {

constexpr std::size_t kQubits = 3;
using ReadOut = NoiseModel::ReadOutMatrix;
const ReadOut kAllQubitsReadOut{{0.95, 0.05}, {0.1, 0.9}};
const ReadOut kQubitTwoReadOut{{0.8, 0.2}, {0.3, 0.7}};

// A density matrix evolving through gates and channels written from the textbook, apart from the
// library's error tables: a one-qubit error on a pair of qubits acts on each of them independently.
class DensityReference {
  public:
    DensityReference() : m_rho(Mat::Zero(1 << kQubits, 1 << kQubits)) { m_rho(0, 0) = 1.0; }

    void gate(const QGate& g) {
        const Mat u = gate_operator(g, kQubits);
        m_rho = u * m_rho * u.adjoint();
    }
    void channel(const std::vector<Mat>& kraus, std::size_t qubit) {
        Mat out = Mat::Zero(m_rho.rows(), m_rho.cols());
        for (const Mat& k : kraus) {
            const Mat full = on_qubit(k, qubit, kQubits);
            out += full * m_rho * full.adjoint();
        }
        m_rho = out;
    }
    const Mat& rho() const { return m_rho; }

  private:
    Mat m_rho;
};

std::vector<Mat> pauli_channel(double pi, double px, double py, double pz) {
    return {std::sqrt(pi) * identity(1), std::sqrt(px) * pauli_x(), std::sqrt(py) * pauli_y(),
            std::sqrt(pz) * pauli_z()};
}

std::vector<Mat> amplitude_damping(double p) {
    return {mat2(1, 0, 0, std::sqrt(1 - p)), mat2(0, std::sqrt(p), 0, 0)};
}

// Phase damping in its own textbook form, diag(1, sqrt(1 - p)) and sqrt(p) |1><1|.
std::vector<Mat> phase_damping(double p) {
    return {mat2(1, 0, 0, std::sqrt(1 - p)), mat2(0, 0, 0, std::sqrt(p))};
}

// A program of one- and two-qubit gates, a gate with its own control, a daggered circuit, with Pauli and
// Kraus errors on each kind, and the density matrix it should leave on average.
struct NoisyFixture {
    QProg prog;
    NoiseModel model;
    Mat rho;
};

NoisyFixture noisy_fixture() {
    NoisyFixture f;
    DensityReference reference;
    f.model.add_all_qubit_quantum_error(depolarizing_error(0.3), GateType::H);
    f.model.add_all_qubit_quantum_error(amplitude_damping_error(0.25), GateType::CNOT);
    f.model.add_all_qubit_quantum_error(amplitude_damping_error(0.4), GateType::RY);
    f.model.add_all_qubit_quantum_error(pauli_y_error(0.2), GateType::CZ);
    f.model.add_all_qubit_quantum_error(phase_damping_error(0.5), GateType::S);
    f.model.add_quantum_error(pauli_x_error(0.15), GateType::RX, {1});

    f.prog << H(0);
    reference.gate(H(0));
    reference.channel(pauli_channel(1 - 0.3 * 3 / 4, 0.3 / 4, 0.3 / 4, 0.3 / 4), 0);

    f.prog << CNOT(0, 1);
    reference.gate(CNOT(0, 1));
    reference.channel(amplitude_damping(0.25), 0);
    reference.channel(amplitude_damping(0.25), 1);

    const QGate controlled_ry = RY(2, 0.9).control(std::vector<std::size_t>{1});
    f.prog << controlled_ry;
    reference.gate(controlled_ry);
    reference.channel(amplitude_damping(0.4), 1);
    reference.channel(amplitude_damping(0.4), 2);

    f.prog << CZ(1, 2);
    reference.gate(CZ(1, 2));
    reference.channel(pauli_channel(0.8, 0, 0.2, 0), 1);
    reference.channel(pauli_channel(0.8, 0, 0.2, 0), 2);

    QCircuit circuit;
    circuit << S(0) << T(2) << RX(0, 0.6);
    f.prog << circuit.dagger();
    reference.gate(RX(0, 0.6).dagger());
    reference.gate(T(2).dagger());
    reference.gate(S(0).dagger());
    reference.channel(phase_damping(0.5), 0);

    f.prog << RX(1, 0.7) << RX(2, 1.1);
    reference.gate(RX(1, 0.7));
    reference.channel(pauli_channel(0.85, 0.15, 0, 0), 1);
    reference.gate(RX(2, 1.1));

    f.rho = reference.rho();
    return f;
}

// The same program measuring every qubit into the bit of its index, with read-out errors on every
// qubit and a matrix of its own on qubit 2.
NoisyFixture measured_noisy_fixture() {
    NoisyFixture f = noisy_fixture();
    f.model.add_all_qubit_read_out_error(kAllQubitsReadOut);
    f.model.add_read_out_error(kQubitTwoReadOut, 2);
    for (std::size_t q = 0; q < kQubits; ++q) {
        f.prog << QMeasure(Qubit(q), CBit(q));
    }
    return f;
}

// Probability of each read-out key ("q2 q1 q0") after measuring every qubit into the bit of its index.
double key_probability(const Mat& rho, std::size_t key) {
    double probability = 0.0;
    for (std::size_t outcome = 0; outcome < (1u << kQubits); ++outcome) {
        double term = rho(static_cast<Eigen::Index>(outcome), static_cast<Eigen::Index>(outcome)).real();
        for (std::size_t q = 0; q < kQubits; ++q) {
            const ReadOut& r = q == 2 ? kQubitTwoReadOut : kAllQubitsReadOut;
            term *= r[(outcome >> q) & 1u][(key >> q) & 1u];
        }
        probability += term;
    }
    return probability;
}

std::string key_text(std::size_t key) {
    std::string text;
    for (std::size_t q = kQubits; q-- > 0;) {
        text += ((key >> q) & 1u) != 0 ? '1' : '0';
    }
    return text;
}

// Every key's count within 6 binomial standard deviations of its expected share; empty when they are.
std::string count_mismatches(const QResult& result, const Mat& rho, std::size_t shots) {
    std::string mismatches;
    std::size_t total = 0;
    for (std::size_t key = 0; key < (1u << kQubits); ++key) {
        const double p = key_probability(rho, key);
        const auto found = result.counts.find(key_text(key));
        const double count = found == result.counts.end() ? 0.0 : static_cast<double>(found->second);
        total += static_cast<std::size_t>(count);
        const double sigma = std::sqrt(static_cast<double>(shots) * p * (1 - p));
        if (std::abs(count - static_cast<double>(shots) * p) > 6 * sigma + 1e-9) {
            mismatches += key_text(key) + ": " + std::to_string(count) + " for " + std::to_string(p) + "; ";
        }
    }
    if (total != shots) {
        mismatches += "counted " + std::to_string(total) + " shots";
    }
    return mismatches;
}

}  // namespace

TEST(CpuMachineNoisyRuns, AverageOfTrajectoriesIsTheDensityMatrixOfTheChannels) {
    const NoisyFixture f = noisy_fixture();
    seed_every_engine(1234);
    // Entry by entry, the mean of |psi><psi| over the final states of single-shot runs lies within 6
    // standard errors (from the sample variance of that entry) of sum K rho K^dagger.
    const int runs = 6000;
    const Eigen::Index d = 1 << kQubits;
    Mat sum = Mat::Zero(d, d);
    Eigen::MatrixXd re_squares = Eigen::MatrixXd::Zero(d, d);
    Eigen::MatrixXd im_squares = Eigen::MatrixXd::Zero(d, d);
    CPUQVM<double> machine;
    for (int run = 0; run < runs; ++run) {
        machine.run(f.prog, 1, f.model);
        const Vec psi = to_dense(machine.result().final_state);
        ASSERT_NEAR(psi.norm(), 1.0, 1e-12);
        const Mat outer = psi * psi.adjoint();
        sum += outer;
        re_squares += outer.real().cwiseAbs2();
        im_squares += outer.imag().cwiseAbs2();
    }
    const Mat mean = sum / runs;
    EXPECT_NEAR(f.rho.trace().real(), 1.0, 1e-12);
    for (Eigen::Index r = 0; r < d; ++r) {
        for (Eigen::Index c = 0; c < d; ++c) {
            const double re_variance = re_squares(r, c) / runs - std::norm(mean(r, c).real());
            const double im_variance = im_squares(r, c) / runs - std::norm(mean(r, c).imag());
            EXPECT_NEAR(mean(r, c).real(), f.rho(r, c).real(), 6 * std::sqrt(re_variance / runs) + 1e-9)
                << r << "," << c;
            EXPECT_NEAR(mean(r, c).imag(), f.rho(r, c).imag(), 6 * std::sqrt(im_variance / runs) + 1e-9)
                << r << "," << c;
        }
    }
}

TEST(CpuMachineNoisyRuns, CountsFollowTheChannelsAndTheReadOutMatrices) {
    const NoisyFixture f = measured_noisy_fixture();
    seed_every_engine(77);
    const std::size_t shots = 20000;
    CPUQVM<double> machine;
    machine.run(f.prog, shots, f.model);
    EXPECT_EQ(machine.result().shots, shots);
    EXPECT_EQ(count_mismatches(machine.result(), f.rho, shots), "");
}

TEST(CpuMachineNoisyRuns, EveryShotIsAPassOfItsOwn) {
    // A program without measurements under a read-out-only model still walks once per shot.
    NoiseModel model;
    model.add_all_qubit_read_out_error(kAllQubitsReadOut);
    QProg prog;
    prog << H(0) << CNOT(0, 1);
    CPUQVM<double> machine;
    machine.run(prog, 5, model);
    EXPECT_EQ(machine.result().shots, 5u);
    EXPECT_EQ(machine.result().counts, (std::unordered_map<std::string, std::size_t>{{"", 5}}));
    EXPECT_EQ(machine.result().final_state.size(), 4u);
    EXPECT_TRUE(machine.current_state().empty());

    machine.run(prog, 0, model);
    EXPECT_EQ(machine.result().shots, 0u);
    EXPECT_TRUE(machine.result().counts.empty());
}

TEST(CpuMachineNoisyRuns, ProgramsTheRewriterCannotWalkFail) {
    NoiseModel model;
    model.add_all_qubit_quantum_error(pauli_x_error(0.1), GateType::H);
    QProg with_kraus;
    with_kraus << H(0) << Karus({0}, {{1.0, 0.0, 0.0, 1.0}});
    CPUQVM<double> machine;
    testing::internal::CaptureStderr();
    EXPECT_THROW(
        {
            try {
                machine.run(with_kraus, 3, model);
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "must be implemented by subclass.");
                throw;
            }
        },
        std::runtime_error);
    testing::internal::GetCapturedStderr();
}

TEST(CpuMachineNoisyRuns, NoisyRunsOnSeveralThreadsKeepTheirStatistics) {
    // Each thread runs its own machine, and so its own rewriter; with a rewriter shared between runs,
    // one thread's program would be rewritten into another's.
    const NoisyFixture f = measured_noisy_fixture();
    constexpr std::size_t kThreads = 4;
    const std::size_t shots = 6000;
    std::vector<std::string> mismatches(kThreads);
    // A program refreshes its caches on const queries: each thread gets its own copy.
    std::vector<QProg> progs(kThreads, f.prog);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            seed_every_engine(500 + 10 * t);
            CPUQVM<double> machine;
            machine.run(std::move(progs[t]), shots, f.model);
            mismatches[t] = count_mismatches(machine.result(), f.rho, shots);
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (std::size_t t = 0; t < kThreads; ++t) {
        EXPECT_EQ(mismatches[t], "") << "thread " << t;
    }
}

TEST(CpuMachineNoisyRuns, ASeededRunIsReproducibleOnAnyThread) {
    // Gate errors, Kraus choices, measurements and read-out errors all draw: seeding every engine of the
    // running thread fixes the counts, whichever thread runs.
    const NoisyFixture f = measured_noisy_fixture();
    const auto seeded_counts = [&f] {
        seed_every_engine(4711);
        CPUQVM<double> machine;
        machine.run(f.prog, 400, f.model);
        return machine.result().counts;
    };
    const auto here = seeded_counts();
    EXPECT_GT(here.size(), 1u);
    EXPECT_EQ(seeded_counts(), here);
    std::unordered_map<std::string, std::size_t> elsewhere;
    std::thread([&] { elsewhere = seeded_counts(); }).join();
    EXPECT_EQ(elsewhere, here);
}
