#pragma once

#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QProgProcessor.h"

namespace Vantor3 {

// Rewrites a program into the noisy program of one shot. Every gate is copied with the dagger and
// controls of its enclosing circuits resolved, so the output holds the program's flat gate sequence,
// and is followed by the errors the model registers for it, looked up on the gate's own qubits;
// measurements take the model's read-out matrix. Pauli-form errors are drawn here, from the calling
// thread's engine, so each rewrite is one trajectory; any other error becomes a Kraus operation whose
// branch the executor draws. Kraus operations, branches and loops in the input are refused by the walker.
//
// A rewriter holds the walk's state and the program it builds: give each run (each thread) its own.
class NoiseCircuit final : public QProgProcessor {
  public:
    explicit NoiseCircuit(NoiseModel model);

    // One shot: walks the program from a fresh traversal into a new noisy program. A plain program's
    // operations are walked forwards; a branch or loop program reads classical bits, which a rewriter
    // does not have.
    const QProg& rewrite(const QProg& prog);

    const QProg& noisy_prog() const { return m_noisy_prog; }
    const NoiseModel& noise_model() const { return m_noise_model; }

    // Gates of type BARRIER and above are left out.
    void process_gate(const QGate& gate) override;
    void process_measure(const QMeasure& measure) override;

  private:
    QProg m_noisy_prog;
    NoiseModel m_noise_model;
};

}  // namespace Vantor3
