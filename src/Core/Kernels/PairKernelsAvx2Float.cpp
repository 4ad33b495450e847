/*
 * Defines the single-precision AVX2 one-qubit kernels. FloatPairLanes lets the shared pair walks
 * run on eight-float vectors, each holding four complex amplitudes as real and imaginary pairs.
 * The general matrix goes to one_qubit_matrix_lanes, and the Hadamard runs as its own update
 * through update_pairs_avx2.
 */
#include "Core/Kernels/PairKernelsAvx2.h"
#include "Core/Kernels/PairKernelsAvx2Common.h"

namespace Vantor3::Kernels {
namespace {

struct FloatPairLanes {
    using Real = float;
    using Vec = __m256;
    // A block is 2^3 = 8 complex floats.
    static constexpr std::size_t block_bits = 3;

    // The walks carry blocks as double vectors; these casts only reinterpret the bits.
    static __m256 from_bits(__m256d bits) { return _mm256_castpd_ps(bits); }
    static __m256d to_bits(__m256 v) { return _mm256_castps_pd(v); }
    static __m256 set1(float x) { return _mm256_set1_ps(x); }
    // Real lanes take -x and imaginary lanes take x.
    static __m256 signed_imag(float x) { return _mm256_setr_ps(-x, x, -x, x, -x, x, -x, x); }
    static __m256 add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
    static __m256 sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
    static __m256 mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
    // Selector 0xB1 picks 1,0,3,2 in each 128-bit half, which swaps every real part with its
    // imaginary part.
    static __m256 swap_parts(__m256 a) { return _mm256_permute_ps(a, 0xB1); }
};

}  // namespace

void one_qubit_matrix_avx2(std::complex<float>* state, std::size_t qubit_num, std::size_t qubit,
                           std::uint64_t control_mask, const std::complex<float>* m) {
    one_qubit_matrix_lanes<FloatPairLanes>(state, qubit_num, qubit, control_mask, m);
}

// The Hadamard as one_qubit_h rounds it: the sum and the difference, each times 1/sqrt(2) rounded to float.
void one_qubit_h_avx2(std::complex<float>* state, std::size_t qubit_num, std::size_t qubit,
                      std::uint64_t control_mask) {
    using Lanes = FloatPairLanes;
    const __m256 factor = Lanes::set1(static_cast<float>(0.7071067811865476));
    update_pairs_avx2<Lanes>(state, qubit_num, qubit, control_mask, [&](__m256& a0, __m256& a1) {
        // The sum is kept first because a1 still needs the old a0, and a0 is overwritten last.
        const __m256 sum = Lanes::add(a0, a1);
        a1 = Lanes::mul(Lanes::sub(a0, a1), factor);
        a0 = Lanes::mul(sum, factor);
    });
}

}  // namespace Vantor3::Kernels
