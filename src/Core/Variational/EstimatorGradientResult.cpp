/*
 * Splits the complex gradient table m_gradients into tables of real or imaginary parts, row for
 * row, and prints it in one of three forms; both splitting methods share one template that keeps
 * each row's length and entry order.
 */
#include <iostream>

#include "Core/Variational/VQCircuitResult.h"

namespace Vantor3 {

namespace {

// Applies part to every entry of every row: an empty table gives an empty result, and an empty row
// gives an empty row.
template <typename Part>
std::vector<std::vector<double>> parts(const std::vector<std::vector<std::complex<double>>>& table,
                                       Part part) {
    std::vector<std::vector<double>> result;
    result.reserve(table.size());
    for (const auto& row : table) {
        std::vector<double>& out = result.emplace_back();
        out.reserve(row.size());
        for (const std::complex<double>& x : row) out.push_back(part(x));
    }
    return result;
}

}  // namespace

std::vector<std::vector<double>> EstimatorGradientResult::real_gradients() const {
    return parts(m_gradients, [](const std::complex<double>& x) { return x.real(); });
}

std::vector<std::vector<double>> EstimatorGradientResult::imag_gradients() const {
    return parts(m_gradients, [](const std::complex<double>& x) { return x.imag(); });
}

// Always writes to std::cout and returns that stream; "REAL" and "IMAG" print one part, any other
// mode the whole complex number, each entry followed by a comma.
std::ostream& EstimatorGradientResult::show_data(const std::string& mode) const {
    std::ostream& out = std::cout;
    out << "Showing gradients in EstimatorGradientResult\n";
    out << "m_gradients.size():" << m_gradients.size() << "\n";
    out << "[\n";
    for (const auto& row : m_gradients) {
        out << "[";
        for (const std::complex<double>& x : row) {
            if (mode == "REAL") {
                out << x.real();
            } else if (mode == "IMAG") {
                out << x.imag();
            } else {
                out << x;
            }
            out << ",";
        }
        out << "]\n";
    }
    out << "]\n";
    return out;
}

}  // namespace Vantor3
