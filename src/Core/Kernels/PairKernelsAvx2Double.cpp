#include "Core/Kernels/PairKernelsAvx2.h"
#include "Core/Kernels/PairKernelsAvx2Common.h"

namespace Vantor3::Kernels {
namespace {

struct DoublePairLanes {
    using Real = double;
    using Vec = __m256d;
    static constexpr std::size_t block_bits = 2;

    static __m256d from_bits(__m256d bits) { return bits; }
    static __m256d to_bits(__m256d v) { return v; }
    static __m256d set1(double x) { return _mm256_set1_pd(x); }
    static __m256d signed_imag(double x) { return _mm256_setr_pd(-x, x, -x, x); }
    static __m256d add(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
    static __m256d mul(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
    static __m256d swap_parts(__m256d a) { return _mm256_permute_pd(a, 0x5); }
};

}  // namespace

void one_qubit_matrix_avx2(std::complex<double>* state, std::size_t qubit_num, std::size_t qubit,
                           std::uint64_t control_mask, const std::complex<double>* m) {
    one_qubit_matrix_lanes<DoublePairLanes>(state, qubit_num, qubit, control_mask, m);
}

}  // namespace Vantor3::Kernels
