/*
 * Gives the target and parameter counts for each gate kind whose matrix has a fixed size, with
 * kinds grouped by shared shape. Any kind not named in the switch gets no shape.
 */
#include "Core/QuantumCircuit/QuantumGate/GateShape.h"

namespace Vantor3 {

std::optional<GateShape> fixed_gate_shape(GateType type) {
    switch (type) {
        using enum GateType;
        case P0:
        case P1:
        case I:
        case X:
        case Y:
        case Z:
        case X1:
        case Y1:
        case Z1:
        case H:
        case T:
        case S:
            // Kinds with one target and no parameter.
            return GateShape{1, 0};
        case P:
        case RX:
        case RY:
        case RZ:
        case U1:
        case ECHO:
        case IDLE:
            return GateShape{1, 1};
        case RPHI:
        case U2:
            return GateShape{1, 2};
        case U3:
            return GateShape{1, 3};
        case U4:
            return GateShape{1, 4};
        case P00:
        case P11:
        case CNOT:
        case CZ:
        case MS:
        case ISWAP:
        case SQISWAP:
        case SWAP:
            return GateShape{2, 0};
        case CP:
        case RYY:
        case RXX:
        case RZZ:
        case RZX:
            return GateShape{2, 1};
        case CU:
            return GateShape{2, 4};
        case TOFFOLI:
            return GateShape{3, 0};
        // Any kind not listed gets no shape, so a shape check that finds none skips its count
        // tests for that kind.
        default:
            return std::nullopt;
    }
}

}  // namespace Vantor3
