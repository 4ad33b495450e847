#include <cmath>
#include <complex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Hamiltonian/PauliOperator.h"
#include "DocumentedErrors.h"
#include "InputLines.h"

namespace fuzz_entries {

namespace {

using Vantor3::PauliOperator;
using Vantor3::HamiltonianPauli::PauliTerm;

// The dictionary writer prints 18 digits after the point, so coefficients of magnitude 0.01 and more
// (and the non-finite ones) are read back exactly; smaller ones may print as zero and are left out.
// Identity letters on high qubits make keys of their own that write as the same text (the text "I40"
// beside ""), and such operators are left out as well.
bool prints_exactly(const PauliOperator& op) {
    std::set<std::string> texts;
    for (const auto& [index, term] : op.indexed_terms()) {
        const double value = term.coef().real();
        if (std::isfinite(value) && std::abs(value) < 0.01) return false;
        if (!texts.insert(term.compact_str()).second) return false;
    }
    return true;
}

void check_dict_round_trip(const PauliOperator& op) {
    if (!prints_exactly(op)) return;
    const std::string written = op.data_dict_str(false, false);
    for (const auto& [complex_coef, double_quotes] : {std::pair{false, true}, {true, false}, {true, true}}) {
        const std::string again =
            PauliOperator::from_dict_str(op.data_dict_str(complex_coef, double_quotes)).data_dict_str(false, false);
        if (again != written) {
            throw Finding("dictionary text read back as \"" + again + "\", written as \"" + written + "\"");
        }
    }
}

void check_term_round_trip(const PauliTerm& term) {
    const std::string compact = term.compact_str();
    const PauliTerm again(compact, term.coef());
    if (again.compact_str() != compact || again.coef() != term.coef()) {
        throw Finding("term text \"" + compact + "\" read back as \"" + again.compact_str() + "\"");
    }
}

}  // namespace

void read_pauli_text(std::string_view view) {
    const std::string text(view);
    ends_documented("from_dict_str", [&] { check_dict_round_trip(PauliOperator::from_dict_str(text)); });
    ends_documented("term text", [&] { check_term_round_trip(PauliTerm(text, {0.5, -1.0})); });
    ends_documented("single letter term", [&] { PauliTerm{text}; });
    ends_documented("single letter operator", [&] { PauliOperator{text}; });
    ends_documented("term map", [&] {
        PauliOperator(std::unordered_map<std::string, std::complex<double>>{{text, 2.0}});
    });

    const std::vector<std::string> lines = lines_of(text);
    std::vector<std::complex<double>> coefs;
    for (size_t i = 0; i < lines.size(); ++i) coefs.emplace_back(1.0 + static_cast<double>(i % 3), 0.0);
    ends_documented("term texts", [&] { PauliOperator(lines, coefs); });
    for (const bool reverse : {false, true}) {
        ends_documented("letter strings", [&] { PauliOperator(lines, coefs, reverse); });
    }
}

}  // namespace fuzz_entries
