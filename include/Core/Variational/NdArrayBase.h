#pragma once

#include <cstddef>
#include <limits>
#include <stdexcept>
#include <vector>

#include "Core/Variational/IndexOutOfBoundsException.h"

namespace Vantor3 {

// The error of extents whose product does not fit a size_t; defined with the layer's other error texts.
std::runtime_error ndarray_shape_overflow_error();

// The shape of an N-dimensional row-major block: extents (outermost first), strides (the last is 1) and the
// product of the extents. The element type only tags which kind of block the shape describes.
template <typename T>
class NdArrayBase {
public:
    // An empty list leaves the shape as it is. The product is checked for overflow before every factor, and
    // a failure leaves the shape untouched.
    void set_dim_size_s(const std::vector<size_t>& dim_size_s) {
        if (dim_size_s.empty()) return;
        size_t product = dim_size_s.front();
        for (size_t i = 1; i < dim_size_s.size(); ++i) {
            if (product == 0 || dim_size_s[i] >= std::numeric_limits<size_t>::max() / product) {
                throw ndarray_shape_overflow_error();
            }
            product *= dim_size_s[i];
        }
        std::vector<size_t> strides(dim_size_s.size());
        strides.back() = 1;
        for (size_t i = dim_size_s.size() - 1; i > 0; --i) strides[i - 1] = strides[i] * dim_size_s[i];

        dim_size_s_ = dim_size_s;
        stride_s_ = std::move(strides);
        total_ = product;
    }

    const std::vector<size_t>& dim_size_s() const { return dim_size_s_; }
    const std::vector<size_t>& stride_s() const { return stride_s_; }
    size_t total() const { return total_; }

    // The flat row-major position of `idxs`; missing trailing indices count as 0. Only the running position
    // is bounded, by `last`, not each index by its own extent: a position past `last` raises
    // IndexOutOfBoundsException, and more indices than dimensions raise std::out_of_range. The bound is
    // compared by division so that huge indices cannot wrap around into the block; a dimension
    // after an empty one has stride 0 and takes any index.
    size_t fold_index(const std::vector<size_t>& idxs, size_t last) const {
        size_t pos = 0;
        for (size_t i = 0; i < idxs.size(); ++i) {
            const size_t stride = stride_s_.at(i);
            if (stride != 0 && idxs[i] > (last - pos) / stride) throw IndexOutOfBoundsException();
            pos += idxs[i] * stride;
        }
        return pos;
    }

    // The N-dimensional index of a flat position; empty for a position outside the block.
    std::vector<size_t> Nd_idx(size_t pos) const {
        std::vector<size_t> idxs;
        if (pos >= total_) return idxs;
        idxs.reserve(stride_s_.size());
        for (size_t stride : stride_s_) {
            idxs.push_back(pos / stride);
            pos %= stride;
        }
        return idxs;
    }

private:
    std::vector<size_t> dim_size_s_;
    std::vector<size_t> stride_s_;
    size_t total_ = 0;
};

}  // namespace Vantor3
