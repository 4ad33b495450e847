#pragma once

// AVX2 and FMA kernels of a dense gate on 2 to 5 targets without controls. Call them only when
// is_supported_avx2() is true; the entry apply_dense_gate (KernelDispatch.h) does so.
//
// sorted_targets: target_num (2 to 5) distinct qubits below qubit_num (at least 3), ascending.
// matrix: 2^k x 2^k, row-major, double precision whatever the state's; bit j of a matrix index is the
// value of the j-th smallest target. With dagger set the conjugate transpose is applied.
//
// Every amplitude comes out of the same sequence of rounded operations whichever lane layout the target
// positions select and however many threads run, so results are bit-for-bit reproducible:
//   column 0:    re = m.re*a.re;  re = re - m.im*a.im (fused);  im = m.im*a.re;  im = m.re*a.im + im (fused)
//   column c>0:  re += m.re*a.re;  im += m.im*a.re;  re -= m.im*a.im;  im += m.re*a.im  (each fused)
// In single precision the matrix is first rounded to the nearest floats and every operation is in float.

#include <complex>
#include <cstddef>

namespace Vantor3::Kernels {

void dense_gate_avx2(std::complex<double>* state, std::size_t qubit_num, const std::size_t* sorted_targets,
                     std::size_t target_num, const std::complex<double>* matrix, bool dagger);

void dense_gate_avx2(std::complex<float>* state, std::size_t qubit_num, const std::size_t* sorted_targets,
                     std::size_t target_num, const std::complex<double>* matrix, bool dagger);

}  // namespace Vantor3::Kernels
