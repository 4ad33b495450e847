#include "AdjointKernels.h"

#include <omp.h>

#include <algorithm>
#include <cstdint>

#include "Core/QuantumMachine/CPUQVM/kernels/IndexInsertion.h"

namespace Vantor3::adjoint_kernels {

namespace {

constexpr size_t serial_amplitude_limit = 512;

// The amplitude pair (i0, i1 = i0 | target bit) of group g contributes conj(bra) * (letter ket) at both
// entries; only the letter's action differs.
template <GateType Letter>
std::complex<double> pair_term(const std::complex<double>* bra, const std::complex<double>* ket,
                               std::uint64_t i0, std::uint64_t i1) {
    if constexpr (Letter == GateType::X) {
        return std::conj(bra[i0]) * ket[i1] + std::conj(bra[i1]) * ket[i0];
    } else if constexpr (Letter == GateType::Y) {
        const std::complex<double> minus_i(0.0, -1.0);
        return minus_i * (std::conj(bra[i0]) * ket[i1] - std::conj(bra[i1]) * ket[i0]);
    } else {
        return std::conj(bra[i0]) * ket[i0] - std::conj(bra[i1]) * ket[i1];
    }
}

template <GateType Letter>
std::complex<double> sum_pairs(const StateVector& bra, const StateVector& ket, size_t target,
                               const std::vector<size_t>& controls) {
    std::vector<size_t> positions = controls;
    positions.push_back(target);
    std::sort(positions.begin(), positions.end());
    std::uint64_t control_mask = 0;
    for (size_t c : controls) control_mask |= std::uint64_t{1} << c;
    const std::uint64_t target_bit = std::uint64_t{1} << target;
    const auto groups = static_cast<std::int64_t>(bra.size() >> positions.size());
    const std::complex<double>* b = bra.data();
    const std::complex<double>* k = ket.data();
    const CPUKernels::InsertionMasks masks = CPUKernels::insertion_masks(positions.data(), positions.size());

    double re = 0.0;
    double im = 0.0;
#pragma omp parallel for num_threads(engine_thread_count(bra.size())) schedule(static) reduction(+ : re, im)
    for (std::int64_t g = 0; g < groups; ++g) {
        const auto i0 = static_cast<std::uint64_t>(CPUKernels::insert_zero_bits(masks, g)) | control_mask;
        const std::complex<double> term = pair_term<Letter>(b, k, i0, i0 | target_bit);
        re += term.real();
        im += term.imag();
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
    for (std::int64_t i = 0; i < n; ++i) sum += b[i].real() * k[i].real() + b[i].imag() * k[i].imag();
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
