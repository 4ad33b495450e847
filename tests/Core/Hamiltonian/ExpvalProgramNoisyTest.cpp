#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Core/Hamiltonian/Expval.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"

using namespace Vantor3;
using HamiltonianPauli::PauliTerm;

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
        {"automatic measurements cover only the used qubits", bell_pair({}), identity_then_z1 + PauliTerm("Y4", 1.0), 100, "has Y on qubit 4", kNoMeasureWarning},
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
    EXPECT_EQ(expval_pauli_operator<double>(bell_pair({}), PauliOperator(), 10, read_out_noise(), 1, "CPU"), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kNoMeasureWarning + kNoMeasureWarning);
}
