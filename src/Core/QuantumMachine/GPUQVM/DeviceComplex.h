#pragma once

// What device code and its host build share: the qualifier of functions that run on both, the complex
// amplitude (laid out as std::complex<double>) and the node of a chunk list.

#include <cstddef>

#if defined(__CUDACC__)
#define VQ_HD __host__ __device__
#else
#define VQ_HD
#endif

namespace QCuda {

struct Complex {
    double re;
    double im;
};

VQ_HD inline Complex operator+(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
VQ_HD inline Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
VQ_HD inline Complex operator-(Complex a) { return {-a.re, -a.im}; }
VQ_HD inline Complex operator*(Complex a, Complex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
VQ_HD inline Complex operator*(double s, Complex a) { return {s * a.re, s * a.im}; }
VQ_HD inline Complex conj(Complex a) { return {a.re, -a.im}; }
VQ_HD inline double norm(Complex a) { return a.re * a.re + a.im * a.im; }
// i * a and -i * a.
VQ_HD inline Complex times_i(Complex a) { return {-a.im, a.re}; }
VQ_HD inline Complex times_minus_i(Complex a) { return {a.im, -a.re}; }

// One chunk of a state split over devices. Every device holds its own copy of the whole list, so that
// `next` points into that device's memory; nodes follow the order of the chunks.
struct device_data_ptr {
    std::size_t size;
    std::size_t offset;
    Complex* data;
    device_data_ptr* next;
};

}  // namespace QCuda
