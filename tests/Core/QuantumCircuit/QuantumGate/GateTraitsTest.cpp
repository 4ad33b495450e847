/*
 * Cross-checks each row of gate_traits_table against the matrix get_unitary_matrix gives for that
 * kind. The checked facts are size, unitarity, diagonal form, parameter count, rotation generator
 * and kernel shape. A kernel's assumed shape is written as a KernelForm: a fixed matrix plus the
 * row-major entries the kernel computes itself. A kind's matrix must equal the fixed matrix once
 * those entries are overwritten. The remaining tests pin down the name table, reserved and
 * controlled codes, and the predicates for kinds with no fixed matrix.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/GateUnitaryMatrix/GateUnitaryMatrix.h"
#include "Support/Assertions.h"
#include "Support/DenseReference.h"
#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"

using namespace Vantor3;
using test_support::Mat;
using test_support::matrices_near;

namespace {

// angles_for draws from these four values, so it serves kinds with at most four parameters. The
// parameter-count test drops the last drawn angle, so U4 gets 0.37, -1.21 and 2.05.
const std::vector<double> kAngles = {0.37, -1.21, 2.05, 0.83};

std::vector<double> angles_for(const GateTraits& traits) {
    return {kAngles.begin(), kAngles.begin() + traits.parameters};
}

// Builds the kind's matrix from exactly as many angles as the table says the kind takes.
Mat kind_matrix(const GateTraits& traits) { return get_unitary_matrix(traits.type, angles_for(traits)); }

Mat diagonal(std::vector<test_support::Complex> entries) {
    Eigen::VectorXcd d(static_cast<Eigen::Index>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) d(static_cast<Eigen::Index>(i)) = entries[i];
    return d.asDiagonal();
}

// Column c gets its 1 in row image[c]. With {0, 1, 3, 2}, basis state 2 maps to 3 and 3 maps to 2,
// which flips the low bit when the high bit is set.
Mat permutation(std::vector<int> image) {
    Mat m = Mat::Zero(static_cast<Eigen::Index>(image.size()), static_cast<Eigen::Index>(image.size()));
    for (size_t column = 0; column < image.size(); ++column)
        m(image[column], static_cast<Eigen::Index>(column)) = 1;
    return m;
}

// What a kernel assumes of the matrix it is handed: the entries it reads are free, every other entry
// must be that of `fixed`. The stored form puts the first target on the high bit.
struct KernelForm {
    // Holds the value of every entry the kernel does not compute. It also sets the expected matrix
    // size: 2x2 for one-qubit kernels, 4x4 for two-qubit ones.
    Mat fixed;
    std::vector<int> free_entries;  // row-major
};

KernelForm form_of(GateKernel kernel) {
    using test_support::i1;
    switch (kernel) {
        case GateKernel::skip:
            return {Mat::Identity(2, 2), {}};
        case GateKernel::pauli_x:
            return {test_support::pauli_x(), {}};
        case GateKernel::pauli_y:
            return {test_support::pauli_y(), {}};
        case GateKernel::pauli_z:
            return {test_support::pauli_z(), {}};
        case GateKernel::s:
            return {diagonal({1.0, i1}), {}};
        case GateKernel::hadamard:
            return {(test_support::pauli_x() + test_support::pauli_z()) / std::sqrt(2.0), {}};
        case GateKernel::phase:
            // Entry 3 of a 2x2 matrix is row 1, column 1, so only the phase on the |1> amplitude
            // is free.
            return {Mat::Identity(2, 2), {3}};
        case GateKernel::diagonal:
            return {Mat::Identity(2, 2), {0, 3}};
        case GateKernel::cnot:
            return {permutation({0, 1, 3, 2}), {}};
        case GateKernel::cz:
            return {diagonal({1.0, 1.0, 1.0, -1.0}), {}};
        case GateKernel::swap:
            return {permutation({0, 2, 1, 3}), {}};
        case GateKernel::controlled_block:
            // Entries 10, 11, 14 and 15 are rows 2-3 and columns 2-3: the 2x2 block acting where
            // the high bit is set, with identity elsewhere.
            return {Mat::Identity(4, 4), {10, 11, 14, 15}};
        case GateKernel::controlled_phase:
            return {Mat::Identity(4, 4), {15}};
        // Entries 6 and 9 are the off-diagonal (1,2) and (2,1) positions. The fixed matrix leaves
        // the middle diagonal at zero and the corners at one.
        case GateKernel::cross:
            return {diagonal({1.0, 0.0, 0.0, 1.0}), {6, 9}};
        // Entries 5, 6, 9 and 10 form the whole middle 2x2 block, which mixes |01> and |10> while
        // |00> and |11> stay fixed.
        case GateKernel::exchange:
            return {diagonal({1.0, 0.0, 0.0, 1.0}), {5, 6, 9, 10}};
        // Any other kernel gets an empty form. Its zero row count fails the size assertion, so
        // only the matrix kernel may go unlisted.
        default:
            return {};
    }
}

bool is_diagonal(const Mat& m) {
    Mat off = m;
    off.diagonal().setZero();
    // An absolute tolerance of 1e-12 on the off-diagonal entries absorbs rounding in matrices
    // computed from angles.
    return off.cwiseAbs().maxCoeff() < 1e-12;
}

}  // namespace

// Named rows must be unique, must agree with gate_type_to_name, and must match it in count.
// Unnamed rows must be absent from the map, so the two sets coincide.
TEST(GateTraitsTable, NamedKindsAreExactlyTheNameTable) {
    std::set<std::string> names;
    for (const GateTraits& traits : gate_traits_table) {
        if (traits.name.empty()) {
            EXPECT_EQ(gate_type_to_name.count(traits.type), 0u) << static_cast<int>(traits.type);
            continue;
        }
        EXPECT_TRUE(names.insert(std::string(traits.name)).second) << traits.name;
        EXPECT_EQ(gate_type_to_name.at(traits.type), traits.name);
    }
    EXPECT_EQ(names.size(), gate_type_to_name.size());
}

TEST(GateTraitsTable, CodesOutsideTheEnumerationReadAsReserved) {
    // Negative codes and codes past the table still get a traits row instead of out-of-bounds
    // access.
    for (int value : {-1, 59, 1000}) {
        const GateTraits& traits = gate_traits(static_cast<GateType>(value));
        EXPECT_EQ(traits.role, GateRole::reserved) << value;
        EXPECT_TRUE(traits.name.empty()) << value;
        EXPECT_EQ(traits.kernel, GateKernel::unsupported) << value;
    }
}

// Every kind with a matrix of its own is checked against that matrix: its size, unitarity, diagonal
// form and the entries its kernel takes as given.
TEST(GateTraitsTable, FactsAgreeWithTheKindMatrices) {
    for (const GateTraits& traits : gate_traits_table) {
        if (!has_kind_matrix(traits.type)) {
            continue;
        }
        SCOPED_TRACE(std::string(traits.name));
        const Mat m = kind_matrix(traits);
        // A kind with k targets needs a matrix of size 2^k. For example, two targets give 4 rows.
        ASSERT_EQ(m.rows(), Eigen::Index{1} << traits.targets);
        if (traits.role == GateRole::unitary) {
            EXPECT_TRUE(test_support::is_unitary(m));
        } else {
            EXPECT_TRUE(matrices_near(m * m, m));
            EXPECT_FALSE(test_support::is_unitary(m));
        }
        EXPECT_EQ(is_diagonal(m), traits.diagonal);
        // The general matrix kernel reads every entry, so it has no form to check.
        if (traits.kernel == GateKernel::matrix) {
            continue;
        }
        const KernelForm form = form_of(traits.kernel);
        ASSERT_EQ(form.fixed.rows(), m.rows());
        // skip is exempt from this check because its identity form is checked only as 2x2.
        if (traits.kernel != GateKernel::skip) {
            EXPECT_EQ(kernel_qubits(traits.kernel), traits.targets);
        }
        // Overwriting the free entries with the fixed values leaves a difference only where the
        // kernel would read a wrong entry as given.
        Mat masked = m;
        for (int entry : form.free_entries) {
            masked(entry / m.cols(), entry % m.cols()) = form.fixed(entry / m.cols(), entry % m.cols());
        }
        EXPECT_TRUE(matrices_near(masked, form.fixed));
    }
}

TEST(GateTraitsTable, ParameterCountsAreWhatTheMatrixReads) {
    for (const GateTraits& traits : gate_traits_table) {
        if (!has_kind_matrix(traits.type) || traits.parameters == 0) {
            continue;
        }
        std::vector<double> short_list = angles_for(traits);
        // Dropping the last angle must throw, which shows the matrix really reads every parameter
        // the table counts.
        short_list.pop_back();
        EXPECT_ANY_THROW(get_unitary_matrix(traits.type, short_list)) << traits.name;
    }
}

TEST(GateTraitsTable, GeneratorsAreThePaulisOfTheirRotations) {
    std::set<GateType> rotations;
    for (const GateTraits& traits : gate_traits_table) {
        if (traits.generator == GateType::GATE_NOP) {
            continue;
        }
        rotations.insert(traits.type);
        const Mat pauli = get_unitary_matrix(traits.generator, {});
        for (double theta : kAngles) {
            // Each generator is a kind whose matrix needs no parameters. The rotation must match
            // rot built from that matrix at all four angles.
            EXPECT_TRUE(matrices_near(get_unitary_matrix(traits.type, {theta}), test_support::rot(theta, pauli)))
                << traits.name << " " << theta;
        }
    }
    // Exactly RX, RY and RZ carry a generator.
    EXPECT_EQ(rotations, (std::set<GateType>{GateType::RX, GateType::RY, GateType::RZ}));
}

TEST(GateTraitsTable, ControlledCodesNameDistinctSingleQubitKinds) {
    std::set<GateType> controlled;
    for (const GateTraits& traits : gate_traits_table) {
        if (traits.controlled_from == GateType::GATE_NOP) {
            continue;
        }
        EXPECT_EQ(traits.role, GateRole::reserved);
        const GateType from = traits.controlled_from;
        // GATE_14 is accepted as a source alongside the single-qubit kinds. The insert also
        // requires that no two controlled codes share a source, and the count below fixes them at
        // 15.
        EXPECT_TRUE(is_single_gate(from) || from == GateType::GATE_14) << static_cast<int>(traits.type);
        EXPECT_TRUE(controlled.insert(from).second);
    }
    EXPECT_EQ(controlled.size(), 15u);
}

TEST(GateTraitsTable, RolesOfTheKindsWithoutAFixedMatrix) {
    // ORACLE and BARRIER take any number of targets. The wait kinds do not act on the state and
    // have no full matrix. ORACLE has a full matrix but no matrix for its kind.
    EXPECT_EQ(gate_traits(GateType::ORACLE).role, GateRole::oracle);
    EXPECT_EQ(gate_traits(GateType::ORACLE).targets, any_count);
    EXPECT_EQ(gate_traits(GateType::BARRIER).targets, any_count);
    for (GateType wait : {GateType::BARRIER, GateType::ECHO, GateType::IDLE}) {
        EXPECT_TRUE(is_wait(wait));
        EXPECT_FALSE(acts_on_state(wait));
        EXPECT_FALSE(has_full_matrix(wait));
    }
    EXPECT_FALSE(acts_on_state(GateType::Measure));
    EXPECT_TRUE(has_full_matrix(GateType::ORACLE));
    EXPECT_FALSE(has_kind_matrix(GateType::ORACLE));
    // Reserved codes, including CRX, have neither a full matrix nor a fixed shape.
    for (GateType reserved : {GateType::GATE_NOP, GateType::GATE_14, GateType::CRX}) {
        EXPECT_FALSE(has_full_matrix(reserved));
        EXPECT_FALSE(fixed_gate_shape(reserved).has_value());
    }
}
