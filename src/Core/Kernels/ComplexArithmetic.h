#pragma once

#include <cmath>
#include <complex>

namespace Vantor3::Kernels {

// Multiplying by i or -i only exchanges the parts and flips a sign, exactly.
template <typename T>
inline std::complex<T> times_i(const std::complex<T>& a) {
    return {-a.imag(), a.real()};
}

// The plain complex product (std::complex's operator* checks for infinities and NaNs on every call,
// which the hot loops cannot afford), written as a.re * b + a.im * (i b). The roundings are those of
// (a.re b.re - a.im b.im, a.re b.im + a.im b.re), since x + y(-z) equals x - yz exactly; but in this
// form the vectoriser sees the same two real multiplications for both parts, and over a loop of
// products it keeps the real and the imaginary parts in vectors of their own instead of shuffling
// every product.
template <typename T>
inline std::complex<T> multiply(const std::complex<T>& a, const std::complex<T>& b) {
    const std::complex<T> ib = times_i(b);
    return {a.real() * b.real() + a.imag() * ib.real(), a.real() * b.imag() + a.imag() * ib.imag()};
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

}  // namespace Vantor3::Kernels
