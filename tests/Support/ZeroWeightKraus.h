#pragma once

// Programs whose last operation is a Kraus set with non-zero matrices that nonetheless gives every branch
// weight zero on the state it meets, for every machine to refuse alike.

#include <string>
#include <vector>

#include "Core/QuantumCircuit/Karus.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/DenseReference.h"

namespace test_support {

struct ZeroWeightKraus {
    const char* name;
    Vantor3::QProg program;
    std::string refusal;
};

inline std::string zero_weight_refusal(const std::string& qubits) {
    return "Karus on qubits [" + qubits +
           "]: every Kraus operator has weight zero on the state, so no branch can be drawn.";
}

inline FlatMatrix column_major(const Mat& m) { return FlatMatrix(m.data(), m.data() + m.size()); }

inline std::vector<ZeroWeightKraus> zero_weight_kraus_programs() {
    using Vantor3::Karus;
    using Vantor3::QProg;
    std::vector<ZeroWeightKraus> cases;
    {
        QProg prog;
        prog << Karus({0}, {column_major(proj1())});
        cases.push_back({"|1><1| alone on |0>", prog, zero_weight_refusal("0")});
    }
    {
        QProg prog;
        prog << Vantor3::X(1) << Karus({1}, {column_major(proj0()), column_major(mat2(0, 0, 0.5, 0))});
        cases.push_back({"|0><0| and |1><0| / 2 on |1>", prog, zero_weight_refusal("1")});
    }
    {
        // The first listed qubit, 2, is the high factor: |0><0| (x) I and |1><1| (x) |1><1| both end |100>.
        QProg prog;
        prog << Vantor3::X(2)
             << Karus({2, 0}, {column_major(kron(proj0(), id2())), column_major(kron(proj1(), proj1()))});
        cases.push_back({"two-qubit projectors on |100>", prog, zero_weight_refusal("2, 0")});
    }
    {
        // |1> keeps only the rounding of a rotation undone: scaled up, it would become the whole state.
        QProg prog;
        prog << Vantor3::RX(0, 0.7) << Vantor3::RY(0, 1.1) << Vantor3::RY(0, -1.1) << Vantor3::RX(0, -0.7)
             << Karus({0}, {column_major(proj1())});
        cases.push_back({"|1><1| on the rounding of an undone rotation", prog, zero_weight_refusal("0")});
    }
    return cases;
}

}  // namespace test_support
