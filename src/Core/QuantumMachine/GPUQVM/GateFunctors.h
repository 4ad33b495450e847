#pragma once

// The gate functors: plain values that carry one gate (control mask, target bits, dagger flag) and the
// device addresses of the state and of the device's qubit and matrix buffers, and update one group of
// amplitudes at a time. Kernels receive them by value, so they have no virtual functions and own
// nothing. The same code runs on the devices and, for the emulated devices, on the host.
//
// A gate with k targets on N qubits has m = 2^(N-k) work items; insert(w) gives the base index of work
// item w (every target bit 0); operator[] updates the group in a state held in one chunk,
// operator() through the chunk list of a state split over devices.

#include <cstddef>
#include <cstdint>

#include "Core/QuantumMachine/GPUQVM/DeviceComplex.h"

namespace QCuda {

// Qubit buffer entries from here on hold the targets of a matrix gate in ascending order.
inline constexpr std::size_t kSortedTargetsAt = 32;
// The largest matrix gate: its dimension bounds the per-thread arrays of the k-qubit update.
inline constexpr std::size_t kMaxMatrixDimension = 32;

struct ContiguousAmplitudes {
    Complex* state;
    VQ_HD Complex& operator[](std::size_t i) const { return state[i]; }
};

struct ChunkListAmplitudes {
    const device_data_ptr* first;
    VQ_HD Complex& operator[](std::size_t i) const {
        const device_data_ptr* node = first;
        while (i >= node->size) {
            i -= node->size;
            node = node->next;
        }
        return node->data[i];
    }
};

struct BaseGateFun {
    std::uint64_t control_mask = 0;
    std::uint64_t first_target_bit = 0;
    std::uint64_t second_target_bit = 0;
    bool dagger = false;
    std::uint64_t target_count = 0;
    device_data_ptr* chunk_list = nullptr;
    Complex* state = nullptr;
    Complex* matrix = nullptr;
    std::uint64_t* qubits = nullptr;

    VQ_HD bool controls_hold(std::size_t i) const { return (i & control_mask) == control_mask; }
};

// (x, y) <- (m00 x + m01 y, m10 x + m11 y) for the 2x2 block of the gate's matrix whose m00 is entry
// `corner` and whose rows lie `row_stride` entries apart. The entries are read through the pointer where
// they are used: taken by value, they lead nvcc to fuse other products into multiply-adds, which changes
// the rounding of the device results.
VQ_HD inline void update_pair(Complex& x, Complex& y, const Complex* matrix, std::size_t corner,
                              std::size_t row_stride) {
    const Complex x0 = x;
    const Complex y0 = y;
    x = matrix[corner] * x0 + matrix[corner + 1] * y0;
    y = matrix[corner + row_stride] * x0 + matrix[corner + row_stride + 1] * y0;
}

VQ_HD inline void swap_pair(Complex& x, Complex& y) {
    const Complex x0 = x;
    x = y;
    y = x0;
}

// Inserts a zero bit at `bit` (a power of two).
VQ_HD inline std::size_t insert_zero(std::size_t w, std::uint64_t bit) {
    return ((w & ~(bit - 1)) << 1) | (w & (bit - 1));
}

struct SingleTarget : BaseGateFun {
    VQ_HD std::size_t insert(std::size_t w) const { return insert_zero(w, first_target_bit); }
};

struct DoubleTarget : BaseGateFun {
    VQ_HD std::size_t insert(std::size_t w) const {
        const std::uint64_t low = first_target_bit < second_target_bit ? first_target_bit : second_target_bit;
        const std::uint64_t high = first_target_bit ^ second_target_bit ^ low;
        return insert_zero(insert_zero(w, low), high);
    }
};

struct MultiTarget : BaseGateFun {
    VQ_HD std::size_t insert(std::size_t w) const {
        for (std::uint64_t j = 0; j < target_count; ++j) {
            w = insert_zero(w, std::uint64_t{1} << qubits[kSortedTargetsAt + j]);
        }
        return w;
    }
};

// Both layouts of one update, written once in the functor's update(amplitudes, i).
template <class Self, class Targets>
struct GroupUpdate : Targets {
    VQ_HD double operator[](std::size_t i) const {
        static_cast<const Self&>(*this).update(ContiguousAmplitudes{this->state}, i);
        return 0.0;
    }
    VQ_HD double operator()(std::size_t i) const {
        static_cast<const Self&>(*this).update(ChunkListAmplitudes{this->chunk_list}, i);
        return 0.0;
    }
};

// Any one-qubit gate given by its 2x2 matrix.
struct SingleGateFun : GroupUpdate<SingleGateFun, SingleTarget> {
    static constexpr bool reads_matrix = true;
    template <class A>
    VQ_HD void update(A a, std::size_t i) const {
        if (!controls_hold(i)) {
            return;
        }
        update_pair(a[i], a[i + first_target_bit], matrix, 0, 2);
    }
};

struct XFun : GroupUpdate<XFun, SingleTarget> {
    static constexpr bool reads_matrix = false;
    template <class A>
    VQ_HD void update(A a, std::size_t i) const {
        if (controls_hold(i)) {
            swap_pair(a[i], a[i + first_target_bit]);
        }
    }
};

struct YFun : GroupUpdate<YFun, SingleTarget> {
    static constexpr bool reads_matrix = false;
    template <class A>
    VQ_HD void update(A a, std::size_t i) const {
        if (controls_hold(i)) {
            Complex& x = a[i];
            Complex& y = a[i + first_target_bit];
            const Complex x0 = x;
            x = times_minus_i(y);
            y = times_i(x0);
        }
    }
};

struct ZFun : GroupUpdate<ZFun, SingleTarget> {
    static constexpr bool reads_matrix = false;
    template <class A>
    VQ_HD void update(A a, std::size_t i) const {
        if (controls_hold(i)) {
            Complex& y = a[i + first_target_bit];
            y = -y;
        }
    }
};

struct SFun : GroupUpdate<SFun, SingleTarget> {
    static constexpr bool reads_matrix = false;
    template <class A>
    VQ_HD void update(A a, std::size_t i) const {
        if (controls_hold(i)) {
            Complex& y = a[i + first_target_bit];
            y = dagger ? times_minus_i(y) : times_i(y);
        }
    }
};

// 1/sqrt(2), the factor of the Hadamard; a constant expression, so host and device read the same value.
inline constexpr double kSqrt2 = 0.7071067811865476;

struct HFun : GroupUpdate<HFun, SingleTarget> {
    static constexpr bool reads_matrix = false;
    template <class A>
    VQ_HD void update(A a, std::size_t i) const {
        if (controls_hold(i)) {
            Complex& x = a[i];
            Complex& y = a[i + first_target_bit];
            const Complex x0 = x;
            const Complex y0 = y;
            x = kSqrt2 * (x0 + y0);
            y = kSqrt2 * (x0 - y0);
        }
    }
};

// diag(1, M11): P, T and U1.
struct PhaseFun : GroupUpdate<PhaseFun, SingleTarget> {
    static constexpr bool reads_matrix = true;
    template <class A>
    VQ_HD void update(A a, std::size_t i) const {
        if (controls_hold(i)) {
            Complex& y = a[i + first_target_bit];
            y = matrix[3] * y;
        }
    }
};

// diag(M00, M11): Z1 and RZ.
struct RZFun : GroupUpdate<RZFun, SingleTarget> {
    static constexpr bool reads_matrix = true;
    template <class A>
    VQ_HD void update(A a, std::size_t i) const {
        if (controls_hold(i)) {
            Complex& x = a[i];
            Complex& y = a[i + first_target_bit];
            x = matrix[0] * x;
            y = matrix[3] * y;
        }
    }
};

// Any two-qubit gate given by its 4x4 matrix; the first target is the low bit of the local index.
struct DoubleGateFun : GroupUpdate<DoubleGateFun, DoubleTarget> {
    static constexpr bool reads_matrix = true;
    template <class A>
    VQ_HD void update(A a, std::size_t i) const {
        if (!controls_hold(i)) {
            return;
        }
        const std::size_t at[4] = {i, i + first_target_bit, i + second_target_bit,
                                   i + first_target_bit + second_target_bit};
        Complex old[4];
        for (int c = 0; c < 4; ++c) {
            old[c] = a[at[c]];
        }
        for (int r = 0; r < 4; ++r) {
            Complex sum = matrix[4 * r] * old[0];
            for (int c = 1; c < 4; ++c) {
                sum = sum + matrix[4 * r + c] * old[c];
            }
            a[at[r]] = sum;
        }
    }
};

// The first target is the control, the second is flipped.
struct CNOTFun : GroupUpdate<CNOTFun, DoubleTarget> {
    static constexpr bool reads_matrix = false;
    template <class A>
    VQ_HD void update(A a, std::size_t i) const {
        if (controls_hold(i)) {
            swap_pair(a[i + first_target_bit], a[i + first_target_bit + second_target_bit]);
        }
    }
};

struct CZFun : GroupUpdate<CZFun, DoubleTarget> {
    static constexpr bool reads_matrix = false;
    template <class A>
    VQ_HD void update(A a, std::size_t i) const {
        if (controls_hold(i)) {
            Complex& y = a[i + first_target_bit + second_target_bit];
            y = -y;
        }
    }
};

// diag(1, 1, 1, M33).
struct CPFun : GroupUpdate<CPFun, DoubleTarget> {
    static constexpr bool reads_matrix = true;
    template <class A>
    VQ_HD void update(A a, std::size_t i) const {
        if (controls_hold(i)) {
            Complex& y = a[i + first_target_bit + second_target_bit];
            y = matrix[15] * y;
        }
    }
};

struct SWAPFun : GroupUpdate<SWAPFun, DoubleTarget> {
    static constexpr bool reads_matrix = false;
    template <class A>
    VQ_HD void update(A a, std::size_t i) const {
        if (controls_hold(i)) {
            swap_pair(a[i + first_target_bit], a[i + second_target_bit]);
        }
    }
};

// Rows 1 and 2 of a matrix whose rows 0 and 3 are those of the identity, read without M11 and M22.
struct ISWAPFun : GroupUpdate<ISWAPFun, DoubleTarget> {
    static constexpr bool reads_matrix = true;
    template <class A>
    VQ_HD void update(A a, std::size_t i) const {
        if (controls_hold(i)) {
            Complex& x = a[i + first_target_bit];
            Complex& y = a[i + second_target_bit];
            const Complex x0 = x;
            x = matrix[6] * y;
            y = matrix[9] * x0;
        }
    }
};

// Rows 1 and 2 in full.
struct ISWAPThetaFun : GroupUpdate<ISWAPThetaFun, DoubleTarget> {
    static constexpr bool reads_matrix = true;
    template <class A>
    VQ_HD void update(A a, std::size_t i) const {
        if (controls_hold(i)) {
            update_pair(a[i + first_target_bit], a[i + second_target_bit], matrix, 5, 4);
        }
    }
};

// The lower right 2x2 block acts on the second target where the first target is 1.
struct CUFun : GroupUpdate<CUFun, DoubleTarget> {
    static constexpr bool reads_matrix = true;
    template <class A>
    VQ_HD void update(A a, std::size_t i) const {
        if (controls_hold(i)) {
            update_pair(a[i + first_target_bit], a[i + first_target_bit + second_target_bit], matrix, 10, 4);
        }
    }
};

// A 2^k x 2^k matrix on the k targets of the qubit buffer, the first listed target on bit 0 of the
// local index, under the control mask (empty for a plain matrix gate).
struct ORACLEFun : GroupUpdate<ORACLEFun, MultiTarget> {
    static constexpr bool reads_matrix = true;
    template <class A>
    VQ_HD void update(A a, std::size_t i) const {
        if (!controls_hold(i)) {
            return;
        }
        const std::size_t dimension = std::size_t{1} << target_count;
        std::size_t at[kMaxMatrixDimension];
        Complex old[kMaxMatrixDimension];
        for (std::size_t r = 0; r < dimension; ++r) {
            std::size_t offset = 0;
            for (std::uint64_t j = 0; j < target_count; ++j) {
                offset |= ((r >> j) & 1U) << qubits[j];
            }
            at[r] = i + offset;
            old[r] = a[at[r]];
        }
        for (std::size_t r = 0; r < dimension; ++r) {
            Complex sum = matrix[r * dimension] * old[0];
            for (std::size_t c = 1; c < dimension; ++c) {
                sum = sum + matrix[r * dimension + c] * old[c];
            }
            a[at[r]] = sum;
        }
    }
};

// The probability that the measured qubit (the target) reads 0: summed over work items w, each giving
// |a[i]|^2 at its base index. The two measurement functors take the work item itself and choose the
// layout by whether the state pointer is set.
struct MeasureFun : SingleTarget {
    template <class A>
    VQ_HD double value(A a, std::size_t w) const {
        return norm(a[insert(w)]);
    }
    VQ_HD double operator()(std::size_t w) const {
        return state != nullptr ? value(ContiguousAmplitudes{state}, w) : value(ChunkListAmplitudes{chunk_list}, w);
    }
};

// Keeps the amplitudes of the measured outcome, scaled, and clears the others.
struct NormlizeFun : SingleTarget {
    double scale = 0.0;
    bool outcome = false;

    template <class A>
    VQ_HD void collapse(A a, std::size_t w) const {
        const std::size_t i = insert(w);
        Complex& zero = a[i];
        Complex& one = a[i + first_target_bit];
        if (outcome) {
            zero = Complex{0.0, 0.0};
            one = scale * one;
        } else {
            zero = scale * zero;
            one = Complex{0.0, 0.0};
        }
    }
    VQ_HD double operator()(std::size_t w) const {
        if (state != nullptr) {
            collapse(ContiguousAmplitudes{state}, w);
        } else {
            collapse(ChunkListAmplitudes{chunk_list}, w);
        }
        return 0.0;
    }
};

// The kernel body: thread t of a launch handles work item first + t of the device's share.
template <class F, bool ChunkList>
VQ_HD void run_work_item(const F& functor, std::size_t m, std::size_t first, std::size_t count, std::size_t t) {
    const std::size_t w = first + t;
    if (t < count && w < m) {
        const std::size_t i = functor.insert(w);
        if constexpr (ChunkList) {
            functor(i);
        } else {
            functor[i];
        }
    }
}

// Every functor class a gate kernel is built for.
#define VANTOR3_GPU_GATE_FUNCTORS(X)                                                                      \
    X(SingleGateFun) X(XFun) X(YFun) X(ZFun) X(SFun) X(HFun) X(PhaseFun) X(RZFun) X(DoubleGateFun) X(CNOTFun) \
    X(CZFun) X(CPFun) X(SWAPFun) X(ISWAPFun) X(ISWAPThetaFun) X(CUFun) X(ORACLEFun)

}  // namespace QCuda
