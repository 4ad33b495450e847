#include "AdjointKernels.h"

#include <omp.h>

#include <algorithm>
#include <cstdint>

#include "Core/QuantumMachine/CPUQVM/kernels/IndexInsertion.h"

namespace Vantor3::adjoint_kernels {

namespace {

constexpr size_t serial_amplitude_limit = 512;

// conj(a) * b written out: the library's complex product guards against infinities, which finite states
// never hold, at a cost that shows in these loops.
inline double re_conj_product(const std::complex<double>& a, const std::complex<double>& b) {
    return a.real() * b.real() + a.imag() * b.imag();
}
inline double im_conj_product(const std::complex<double>& a, const std::complex<double>& b) {
    return a.real() * b.imag() - a.imag() * b.real();
}

// The amplitude pair (i0, i1 = i0 | target bit) contributes conj(bra) * (letter ket) at both entries;
// only the letter's action differs.
template <GateType Letter>
void add_pair(const std::complex<double>* bra, const std::complex<double>* ket, std::uint64_t i0,
              std::uint64_t i1, double& re, double& im) {
    if constexpr (Letter == GateType::X) {
        re += re_conj_product(bra[i0], ket[i1]) + re_conj_product(bra[i1], ket[i0]);
        im += im_conj_product(bra[i0], ket[i1]) + im_conj_product(bra[i1], ket[i0]);
    } else if constexpr (Letter == GateType::Y) {
        // -i (conj(bra0) ket1 - conj(bra1) ket0)
        re += im_conj_product(bra[i0], ket[i1]) - im_conj_product(bra[i1], ket[i0]);
        im -= re_conj_product(bra[i0], ket[i1]) - re_conj_product(bra[i1], ket[i0]);
    } else {
        re += re_conj_product(bra[i0], ket[i0]) - re_conj_product(bra[i1], ket[i1]);
        im += im_conj_product(bra[i0], ket[i0]) - im_conj_product(bra[i1], ket[i1]);
    }
}

template <GateType Letter>
std::complex<double> sum_pairs(const StateVector& bra, const StateVector& ket, size_t target,
                               const std::vector<size_t>& controls) {
    const int threads = engine_thread_count(bra.size());
    const std::complex<double>* b = bra.data();
    const std::complex<double>* k = ket.data();
    const std::uint64_t target_bit = std::uint64_t{1} << target;
    double re = 0.0;
    double im = 0.0;
    if (controls.empty()) {
        const auto pairs = static_cast<std::int64_t>(bra.size() / 2);
#pragma omp parallel for num_threads(threads) schedule(static) reduction(+ : re, im)
        for (std::int64_t g = 0; g < pairs; ++g) {
            const std::uint64_t i0 = CPUKernels::insert_zero_bit(static_cast<std::uint64_t>(g), target);
            add_pair<Letter>(b, k, i0, i0 | target_bit, re, im);
        }
        return {re, im};
    }

    // Only the amplitudes where every control is 1: a zero bit opened at every control and at the target,
    // then the controls set.
    std::vector<size_t> positions = controls;
    positions.push_back(target);
    std::sort(positions.begin(), positions.end());
    std::uint64_t control_mask = 0;
    for (size_t c : controls) control_mask |= std::uint64_t{1} << c;
    const CPUKernels::InsertionMasks masks = CPUKernels::insertion_masks(positions.data(), positions.size());
    const auto groups = static_cast<std::int64_t>(bra.size() >> positions.size());
#pragma omp parallel for num_threads(threads) schedule(static) reduction(+ : re, im)
    for (std::int64_t g = 0; g < groups; ++g) {
        const auto i0 = static_cast<std::uint64_t>(CPUKernels::insert_zero_bits(masks, g)) | control_mask;
        add_pair<Letter>(b, k, i0, i0 | target_bit, re, im);
    }
    return {re, im};
}

}  // namespace

int engine_thread_count(size_t amplitudes) {
    return amplitudes > serial_amplitude_limit ? std::max(1, omp_get_max_threads() / 2) : 1;
}

double real_inner_product(const StateVector& bra, const StateVector& ket) {
    const auto n = static_cast<std::int64_t>(bra.size());
    const std::complex<double>* b = bra.data();
    const std::complex<double>* k = ket.data();
    double sum = 0.0;
#pragma omp parallel for num_threads(engine_thread_count(bra.size())) schedule(static) reduction(+ : sum)
    for (std::int64_t i = 0; i < n; ++i) sum += re_conj_product(b[i], k[i]);
    return sum;
}

std::complex<double> controlled_pauli_inner_product(const StateVector& bra, const StateVector& ket,
                                                    GateType letter, size_t target,
                                                    const std::vector<size_t>& controls) {
    switch (letter) {
        case GateType::X:
            return sum_pairs<GateType::X>(bra, ket, target, controls);
        case GateType::Y:
            return sum_pairs<GateType::Y>(bra, ket, target, controls);
        default:
            return sum_pairs<GateType::Z>(bra, ket, target, controls);
    }
}

}  // namespace Vantor3::adjoint_kernels
