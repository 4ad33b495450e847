/*
 * Formats variational gradient results as text and looks gradients up by flat or multi-dimensional
 * index. gradient_body turns each flat position back into per-axis indices through the shape's
 * strides and writes Parameter.at([...]):value, expectation_body wraps that with the expectation,
 * and batch_text joins one body per record under a parenthesised title. Out-of-range lookups throw
 * std::out_of_range with the shared range_check message.
 */
#include "Core/Variational/VQCircuitResultText.h"

#include <fmt/format.h>

#include <sstream>
#include <stdexcept>

#include "VariationalErrors.h"

namespace Vantor3::VQCircuitResult {

namespace {

[[noreturn]] void throw_range_check(size_t n, size_t size) {
    throw std::out_of_range(variational_errors::range_check(n, size));
}

// Numbers as a default output stream writes them (%g with six significant digits).
std::string number_text(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string gradient_body(const std::vector<double>& gradients, const NdArrayBase<double>& shape) {
    const auto& strides = shape.stride_s();
    std::string text = "{";
    for (size_t n = 0; n < gradients.size(); ++n) {
        if (n != 0) {
            text += ",";
        }
        text += "Parameter.at([";
        // Each flat index is split by the strides in order: with strides {3, 1}, n = 5 gives 5 / 3
        // = 1, rest 2, then 2 / 1 = 2, so Parameter.at([1,2]). Empty gradients give {}.
        size_t rest = n;
        for (size_t k = 0; k < strides.size(); ++k) {
            if (k != 0) {
                text += ",";
            }
            text += std::to_string(rest / strides[k]);
            rest %= strides[k];
        }
        text += "]):" + number_text(gradients[n]);
    }
    return text + "}";
}

std::string expectation_body(const ResGradientsAndExpectation& record) {
    return "{\"expectation\":" + number_text(record.expectation) +
           ",\"gradients\":" + gradient_body(record.gradients, record.shape) + "}";
}

template <typename Record, typename Body>
std::string batch_text(const char* title, const ResN<Record>& batch, Body body) {
    // The result reads (title):[body,body,...], with [] for an empty batch.
    std::string text = std::string("(") + title + "):[";
    for (size_t i = 0; i < batch.data.size(); ++i) {
        if (i != 0) {
            text += ",";
        }
        text += body(batch.data[i]);
    }
    return text + "]";
}

}  // namespace

double gradient_at(const std::vector<double>& gradients, size_t idx) {
    // idx equal to the size is rejected too, which is how the one-past-the-end index let through
    // by the other overload is reported.
    if (idx >= gradients.size()) {
        throw_range_check(idx, gradients.size());
    }
    return gradients[idx];
}

double gradient_at(const std::vector<double>& gradients, const NdArrayBase<double>& shape,
                   const std::vector<size_t>& idx_s) {
    // One past the end is let through so that the flat lookup reports it.
    return gradient_at(gradients, shape.fold_index(idx_s, shape.total()));
}

std::string to_text(const ResGradients& record) {
    return "{gradient(double):" + gradient_body(record.gradients, record.shape) + "}";
}

std::string to_text(const ResGradientsAndExpectation& record) {
    return "(gradient and expectation)" + expectation_body(record);
}

std::string to_text(const ResN<ResGradients>& batch) {
    return batch_text("gradient(double)", batch, [](const ResGradients& record) {
        return gradient_body(record.gradients, record.shape);
    });
}

std::string to_text(const ResN<ResGradientsAndExpectation>& batch) {
    return batch_text("(gradient and expectation)", batch, expectation_body);
}

}  // namespace Vantor3::VQCircuitResult
