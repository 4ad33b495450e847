#include "AdjointKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Core/Kernels/IndexInsertion.h"
#include "Core/Kernels/WorkDivision.h"

namespace Vantor3::adjoint_kernels {

namespace {

// The parts of one amplitude pair (i0, i1 = i0 | target bit), read once as plain numbers: the fused kernel
// writes both vectors while reading them, and the parts are multiplied out by hand because the library's
// complex product guards against infinities, which finite states never hold, at a cost that shows here.
struct Pair {
    double re0;
    double im0;
    double re1;
    double im1;
};

inline Pair load(const std::complex<double>* v, std::uint64_t i0, std::uint64_t i1) {
    return {v[i0].real(), v[i0].imag(), v[i1].real(), v[i1].imag()};
}

// A pair contributes conj(bra) * (letter ket) at both entries; only the letter's action differs.
template <GateType Letter>
inline void add_pair(const Pair& b, const Pair& k, double& re, double& im) {
    if constexpr (Letter == GateType::X) {
        re += (b.re0 * k.re1 + b.im0 * k.im1) + (b.re1 * k.re0 + b.im1 * k.im0);
        im += (b.re0 * k.im1 - b.im0 * k.re1) + (b.re1 * k.im0 - b.im1 * k.re0);
    } else if constexpr (Letter == GateType::Y) {
        // -i (conj(bra0) ket1 - conj(bra1) ket0)
        re += (b.re0 * k.im1 - b.im0 * k.re1) - (b.re1 * k.im0 - b.im1 * k.re0);
        im -= (b.re0 * k.re1 + b.im0 * k.im1) - (b.re1 * k.re0 + b.im1 * k.im0);
    } else {
        re += (b.re0 * k.re0 + b.im0 * k.im0) - (b.re1 * k.re1 + b.im1 * k.im1);
        im += (b.re0 * k.im0 - b.im0 * k.re0) - (b.re1 * k.im1 - b.im1 * k.re1);
    }
}

// exp(-i angle letter / 2) on the pair, stored at (v[i0], v[i1]), with c = cos(angle / 2) and
// s = sin(angle / 2).
template <GateType Letter>
inline void store_rotated(const Pair& p, double c, double s, std::complex<double>* v, std::uint64_t i0,
                          std::uint64_t i1) {
    if constexpr (Letter == GateType::X) {
        v[i0] = {c * p.re0 + s * p.im1, c * p.im0 - s * p.re1};
        v[i1] = {c * p.re1 + s * p.im0, c * p.im1 - s * p.re0};
    } else if constexpr (Letter == GateType::Y) {
        v[i0] = {c * p.re0 - s * p.re1, c * p.im0 - s * p.im1};
        v[i1] = {s * p.re0 + c * p.re1, s * p.im0 + c * p.im1};
    } else {
        v[i0] = {c * p.re0 + s * p.im0, c * p.im0 - s * p.re0};
        v[i1] = {c * p.re1 - s * p.im1, c * p.im1 + s * p.re1};
    }
}

// Calls visit(i0, i1, re, im) for every amplitude pair (i0, i1 = i0 | target bit) where every control is
// 1, on the engine's threads, and returns the sums visit made into re and im.
template <typename Visit>
std::complex<double> over_pairs(size_t amplitudes, size_t target, const std::vector<size_t>& controls,
                                Visit visit) {
    const int threads = engine_thread_count(amplitudes);
    const std::uint64_t target_bit = std::uint64_t{1} << target;
    if (controls.empty()) {
        const auto pairs = static_cast<std::int64_t>(amplitudes / 2);
        return Kernels::sum_blocks<std::complex<double>>(
            pairs, threads, [&](std::int64_t begin, std::int64_t end) {
                double re = 0.0;
                double im = 0.0;
                for (std::int64_t g = begin; g < end; ++g) {
                    const std::uint64_t i0 = Kernels::insert_zero_bit(static_cast<std::uint64_t>(g), target);
                    visit(i0, i0 | target_bit, re, im);
                }
                return std::complex<double>(re, im);
            });
    }

    // A zero bit opened at every control and at the target, then the controls set.
    std::vector<size_t> positions = controls;
    positions.push_back(target);
    std::sort(positions.begin(), positions.end());
    std::uint64_t control_mask = 0;
    for (size_t c : controls) control_mask |= std::uint64_t{1} << c;
    const Kernels::InsertionMasks masks = Kernels::insertion_masks(positions.data(), positions.size());
    const auto groups = static_cast<std::int64_t>(amplitudes >> positions.size());
    return Kernels::sum_blocks<std::complex<double>>(
        groups, threads, [&](std::int64_t begin, std::int64_t end) {
            double re = 0.0;
            double im = 0.0;
            for (std::int64_t g = begin; g < end; ++g) {
                const auto i0 =
                    static_cast<std::uint64_t>(Kernels::insert_zero_bits(masks, g)) | control_mask;
                visit(i0, i0 | target_bit, re, im);
            }
            return std::complex<double>(re, im);
        });
}

template <GateType Letter>
std::complex<double> sum_pairs(const StateVector& bra, const StateVector& ket, size_t target,
                               const std::vector<size_t>& controls) {
    const std::complex<double>* b = bra.data();
    const std::complex<double>* k = ket.data();
    return over_pairs(bra.size(), target, controls,
                      [b, k](std::uint64_t i0, std::uint64_t i1, double& re, double& im) {
                          add_pair<Letter>(load(b, i0, i1), load(k, i0, i1), re, im);
                      });
}

template <GateType Letter>
std::complex<double> sum_pairs_then_rotate(StateVector& bra, StateVector& ket, size_t target,
                                           const std::vector<size_t>& controls, double angle) {
    std::complex<double>* b = bra.data();
    std::complex<double>* k = ket.data();
    const double c = std::cos(angle / 2);
    const double s = std::sin(angle / 2);
    return over_pairs(bra.size(), target, controls,
                      [b, k, c, s](std::uint64_t i0, std::uint64_t i1, double& re, double& im) {
                          const Pair bra = load(b, i0, i1);
                          const Pair ket = load(k, i0, i1);
                          add_pair<Letter>(bra, ket, re, im);
                          store_rotated<Letter>(bra, c, s, b, i0, i1);
                          store_rotated<Letter>(ket, c, s, k, i0, i1);
                      });
}

}  // namespace

int engine_thread_count(size_t amplitudes) {
    return Kernels::half_team_thread_count(static_cast<std::int64_t>(amplitudes));
}

double real_inner_product(const StateVector& bra, const StateVector& ket) {
    const auto n = static_cast<std::int64_t>(bra.size());
    const std::complex<double>* b = bra.data();
    const std::complex<double>* k = ket.data();
    return Kernels::sum_blocks<double>(n, engine_thread_count(bra.size()),
                                       [b, k](std::int64_t begin, std::int64_t end) {
                                           double sum = 0.0;
                                           for (std::int64_t i = begin; i < end; ++i)
                                               sum += b[i].real() * k[i].real() + b[i].imag() * k[i].imag();
                                           return sum;
                                       });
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

std::complex<double> controlled_pauli_inner_product_then_rotate(StateVector& bra, StateVector& ket,
                                                                GateType letter, size_t target,
                                                                const std::vector<size_t>& controls,
                                                                double angle) {
    switch (letter) {
        case GateType::X:
            return sum_pairs_then_rotate<GateType::X>(bra, ket, target, controls, angle);
        case GateType::Y:
            return sum_pairs_then_rotate<GateType::Y>(bra, ket, target, controls, angle);
        default:
            return sum_pairs_then_rotate<GateType::Z>(bra, ket, target, controls, angle);
    }
}

}  // namespace Vantor3::adjoint_kernels
