#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QProgProcessor.h"
#include "Core/QuantumMachine/QResult.h"

namespace Vantor3 {

// The walker that executes a program on a state backend S: every gate, Kraus operation and measurement
// becomes one call of S, and measured classical bits go to the result, from which branches and loops
// read them. The machines derive from it; they reset the backend and the result, it never does.
//
// Backend calls, with the controls of a gate merged with those of its enclosing circuits (ascending,
// each once) and the matrix flat and row-major, without controls or dagger applied:
//   one target          apply_single_gate(q, M, dagger, type) / apply_single_gate_with_control(q, controls,
//   ...) two targets         apply_double_gate(q0, q1, M, dagger, type) / apply_double_gate_with_control(...)
//   three or more       apply_gate(targets, M, dagger) / apply_control_gate(targets, controls, M, dagger),
//                       M over the targets in ascending order, the lowest on bit 0
//   Kraus weight        get_expectation_value(qubits, K) -> double (K the identity for ||psi||^2)
//   Kraus branch        apply_gate(qubits, K / sqrt(weight), false)
//   measurement         apply_measure(q) -> outcome
//   initial state       init_state(n, amplitudes)
template <typename S>
class QuantumState : public QProgProcessor {
  public:
    // Gates of type BARRIER and above reach no backend call.
    void process_gate(const QGate& gate) override;
    // Applies one Kraus matrix, picked with one uniform draw by the weights ||K psi||^2 and normalised
    // by its weight; a matrix of weight 0 is never picked. A lone matrix is applied unscaled. A weight at
    // or below 2^-46 of ||psi||^2 (of 1 when ||psi|| exceeds 1) counts as 0, and when every weight does,
    // the operation is refused before the state changes. Matrices are stored column-major; for two
    // qubits the first listed qubit is the high bit of the matrix index, as in a Kronecker product
    // A (x) B whose A acts on the first qubit.
    void process_karus(const Karus& karus) override;
    // In optimize-measure mode only records the measurement; otherwise measures with collapse and
    // stores the bit, reported through the read-out matrix row of the outcome.
    void process_measure(const QMeasure& measure) override;
    // A classical bit not measured since the run began reads false.
    std::vector<bool> get_cbit_vals(std::vector<size_t>& cbits) override;

    // Holds the amplitudes as the initial state of every later pass; fewer than two are ignored.
    void init_state(const std::vector<std::complex<double>>& amplitudes);
    S& state() { return m_backend; }
    const S& state() const { return m_backend; }
    // Draws the shots from the final state of the result without collapsing it: one stored shot per
    // draw, in ascending outcome order, with the bits recorded by the pre-pass. A count above PTRDIFF_MAX
    // (a negative number wrapped to a size_t) is refused with std::invalid_argument.
    void measure_noncollapsing(size_t shots);

  protected:
    // The run loop of the machines, after the walk state is reset: a program with control flow runs
    // shot by shot; without noise, a program whose measurements all come at the end runs once and its
    // shots are drawn from the final state; with an enabled noise model every shot walks its own noisy
    // rewrite. Each pass starts with qubit_count qubits, in the memory of the previous final state where
    // the backend can reuse it, and leaves its state in result().final_state.
    void run_passes(const QProg& prog, size_t qubit_count, size_t shots, NoiseModel model);

    QResult m_result;
    S m_backend;

  private:
    // Starts a pass of qubit_count qubits. From |0...0>, a backend that can (see
    // QStateCPU::init_state_within) keeps only the qubits the walk has reached: the others are still
    // |0>, so the gates that come first sweep a fraction of the state.
    void start_pass(size_t qubit_count);
    // Widens what the backend keeps to every qubit of a gate about to act on it.
    void reach_qubits(const std::vector<size_t>& targets, const std::vector<size_t>& controls);
    // Widens it to the whole state: before measurements and Kraus weights, whose sums run over the whole
    // state, and when a pass ends, however it ends.
    void reach_all_qubits();

    // The qubit count of the pass while the backend keeps fewer qubits, else 0.
    size_t m_unreached_limit = 0;
};

}  // namespace Vantor3
