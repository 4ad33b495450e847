/*
 * Applies one gate to a state vector that is split across the device machine's devices. exec_gate
 * splits the qubit list into leading controls and trailing targets. with_functor then maps the
 * gate kind and target count to a functor class. apply_gate checks the qubits and prepares the
 * matrix when the functor reads one. For each device it fills a functor with bit masks, queues the
 * host-to-device copies and launches through launch_gate. apply_gate queues work on every device
 * first and synchronises them all once before it returns.
 */
#include <algorithm>
#include <bit>
#include <complex>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumMachine/GPUQVM/DeviceQPU.h"
#include "Core/QuantumMachine/GPUQVM/GPUQVMErrors.h"
#include "Core/QuantumMachine/GPUQVM/GateKernels.h"

// Gates on the device machine: the kind chooses a functor class, whose kernel runs once per device over
// that device's share of the work items.

namespace Vantor3 {

using QCuda::check;

namespace {

// Calls visit.template operator()<F>() with the functor class of a kind on n targets; false when the
// kind has none for n targets.
template <class Visit>
bool with_functor(GateType type, size_t n, Visit&& visit) {
    const GateTraits& traits = gate_traits(type);
    // Each branch that finds a class returns through run, so success is always true and every
    // other path returns false.
    const auto run = [&visit]<class F>() {
        visit.template operator()<F>();
        return true;
    };
    if (traits.kernel == GateKernel::matrix) {
        // ORACLE is accepted for any target count before the traits' count is compared, so its
        // matrix size follows the targets actually given.
        if (type == GateType::ORACLE) {
            return run.template operator()<QCuda::ORACLEFun>();
        }
        if (traits.targets != n) {
            return false;
        }
        // When n is 1 the single-target functor is used and when n is 2 the double one; any larger
        // n makes the && short-circuit to false.
        return n == 1 ? run.template operator()<QCuda::SingleGateFun>()
                      : n == 2 && run.template operator()<QCuda::DoubleGateFun>();
    }
    // A named kernel acts on a fixed number of qubits, and a call with any other count leaves the
    // kind without a functor.
    if (kernel_qubits(traits.kernel) != n) {
        return false;
    }
    switch (traits.kernel) {
        case GateKernel::pauli_x:
            return run.template operator()<QCuda::XFun>();
        case GateKernel::pauli_y:
            return run.template operator()<QCuda::YFun>();
        case GateKernel::pauli_z:
            return run.template operator()<QCuda::ZFun>();
        case GateKernel::s:
            return run.template operator()<QCuda::SFun>();
        case GateKernel::hadamard:
            return run.template operator()<QCuda::HFun>();
        case GateKernel::phase:
            return run.template operator()<QCuda::PhaseFun>();
        case GateKernel::diagonal:
            return run.template operator()<QCuda::RZFun>();
        case GateKernel::cnot:
            return run.template operator()<QCuda::CNOTFun>();
        case GateKernel::cz:
            return run.template operator()<QCuda::CZFun>();
        case GateKernel::controlled_block:
            return run.template operator()<QCuda::CUFun>();
        case GateKernel::controlled_phase:
            return run.template operator()<QCuda::CPFun>();
        case GateKernel::cross:
            return run.template operator()<QCuda::ISWAPFun>();
        case GateKernel::exchange:
            return run.template operator()<QCuda::ISWAPThetaFun>();
        case GateKernel::swap:
            return run.template operator()<QCuda::SWAPFun>();
        // Any other kernel reports false, which exec_gate turns into a gate_type error.
        default:
            return false;
    }
}

// The qubits of one gate index distinct bits of the state.
void check_qubits(std::span<const size_t> controls, std::span<const size_t> targets, size_t qubit_count) {
    // Controls and targets are merged so that one sort can expose a qubit repeated across both
    // lists.
    std::vector<size_t> all(controls.begin(), controls.end());
    all.insert(all.end(), targets.begin(), targets.end());
    std::sort(all.begin(), all.end());
    // After the sort, back() is the highest qubit and equal neighbours are duplicates; for example
    // controls {2} and targets {2, 0} sort to {0, 2, 2} and throw.
    if (targets.empty() || (!all.empty() && all.back() >= qubit_count) ||
        std::adjacent_find(all.begin(), all.end()) != all.end()) {
        throw std::runtime_error(gpuqvm_errors::gate_qubits(qubit_count));
    }
}

// The matrix as the kernels read it: the conjugate transpose for a daggered gate. Named kernels read only
// entries that the adjoint of a matrix of their form gives in full.
std::vector<QCuda::Complex> prepared_matrix(const DeviceQPU::Matrix& matrix, bool dagger) {
    // The side of a square matrix is recovered from its entry count: 16 entries give bit_width 5,
    // (5 - 1) / 2 = 2 and a side of 4, while 4 entries give a side of 2.
    const size_t dimension = size_t{1} << (std::bit_width(matrix.size()) - 1) / 2;
    std::vector<QCuda::Complex> prepared(matrix.size());
    for (size_t r = 0; r < dimension; ++r) {
        for (size_t c = 0; c < dimension; ++c) {
            // Entry (r, c) of the adjoint is the conjugate of entry (c, r) of the original matrix.
            const std::complex<double> entry =
                dagger ? std::conj(matrix[c * dimension + r]) : matrix[r * dimension + c];
            prepared[r * dimension + c] = {entry.real(), entry.imag()};
        }
    }
    return prepared;
}

}  // namespace

template <class F>
void DeviceQPU::launch_gate(const F& functor, const QCuda::device_state& device, size_t k, size_t m) {
    // work_share picks this device's part of the m work items from the device's offset and size.
    const QCuda::WorkShare share = QCuda::work_share(device.offset, device.size, k, m);
    const QCuda::LaunchShape shape = QCuda::launch_shape(m);
    // The second template argument is true only when the state spans more than one device.
    if (m_states.size() > 1) {
        m_runtime.launch(QCuda::gate_kernel_call<F, true>(functor), shape, share, device.stream);
    } else {
        m_runtime.launch(QCuda::gate_kernel_call<F, false>(functor), shape, share, device.stream);
    }
    // launch returns no status, so the failure is read back through last_error, which also clears
    // it, and check throws on it.
    check(m_runtime, m_runtime.last_error());
}

template <class F>
void DeviceQPU::apply_gate(const Matrix& matrix, std::span<const size_t> controls,
                           std::span<const size_t> targets, bool dagger) {
    // The size is bounded before anything else, so a matrix larger than the device buffer is never
    // copied.
    if (matrix.size() > kMatrixBufferLength) {
        throw std::runtime_error(gpuqvm_errors::matrix_too_large);
    }
    check_qubits(controls, targets, m_qubit_count);
    const size_t k = targets.size();
    std::vector<QCuda::Complex> prepared;
    // Only functors that read a matrix need 4^k entries, for example 4 entries for one target and
    // 16 for two.
    if constexpr (F::reads_matrix) {
        if (matrix.size() != size_t{1} << (2 * k)) {
            throw std::runtime_error(gpuqvm_errors::gate_matrix_size(k, matrix.size()));
        }
        prepared = prepared_matrix(matrix, dagger);
    }
    // The target list of a matrix gate: in the order given, then ascending for the index insertion.
    std::vector<std::uint64_t> qubit_buffer(kQubitBufferLength, 0);
    // The buffer holds the targets in the given order at its start and a sorted copy from
    // kSortedTargetsAt; all other slots stay zero.
    std::copy(targets.begin(), targets.end(), qubit_buffer.begin());
    std::copy(targets.begin(), targets.end(), qubit_buffer.begin() + QCuda::kSortedTargetsAt);
    std::sort(qubit_buffer.begin() + QCuda::kSortedTargetsAt,
              qubit_buffer.begin() + QCuda::kSortedTargetsAt + k);

    // There are 2^(qubits - targets) work items, for example 10 qubits and 2 targets give 256.
    const size_t m = size_t{1} << (m_qubit_count - k);
    for (auto& device : m_states) {
        // The device is selected first because later copies and launches go to the current device.
        check(m_runtime, m_runtime.set_device(device->id));
        // A fresh functor is built for each device, bound to that device's own state.
        F functor = bound_functor<F>(*device);
        for (size_t c : controls) {
            // The controls become one mask, for example controls {0, 3} give 0b1001.
            functor.control_mask |= std::uint64_t{1} << c;
        }
        functor.first_target_bit = std::uint64_t{1} << targets[0];
        // A single-target gate leaves the second bit at 0.
        functor.second_target_bit = k > 1 ? std::uint64_t{1} << targets[1] : 0;
        functor.dagger = dagger;
        functor.target_count = k;
        // Only the oracle reads the qubit buffer on the device.
        if constexpr (std::is_same_v<F, QCuda::ORACLEFun>) {
            // The runtime reads a host source before copy_async returns, so the same host buffers
            // can be reused for the next device.
            check(m_runtime,
                  m_runtime.copy_async(device->qubits.data(), qubit_buffer.data(), device->qubits.bytes(),
                                       QCuda::CopyKind::HostToDevice, device->stream));
        }
        if constexpr (F::reads_matrix) {
            check(m_runtime, m_runtime.copy_async(device->matrix.data(), prepared.data(),
                                                  prepared.size() * sizeof(QCuda::Complex),
                                                  QCuda::CopyKind::HostToDevice, device->stream));
        }
        launch_gate(functor, *device, k, m);
    }
    // Waiting once after the loop lets every device's launch be queued before any finishes.
    synchronize_all();
}

void DeviceQPU::exec_gate(GateType type, Matrix& matrix, const std::vector<size_t>& qubits, size_t n,
                          bool dagger) {
    require_state();
    // At least one target is required, and n cannot exceed the number of qubits given.
    if (n == 0 || n > qubits.size()) {
        throw std::runtime_error(gpuqvm_errors::gate_qubit_count(n, qubits.size()));
    }
    const std::span<const size_t> all(qubits);
    // The last n qubits are the targets; for example qubits {4, 1, 0} with n = 1 give controls {4,
    // 1} and target {0}.
    const auto controls = all.first(qubits.size() - n);
    const auto targets = all.last(n);
    // A skip kernel still validates its qubits but leaves the state untouched.
    if (gate_traits(type).kernel == GateKernel::skip) {
        check_qubits(controls, targets, m_qubit_count);
        return;
    }
    const bool known =
        with_functor(type, n, [&]<class F>() { apply_gate<F>(matrix, controls, targets, dagger); });
    if (!known) {
        throw std::runtime_error(gpuqvm_errors::gate_type);
    }
}

// This overload takes targets and controls separately and accepts only ORACLE, whose functor
// accepts any target count.
void DeviceQPU::exec_gate(GateType type, Matrix& matrix, const std::vector<size_t>& targets,
                          const std::vector<size_t>& controls, bool dagger) {
    require_state();
    if (type != GateType::ORACLE) {
        throw std::runtime_error(gpuqvm_errors::gate_type);
    }
    apply_gate<QCuda::ORACLEFun>(matrix, controls, targets, dagger);
}

}  // namespace Vantor3
