// Every gate kind the GPU machine has a kernel for, with and without dagger and with 0 to 2 controls, on
// random states: the same as the CPU backend, and bit for bit the same whether the state lies in one
// chunk or is split over 2 or 3 devices.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <sstream>
#include <string>

#include "Core/QuantumCircuit/GateUnitaryMatrix/GateUnitaryMatrix.h"
#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"
#include "Support/RandomStates.h"
#include "Core/QuantumMachine/GPUQVM/EmulatedGpuSupport.h"
#include "Core/QuantumMachine/GPUQVM/QStateGPU.h"

namespace {

using namespace Vantor3;
using gpu_test::EmulatedGpu;
using Matrix = std::vector<std::complex<double>>;

// One gate application: matrix holds the gate row-major, targets keep their shuffled order, and
// controls are sorted ascending.
struct GateCall {
    GateType type;
    std::vector<size_t> targets;
    std::vector<size_t> controls;
    Matrix matrix;
    bool dagger;
};

// Picks the backend entry point from the call: ORACLE goes to the general matrix methods, which
// take any number of targets; any other kind goes to the single- or double-target method, with or
// without controls.
template <class Backend>
void apply(Backend& backend, GateCall call) {
    if (call.type == GateType::ORACLE) {
        if (call.controls.empty()) {
            backend.apply_gate(call.targets, call.matrix, call.dagger);
        } else {
            backend.apply_control_gate(call.targets, call.controls, call.matrix, call.dagger);
        }
    } else if (call.targets.size() == 1) {
        if (call.controls.empty()) {
            backend.apply_single_gate(call.targets[0], call.matrix, call.dagger, call.type);
        } else {
            backend.apply_single_gate_with_control(call.targets[0], call.controls, call.matrix, call.dagger, call.type);
        }
    } else if (call.controls.empty()) {
        backend.apply_double_gate(call.targets[0], call.targets[1], call.matrix, call.dagger, call.type);
    } else {
        backend.apply_double_gate_with_control(call.targets[0], call.targets[1], call.controls, call.matrix,
                                               call.dagger, call.type);
    }
}

// Gates of every kind with a one- or two-target kernel, and matrix gates on 1 to 3 targets, on random
// qubits of n, with random parameters and controls.
std::vector<GateCall> gate_calls(size_t n, std::mt19937_64& engine) {
    // Angles are drawn from -3 to 3 for every parameter a gate kind has.
    std::uniform_real_distribution<double> angle(-3.0, 3.0);
    std::vector<GateCall> calls;
    const auto pick_qubits = [&](size_t count) {
        std::vector<size_t> qubits(n);
        std::iota(qubits.begin(), qubits.end(), 0);
        std::shuffle(qubits.begin(), qubits.end(), engine);
        qubits.resize(count);
        return qubits;
    };
    for (size_t controls = 0; controls <= 2; ++controls) {
        for (bool dagger : {false, true}) {
            for (const GateTraits& traits : gate_traits_table) {
                // Kinds marked unsupported or skip have no kernel to compare, so they are left
                // out.
                const bool has_kernel = traits.kernel != GateKernel::unsupported && traits.kernel != GateKernel::skip;
                // Kinds with more than two targets are left out, and so is any kind whose targets
                // plus controls exceed n, since pick_qubits can only hand out n distinct qubits.
                if (!has_kernel || (traits.targets != 1 && traits.targets != 2) || traits.targets + controls > n) {
                    continue;
                }
                // The first traits.targets qubits become targets and the rest controls; the
                // shuffle keeps them all distinct.
                std::vector<size_t> qubits = pick_qubits(traits.targets + controls);
                std::vector<double> params(traits.parameters);
                for (double& p : params) {
                    p = angle(engine);
                }
                const Eigen::MatrixXcd gate = get_unitary_matrix(traits.type, params);
                Matrix matrix;
                // Entry (r, c) lands at index r * cols + c.
                for (Eigen::Index r = 0; r < gate.rows(); ++r) {
                    for (Eigen::Index c = 0; c < gate.cols(); ++c) {
                        matrix.push_back(gate(r, c));
                    }
                }
                std::vector<size_t> gate_controls(qubits.begin() + traits.targets, qubits.end());
                std::sort(gate_controls.begin(), gate_controls.end());
                calls.push_back({traits.type, std::vector<size_t>(qubits.begin(), qubits.begin() + traits.targets),
                                 gate_controls, matrix, dagger});
            }
            // Matrix gates on k = 1..3 targets while k plus the controls fit in n; a k-target
            // matrix has 4^k entries, e.g. 16 for k = 2, drawn from a normal distribution, so it
            // is not unitary.
            for (size_t k = 1; k <= 3 && k + controls <= n; ++k) {
                std::vector<size_t> qubits = pick_qubits(k + controls);
                Matrix matrix(size_t{1} << (2 * k));
                std::normal_distribution<double> normal;
                for (auto& entry : matrix) {
                    entry = {normal(engine), normal(engine)};
                }
                std::vector<size_t> gate_controls(qubits.begin() + k, qubits.end());
                std::sort(gate_controls.begin(), gate_controls.end());
                calls.push_back({GateType::ORACLE, std::vector<size_t>(qubits.begin(), qubits.begin() + k),
                                 gate_controls, matrix, dagger});
            }
        }
    }
    return calls;
}

std::string describe(const GateCall& call) {
    std::ostringstream text;
    text << gate_traits(call.type).name << (call.dagger ? ".dag" : "") << " targets";
    for (size_t q : call.targets) {
        text << ' ' << q;
    }
    text << " controls";
    for (size_t q : call.controls) {
        text << ' ' << q;
    }
    return text.str();
}

TEST(QStateGPUGateTable, EveryKindEqualsTheCPUBackendInEveryLayout) {
    // A fixed seed gives the same states and calls on every run.
    std::mt19937_64 engine(2024);
    // For n = 3 there are 8 amplitudes, so the layouts are {8}, {3, 5} and {5, 3, 0}.
    for (size_t n : {3, 4, 6}) {
        const auto initial = test_support::random_amplitudes(n, engine());
        const size_t amplitudes = size_t{1} << n;
        // One chunk; two chunks that are no multiple of a group; three uneven chunks.
        const std::vector<std::vector<size_t>> layouts = {
            {amplitudes}, {3, amplitudes - 3}, {5, 3, amplitudes - 8}};
        // Each call starts from the same initial state on a fresh CPU backend.
        for (const GateCall& call : gate_calls(n, engine)) {
            SCOPED_TRACE(describe(call));
            QStateCPU<double> cpu;
            cpu.init_state(n, initial);
            ASSERT_NO_THROW(apply(cpu, call));
            const auto expected = cpu.get_state_vector();
            std::vector<std::complex<double>> contiguous;
            for (const auto& room : layouts) {
                // The emulated devices are built before the QStateGPU and, in reverse order,
                // destroyed after it at the end of each pass.
                EmulatedGpu devices(room);
                QStateGPU gpu;
                gpu.init_state(n, initial);
                // The state must come back unchanged before any gate runs.
                ASSERT_EQ(gpu.get_state_vector(), initial);
                apply(gpu, call);
                const auto result = gpu.get_state_vector();
                // The one-chunk layout comes first, so it alone is compared with the CPU result
                // within 1e-12.
                if (contiguous.empty()) {
                    contiguous = result;
                    for (size_t i = 0; i < amplitudes; ++i) {
                        ASSERT_NEAR(std::abs(result[i] - expected[i]), 0.0, 1e-12) << "amplitude " << i;
                    }
                } else {
                    // Split layouts must match the one-chunk result exactly, not just within a
                    // tolerance.
                    ASSERT_EQ(result, contiguous) << room.size() << " devices";
                }
            }
        }
    }
}

}  // namespace
