// Builds a few gates and a measurement and prints what each holds.
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <Vantor3.h>

int main() {
    using namespace Vantor3;
    // The list mixes plain, parameterised, daggered, controlled and name-built gates, so each
    // accessor shows a different case.
    const std::vector<QGate> gates = {
        H(0),
        CNOT(0, 1),
        RX(2, 0.25),
        U3(1, 0.1, 0.2, 0.3).dagger(),
        RZ(3, 1.5).control(std::vector<size_t>{0, 1}),
        create_gate("TOFFOLI", {0, 1, 2}, {}),
    };
    for (const auto& gate : gates) {
        // The gate type prints as its integer value. The dagger note appears only for gates whose
        // is_dagger() is true.
        fmt::print("{:<5} type {:>2}  targets {}  controls {}  parameters {}{}\n", gate.name(),
                   static_cast<int>(gate.gate_type()), gate.target_qubits(), gate.control_qubits(),
                   gate.parameters(), gate.is_dagger() ? "  (dagger)" : "");
    }
    const QMeasure measure(Qubit(3), CBit(5));
    // Prints 3 and 5, the qubit and classical bit given above.
    fmt::print("Measure qubit {} into classical bit {}\n", measure.get_qubit(), measure.get_cbit().index);
    return 0;
}
