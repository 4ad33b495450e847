#include <gtest/gtest.h>

#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Transpiler/Unrolling/ControlledPieces.h"
#include "Transpiler/Unrolling/UnrollingOracle.h"

using namespace unrolling_test;
using Vantor3::unrolling::controlled_piece;

namespace {

// The pieces of a decomposition under extra controls, on top of their own, whatever their kind and
// dagger mark: the synthesis of a rotation ignores the mark, so the piece must not.
TEST(ControlledPiece, EveryKindOfPieceUnderExtraControls) {
    const std::vector<QGate> pieces{
        Vantor3::RX(2, 0.3).dagger(),         Vantor3::RZ(2, -1.1),
        Vantor3::RY(2, 0.8).control({3}).dagger(), Vantor3::U4(2, 0.1, 0.2, 0.3, 0.4).dagger(),
        Vantor3::CZ(3, 2),                    Vantor3::CNOT(2, 3).dagger(),
        Vantor3::ISWAP(2, 3).dagger(),        Vantor3::RZZ(3, 2, 0.7)};
    for (const QGate& piece : pieces) {
        for (const std::vector<size_t>& controls : {std::vector<size_t>{0}, std::vector<size_t>{0, 1}}) {
            SCOPED_TRACE(testing::Message() << piece.name() << " dagger " << piece.is_dagger() << ", "
                                            << controls.size() << " extra controls");
            std::vector<size_t> all = controls;
            for (const size_t own : piece.control_qubits()) all.push_back(own);
            const std::vector<QGate> gates = controlled_piece(piece, controls);
            EXPECT_LE(widest(gates), 2u);
            EXPECT_LT(exact_error(gates, piece.control(all)), 1e-10);
        }
    }
}

}  // namespace
