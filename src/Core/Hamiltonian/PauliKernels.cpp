#include "Core/Hamiltonian/PauliKernels.h"

#include <bit>
#include <cstdint>
#include <utility>

namespace Vantor3::HamiltonianPauli {

namespace {

using Complex = std::complex<double>;

bool odd_parity(std::uint64_t index, std::uint64_t sign) { return (std::popcount(index & sign) & 1) != 0; }

// k with a 0 bit inserted at position p.
std::uint64_t insert_zero_bit(std::uint64_t k, size_t p) {
    const std::uint64_t low = (std::uint64_t{1} << p) - 1;
    return ((k << 1) & ~((low << 1) | 1)) | (k & low);
}

}  // namespace

void add_pauli_term(const Complex* state, Complex* out, size_t size, const PauliMasks& masks, Complex coef,
                    Complex phase, int team) {
    const std::uint64_t flip = masks.flip;
    const std::uint64_t sign = masks.sign;
    const std::int64_t count = static_cast<std::int64_t>(size);
    if (flip != 0) {
        // Iteration k owns the pair (E, E XOR flip) whose pivot bit is clear in E, so no entry is shared.
        const size_t pivot = masks.pivot;
#pragma omp parallel for schedule(static) num_threads(team) if (team > 1)
        for (std::int64_t k = 0; k < count / 2; ++k) {
            const std::uint64_t e = insert_zero_bit(static_cast<std::uint64_t>(k), pivot);
            const std::uint64_t b = e ^ flip;
            Complex t = phase * state[b];
            if (odd_parity(e, sign)) t = -t;
            out[e] += coef * t;
            Complex u = phase * state[e];
            if (odd_parity(b, sign)) u = -u;
            out[b] += coef * u;
        }
    } else {
#pragma omp parallel for schedule(static) num_threads(team) if (team > 1)
        for (std::int64_t j = 0; j < count; ++j) {
            Complex u = phase * state[j];
            if (odd_parity(static_cast<std::uint64_t>(j), sign)) u = -u;
            out[j] += coef * u;
        }
    }
}

void add_identity_term(const Complex* state, Complex* out, size_t size, Complex coef, Complex scale,
                       int team) {
    const Complex factor = scale * coef;
    const std::int64_t count = static_cast<std::int64_t>(size);
#pragma omp parallel for schedule(static) num_threads(team) if (team > 1)
    for (std::int64_t j = 0; j < count; ++j) out[j] += factor * state[j];
}

double pauli_term_expectation(const Complex* state, size_t size, const PauliMasks& masks, Complex phase,
                              int team) {
    const std::uint64_t flip = masks.flip;
    const std::uint64_t sign = masks.sign;
    const size_t pivot = masks.pivot;
    const std::int64_t count = static_cast<std::int64_t>(flip != 0 ? size / 2 : size);
    double total = 0.0;
#pragma omp parallel num_threads(team) if (team > 1)
    {
        double partial = 0.0;
#pragma omp for schedule(static)
        for (std::int64_t k = 0; k < count; ++k) {
            if (flip != 0) {
                const std::uint64_t r = insert_zero_bit(static_cast<std::uint64_t>(k), pivot);
                const std::uint64_t v = r ^ flip;
                const double rv = std::real(std::conj(state[r]) * phase * state[v]);
                const double vr = std::real(std::conj(state[v]) * phase * state[r]);
                partial += (odd_parity(r, sign) ? -rv : rv) + (odd_parity(v, sign) ? -vr : vr);
            } else {
                const double jj = std::real(std::conj(state[k]) * phase * state[k]);
                partial += odd_parity(static_cast<std::uint64_t>(k), sign) ? -jj : jj;
            }
        }
#pragma omp atomic
        total += partial;
    }
    return total;
}

void apply_x_in_place(Complex* state, size_t size, size_t q) {
    const std::uint64_t m = std::uint64_t{1} << q;
    const std::int64_t pairs = static_cast<std::int64_t>(size / 2);
#pragma omp parallel for schedule(static)
    for (std::int64_t k = 0; k < pairs; ++k) {
        const std::uint64_t j = insert_zero_bit(static_cast<std::uint64_t>(k), q);
        std::swap(state[j], state[j | m]);
    }
}

void apply_y_in_place(Complex* state, size_t size, size_t q) {
    const std::uint64_t m = std::uint64_t{1} << q;
    const std::int64_t pairs = static_cast<std::int64_t>(size / 2);
#pragma omp parallel for schedule(static)
    for (std::int64_t k = 0; k < pairs; ++k) {
        const std::uint64_t j = insert_zero_bit(static_cast<std::uint64_t>(k), q);
        const Complex zero = state[j];
        const Complex one = state[j | m];
        state[j] = Complex(one.imag(), -one.real());
        state[j | m] = Complex(-zero.imag(), zero.real());
    }
}

void apply_z_in_place(Complex* state, size_t size, size_t q) {
    const std::uint64_t m = std::uint64_t{1} << q;
    const std::int64_t pairs = static_cast<std::int64_t>(size / 2);
#pragma omp parallel for schedule(static)
    for (std::int64_t k = 0; k < pairs; ++k) {
        const std::uint64_t j = insert_zero_bit(static_cast<std::uint64_t>(k), q);
        state[j | m] = -state[j | m];
    }
}

}  // namespace Vantor3::HamiltonianPauli
