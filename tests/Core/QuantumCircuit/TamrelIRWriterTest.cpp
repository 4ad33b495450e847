/*
 * Tests the TamrelIR text writer. Each program starts with a QINIT/CREG header, and each gate is
 * one statement line with fixed-precision parameters. Controls and daggers are written as nested
 * CONTROL/DAGGER blocks, and branches and loops as QIF/QWHILE blocks. Gates the reader has no
 * statement for, and non-finite parameters, are refused by throwing. Kraus operations are written
 * only as a comment line plus a stderr warning.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"

namespace {

using namespace Vantor3;

// `ir_str` also raises the highest qubit it sees through its first argument. This helper throws
// that value away and keeps only the text.
std::string text_of(const QGate& gate, unsigned int precision) {
    size_t max_qubit = 0;
    return gate.ir_str(max_qubit, precision);
}

TEST(TamrelIRWriter, WorkedExampleByteForByte) {
    QProg prog;
    prog << H(0) << RX(1, 1.5707963267948966).control(0) << QMeasure(1, 0);
    // 1.5707963267948966 is written with 8 decimal places as 1.57079633. The highest qubit index
    // is 1, so the header reads QINIT 2. The controlled RX becomes a CONTROL block around a plain
    // RX line.
    EXPECT_EQ(prog.tamrelir(8),
              "QINIT 2\nCREG 1\nH q[0]\nCONTROL q[0]\nRX q[1],(1.57079633)\nENDCONTROL\nMEASURE q[1],c[0]\n");
}

TEST(TamrelIRWriter, HeaderCountsTheHighestIndexWritten) {
    // An empty program or circuit still declares one qubit and one classical bit.
    EXPECT_EQ(QProg().tamrelir(8), "QINIT 1\nCREG 1\n");
    EXPECT_EQ(QCircuit().tamrelir(8), "QINIT 1\nCREG 1\n");
    QProg five;
    five << X(5);
    // X on qubit 5 gives QINIT 6 (highest index + 1), and a measure into bit 3 gives CREG 4.
    EXPECT_EQ(five.tamrelir(8), "QINIT 6\nCREG 1\nX q[5]\n");
    QProg bit;
    bit << QMeasure(0, 3);
    EXPECT_EQ(bit.tamrelir(8), "QINIT 1\nCREG 4\nMEASURE q[0],c[3]\n");
    QProg body;
    body << X(0);
    QProg branch;
    branch.set_prog_type(QProgType::QIF);
    branch.init_branch_data();
    branch.add_condition_branch(CBitConditionExpression({7}), body);
    QProg conditioned;
    conditioned << branch;
    // A bit named only in a QIF condition (c[7]) leaves the header at CREG 1. Only measures are
    // shown raising the bit count.
    EXPECT_EQ(conditioned.tamrelir(8), "QINIT 1\nCREG 1\nQIF c[7]\nX q[0]\nQENDIF\n");
}

TEST(TamrelIRWriter, KeywordsParametersAndPrecision) {
    // Precision is the number of decimal places: 0 rounds 1.5707963 to "2", and 3 pads -0.25 to
    // "-0.250". CP is written with the keyword CR, and RPHI with the keyword RPhi and both of its
    // parameters. U4 has four parameters and no second qubit.
    EXPECT_EQ(text_of(RX(0, 1.5707963), 0), "RX q[0],(2)\n");
    EXPECT_EQ(text_of(RX(0, -0.25), 3), "RX q[0],(-0.250)\n");
    EXPECT_EQ(text_of(CP(0, 1, 0.5), 2), "CR q[0],q[1],(0.50)\n");
    EXPECT_EQ(text_of(RPHI(2, 0.1, 0.2), 1), "RPhi q[2],(0.1,0.2)\n");
    EXPECT_EQ(text_of(CNOT(0, 1), 4), "CNOT q[0],q[1]\n");
    EXPECT_EQ(text_of(U4(0, 1, 2, 3, 4), 0), "U4 q[0],(1,2,3,4)\n");
    // A barrier keeps its qubits in the order given, not sorted, and an empty barrier writes
    // nothing at all.
    EXPECT_EQ(text_of(BARRIER({2, 0}), 4), "BARRIER q[2],q[0]\n");
    EXPECT_EQ(text_of(BARRIER({}), 4), "");
}

TEST(TamrelIRWriter, ControlsAscendingAndNestingOrder) {
    size_t max_qubit = 0;
    // Controls are written ascending whatever order they were given in. `max_qubit` becomes 3
    // because the controls count as well as the target.
    EXPECT_EQ(H(0).control({3, 1}).ir_str(max_qubit, 2), "CONTROL q[1],q[3]\nH q[0]\nENDCONTROL\n");
    EXPECT_EQ(max_qubit, 3u);
    // When a gate is controlled and then daggered, the CONTROL block sits outside the DAGGER
    // block.
    EXPECT_EQ(text_of(S(0).control(2).dagger(), 2), "CONTROL q[2]\nDAGGER\nS q[0]\nENDDAGGER\nENDCONTROL\n");
    // A TOFFOLI is written as the controlled X it reads back as.
    const QGate toffoli = QGateImplementation::getInstance().implement(GateType::TOFFOLI, {4, 1, 2}, {}, {});
    EXPECT_EQ(text_of(toffoli, 2), "CONTROL q[1],q[4]\nX q[2]\nENDCONTROL\n");
}

TEST(TamrelIRWriter, NonFiniteParametersAreRefused) {
    // Writing a NaN or an infinite parameter throws `runtime_error`, so no text is made for it.
    EXPECT_THROW(text_of(RX(0, std::nan("")), 3), std::runtime_error);
    EXPECT_THROW(text_of(U3(0, 1, INFINITY, 0), 3), std::runtime_error);
}

// The reader has no statement for these kinds, so text written for them could not be read back; a program
// holding one, inside a circuit too, has no text.
TEST(TamrelIRWriter, GatesWithoutAStatementAreRefusedByName) {
    // MS, P0 and P11, built straight from the factory, each inside a circuit inside a program, so
    // the refusal has to come up through both levels.
    auto& factory = QGateImplementation::getInstance();
    const QGate gates[] = {factory.implement(GateType::MS, {0, 1}, {}, {}),
                           factory.implement(GateType::P0, {2}, {}, {}),
                           factory.implement(GateType::P11, {0, 1}, {}, {})};
    for (const QGate& gate : gates) {
        QCircuit circuit;
        circuit << H(0) << gate;
        QProg prog;
        prog << circuit;
        // `message` starts empty, so a call that did not throw fails the comparison below.
        std::string message;
        try {
            prog.tamrelir(2);
        } catch (const std::runtime_error& error) {
            message = error.what();
        }
        EXPECT_EQ(message, "ir_str: TamrelIR has no statement for gate " + gate.name() +
                               ": text written for it would not read back.");
    }
}

TEST(TamrelIRWriter, CircuitsWriteEachDaggerRunAndControlStretchAsItsOwnBlock) {
    QCircuit daggered;
    daggered << H(0);
    daggered.dagger_in_place();
    // A circuit-level dagger or control mark wraps the whole circuit in its own block, followed by
    // an extra blank line. The control on qubit 2 raises QINIT to 3.
    EXPECT_EQ(daggered.tamrelir(2), "QINIT 1\nCREG 1\nDAGGER\nH q[0]\nENDDAGGER\n\n");
    QCircuit controlled;
    controlled << H(0);
    controlled.control_in_place({2});
    EXPECT_EQ(controlled.tamrelir(2), "QINIT 3\nCREG 1\nCONTROL q[2]\nH q[0]\nENDCONTROL\n\n");
    // H then T, daggered: the stored order is T, H; the block holds the order before the dagger.
    QCircuit pair;
    // Daggering stores the gates reversed (T, H), but the DAGGER block writes them in the order
    // before the dagger. The X added afterwards falls outside the block, after the blank line.
    pair << H(0) << T(1);
    pair.dagger_in_place();
    pair << X(0);
    size_t max_qubit = 0;
    EXPECT_EQ(pair.ir_str(max_qubit, 2), "DAGGER\nH q[0]\nT q[1]\nENDDAGGER\n\nX q[0]\n");
}

TEST(TamrelIRWriter, BranchesLoopsAndKraus) {
    QProg first;
    first << X(1);
    QProg second;
    second << Y(1);
    QProg third;
    third << Z(1);
    QProg branch;
    branch.set_prog_type(QProgType::QIF);
    branch.init_branch_data();
    branch.add_condition_branch(CBitConditionExpression({1, 0}), first);
    branch.add_condition_branch(CBitConditionExpression({2}), second);
    branch.add_condition_branch(CBitConditionExpression(), third);
    size_t q = 0;
    size_t c = 0;
    // Three branches: the first is written as QIF, later ones as QELSEIF, and one with an empty
    // condition as QELSE. Condition bits are sorted, so {1,0} gives "c[0],c[1]". `q` and `c` carry
    // the highest indices from one call to the next.
    EXPECT_EQ(branch.ir_str(q, c, 1), "QIF c[0],c[1]\nX q[1]\nQELSEIF c[2]\nY q[1]\nQELSE\nZ q[1]\nQENDIF\n");

    QProg loop;
    loop.set_prog_type(QProgType::QWHILE);
    // A QWHILE with no condition set writes nothing. With an empty condition it writes a bare
    // "QWHILE c", and each body is written inside.
    EXPECT_EQ(loop.ir_str(q, c, 1), "");
    loop.set_while_condition(CBitConditionExpression(std::vector<size_t>{}));
    loop << first;
    EXPECT_EQ(loop.ir_str(q, c, 1), "QWHILE c\nX q[1]\nQENDWHILE\n");

    QProg noisy;
    noisy << H(0) << Karus({0}, {{1, 0, 0, 1}}) << X(0);
    testing::internal::CaptureStderr();
    // A Kraus operation turns into the comment line "// Karus" between its neighbours. The warning
    // printed to stderr is compared byte for byte.
    EXPECT_EQ(noisy.tamrelir(1), "QINIT 1\nCREG 1\nH q[0]\n// Karus\nX q[0]\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warrning: \n\t<Code Pos> QProg\n\t<Note> The QProg Node is Karus, it will not be show\n");

    QProg no_data;
    no_data.set_prog_type(QProgType::QIF);
    // A QIF whose branch data was never set up throws when written.
    EXPECT_THROW(no_data.ir_str(q, c, 1), std::runtime_error);
}

}  // namespace
