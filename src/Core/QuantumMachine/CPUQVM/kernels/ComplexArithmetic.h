#pragma once

#include <cmath>
#include <complex>

namespace Vantor3::CPUKernels {

// The plain complex product: std::complex's operator* checks for infinities and NaNs on every call,
// which the hot loops cannot afford.
template <typename T>
inline std::complex<T> multiply(const std::complex<T>& a, const std::complex<T>& b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// Multiplying by i or -i only exchanges the parts and flips a sign, exactly.
template <typename T>
inline std::complex<T> times_i(const std::complex<T>& a) {
    return {-a.imag(), a.real()};
}

template <typename T>
inline std::complex<T> times_minus_i(const std::complex<T>& a) {
    return {a.imag(), -a.real()};
}

// |a|^2 with a fused multiply-add in the amplitude's own precision.
template <typename T>
inline T probability(const std::complex<T>& a) {
    return std::fma(a.real(), a.real(), a.imag() * a.imag());
}

}  // namespace Vantor3::CPUKernels
