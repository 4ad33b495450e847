#pragma once

// What the chip lowering and the instruction-stream translation share: a gate list brought into the
// native target set (U3, CZ, measurements, BARRIER, ECHO, IDLE), native gates turned into pulses about
// per-qubit frames, and the CZ-to-MS rewrite of trapped-ion chips.

#include <cstddef>
#include <unordered_set>
#include <vector>

#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Transpiler/EquivalenceLibrary.h"
#include "Transpiler/Translation/RPhiLowering.h"

namespace Vantor3::translation {

// The list in the native target set, chunk by chunk in list order: every gate through its rule chain,
// every one-qubit gate (a daggered chain piece included) as a dagger-free U3 made from its matrix, and
// with `merging` every run of one-qubit gates as one U3. The caller's `types` are only read; U3 is
// searched as well.
std::vector<std::vector<QGate>> to_native_targets(const EquivalenceLibrary& library,
                                                  const std::vector<QGate>& gates,
                                                  const std::unordered_set<GateType>& types, size_t max_qubit,
                                                  size_t heavy_count, bool merging);

// Native gates to pulses, in order on one thread: a U3 through RX (or X1) and RZ pieces, the RZ pieces
// only moving the frames; a CZ copied, and with `compensate` moving the frames of its qubits by the
// pair's angles; measurements, barriers and waits copied.
class PulseWriter {
  public:
    PulseWriter(bool through_rx, bool compensate, size_t qubit_count, const CompensationAngles& angles);

    void write(const QGate& gate, QProg& out);

  private:
    bool m_through_rx;
    bool m_compensate;
    std::vector<double> m_frames;
    const CompensationAngles& m_angles;
};

// The program, under its own name, with every CZ replaced by MS and RPHI pulses; every other gate and
// every measurement is kept. Only gates and measurements are accepted.
QProg with_ms_pulses(const QProg& prog);

}  // namespace Vantor3::translation
