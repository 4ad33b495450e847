#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Variational/NdArrayBase.h"

namespace Vantor3 {

// The N-dimensional block of mutable parameter slots of one variational circuit. Every slot has a flat
// row-major position; dimensions and single elements may carry labels. A binding copies one set of values
// into the block, so nothing here ever reads the caller's array after bind_data returns. While a gradient
// run is in progress the block gathers one gradient per slot and one expectation value.
//
// Every position handed to an accessor is checked against the current shape and raises
// IndexOutOfBoundsException when it lies outside, so a position left over from an earlier, larger shape is
// never dereferenced.
class Parameter {
public:
    void set_dims_info(const std::vector<size_t>& dim_size_s);
    void set_dims_info(const std::vector<size_t>& dim_size_s, const std::vector<std::string>& dim_label_s);

    size_t size() const { return value_shape.total(); }
    const std::vector<size_t>& dims() const { return value_shape.dim_size_s(); }
    // The rank, not the product of the extents.
    size_t dims_total() const { return value_shape.dim_size_s().size(); }
    size_t dim_size_of(size_t dim) const;
    size_t dim_size_of(const std::string& label) const;
    std::string label_of_dim(size_t dim) const;

    // Only the running position is bounded, not each index by its own extent; missing trailing indices
    // count as 0.
    size_t pos_at(const std::vector<size_t>& idxs) const;
    size_t operator()(const std::vector<size_t>& idxs) const { return pos_at(idxs); }
    std::vector<size_t> Nd_idx(size_t pos) const { return value_shape.Nd_idx(pos); }

    size_t pos_at(const std::string& label) const;
    size_t operator()(const std::string& label) const { return pos_at(label); }
    void set_label_of_element(const std::vector<size_t>& idxs, const std::string& label);
    // Gives the element a label that no element carries yet and returns its position.
    size_t pos_at(const std::vector<size_t>& idxs, const std::string& label);
    size_t operator()(const std::vector<size_t>& idxs, const std::string& label) {
        return pos_at(idxs, label);
    }
    std::string label_of_element_at(size_t pos) const;

    // Copies size() values from p and restarts the accumulation of gradients and expectation value.
    void bind_data(const double* p);
    // 0.0 while nothing is bound.
    double val_at(size_t pos) const;

    const std::vector<double>& gradients() const { return gradient_s; }
    double gradient_at(size_t pos) const;
    void collect_gradient(size_t pos, double g);
    void set_gradient_zero(size_t pos);

    double expectation_val() const { return expectation; }
    void collect_expectation_val(double x) { expectation += x; }

private:
    void check_pos(size_t pos) const;
    // The gradient slots for a block of `total` elements, keeping those that survive.
    std::vector<double> resized_gradients(size_t total) const;

    std::unordered_map<size_t, std::string> element_label_s;
    std::unordered_map<std::string, size_t> element_pos_s;
    std::vector<std::string> dim_label_s;
    std::unordered_map<std::string, size_t> dim_label_idx_s;
    NdArrayBase<double> value_shape;
    // The values of the last binding, as many as the block had elements then.
    std::vector<double> data;
    // One slot per element of value_shape; the gradients share the values' shape.
    std::vector<double> gradient_s;
    bool bound = false;
    double expectation = 0.0;
};

}  // namespace Vantor3
