/*
 * Holds a shaped block of doubles together with one gradient slot per element, labels for
 * dimensions and elements, and an accumulated expectation. set_dims_info shapes the block, and
 * bind_data copies the values in and restarts accumulation. Elements are addressed by a flat
 * position that is checked against size(). ParamExpression reads those positions through val_at
 * and adds into them through collect_gradient.
 */
#include "Core/Variational/Parameter.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "Core/Variational/IndexOutOfBoundsException.h"
#include "VariationalErrors.h"

namespace Vantor3 {

// Both shapings build the new shape, slots and labels aside and only then swap them in, so a refused shape
// or a failed allocation leaves the block as it was.
void Parameter::set_dims_info(const std::vector<size_t>& dim_size_s) {
    // The unlabelled form keeps the existing dimension labels, truncated or padded with empty
    // strings to the new rank. It does not touch dim_label_idx_s or bound.
    NdArrayBase<double> shape = value_shape;
    shape.set_dim_size_s(dim_size_s);
    std::vector<double> gradients = resized_gradients(shape.total());
    std::vector<std::string> labels = dim_label_s;
    labels.resize(dim_size_s.size());

    value_shape = std::move(shape);
    gradient_s.swap(gradients);
    dim_label_s.swap(labels);
}

// Both checks run before anything changes. A mismatched count or a repeated label leaves the block
// as it was.
void Parameter::set_dims_info(const std::vector<size_t>& dim_size_s, const std::vector<std::string>& labels) {
    if (dim_size_s.size() != labels.size()) {
        throw std::runtime_error(variational_errors::labels_and_dims);
    }
    if (std::unordered_set<std::string>(labels.begin(), labels.end()).size() != labels.size()) {
        throw std::runtime_error(variational_errors::repeated_dim_labels);
    }
    NdArrayBase<double> shape = value_shape;
    shape.set_dim_size_s(dim_size_s);
    std::vector<double> gradients = resized_gradients(shape.total());
    std::vector<std::string> new_labels = labels;
    std::unordered_map<std::string, size_t> label_idx_s = dim_label_idx_s;
    // New labels are merged into the old map, so a label absent from the new list still maps to
    // its old dimension.
    for (size_t i = 0; i < labels.size(); ++i) label_idx_s[labels[i]] = i;

    value_shape = std::move(shape);
    gradient_s.swap(gradients);
    dim_label_s.swap(new_labels);
    dim_label_idx_s.swap(label_idx_s);
    // Until the next bind_data, val_at reads 0 for every element.
    bound = false;
}

// Keeps the first min(total, old) slots in flat order and zeros the rest. Going from 6 slots to 4
// keeps the first 4; going from 4 to 6 adds two zeros.
std::vector<double> Parameter::resized_gradients(size_t total) const {
    std::vector<double> gradients(total, 0.0);
    std::copy_n(gradient_s.begin(), std::min(total, gradient_s.size()), gradients.begin());
    return gradients;
}

size_t Parameter::dim_size_of(size_t dim) const {
    if (dim >= dims_total()) throw std::runtime_error(variational_errors::dim_out_of_range);
    return dims()[dim];
}

size_t Parameter::dim_size_of(const std::string& label) const {
    auto found = dim_label_idx_s.find(label);
    if (found == dim_label_idx_s.end()) throw std::runtime_error(variational_errors::no_dim_label(label));
    // A label from an earlier, higher-ranked shape may map beyond the current rank.
    return dims().at(found->second);
}

std::string Parameter::label_of_dim(size_t dim) const {
    if (dim >= dim_label_s.size()) throw std::runtime_error(variational_errors::dim_out_of_range);
    return dim_label_s[dim];
}

size_t Parameter::pos_at(const std::vector<size_t>& idxs) const {
    if (size() == 0) throw IndexOutOfBoundsException();
    return value_shape.fold_index(idxs, size() - 1);
}

size_t Parameter::pos_at(const std::string& label) const {
    auto found = element_pos_s.find(label);
    if (found == element_pos_s.end()) {
        throw std::runtime_error(variational_errors::no_element_label(label));
    }
    // Labels survive a new shape; one that now lies outside the block must not yield a position.
    check_pos(found->second);
    return found->second;
}

// Labels work in both directions: position to label, and label to position.
void Parameter::set_label_of_element(const std::vector<size_t>& idxs, const std::string& label) {
    const size_t pos = pos_at(idxs);
    element_label_s[pos] = label;
    element_pos_s[label] = pos;
}

// A label already in use is refused before anything is written.
size_t Parameter::pos_at(const std::vector<size_t>& idxs, const std::string& label) {
    if (element_pos_s.count(label) != 0) {
        throw std::runtime_error(variational_errors::element_label_taken);
    }
    set_label_of_element(idxs, label);
    return pos_at(idxs);
}

// An unlabelled position gives an empty string; ParamExpression::to_string uses this to choose the
// index form.
std::string Parameter::label_of_element_at(size_t pos) const {
    auto found = element_label_s.find(pos);
    return found == element_label_s.end() ? std::string() : found->second;
}

// Copies size() doubles from p, so p must point at at least that many. The gradients and the
// expectation restart at 0 for each binding.
void Parameter::bind_data(const double* p) {
    if (dims().empty()) throw std::runtime_error(variational_errors::bind_without_dims);
    if (p == nullptr) throw std::runtime_error(variational_errors::bind_without_data);
    data.assign(p, p + size());
    std::fill(gradient_s.begin(), gradient_s.end(), 0.0);
    expectation = 0.0;
    bound = true;
}

// An unbound block reads 0 at every valid position.
double Parameter::val_at(size_t pos) const {
    check_pos(pos);
    if (!bound) return 0.0;
    // The shape may have grown since the last binding; the new elements were never given a value.
    if (pos >= data.size()) throw std::runtime_error(variational_errors::nothing_bound);
    return data[pos];
}

double Parameter::gradient_at(size_t pos) const {
    check_pos(pos);
    return gradient_s[pos];
}

// Contributions add up. Only bind_data and set_gradient_zero reset a slot.
void Parameter::collect_gradient(size_t pos, double g) {
    check_pos(pos);
    gradient_s[pos] += g;
}

void Parameter::set_gradient_zero(size_t pos) {
    check_pos(pos);
    gradient_s[pos] = 0.0;
}

void Parameter::check_pos(size_t pos) const {
    if (pos >= size()) throw IndexOutOfBoundsException();
}

}  // namespace Vantor3
