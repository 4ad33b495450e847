/*
 * Checks the amplitude lookups of a fixed five-qubit MPS state against its own dense vector. The
 * input is split into lines. Each line is read as a decimal index, both in a subset read and
 * alone, and as a bit string. Every amplitude must match the dense entry that outcome_of_index or
 * outcome_of_bits computes for that line. Bit strings must be accepted exactly when they are five
 * 0/1 characters, and the bit subset read exactly when every line is.
 */
#include <cmath>
#include <complex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumMachine/MPSQVM/QStateMPS.h"
#include "DocumentedErrors.h"
#include "InputLines.h"

namespace fuzz_entries {

namespace {

using Vantor3::QStateMPS;
using Complex = std::complex<double>;

constexpr size_t qubits = 5;

// A random five-qubit state with its qubits moved off their natural sites, so that the index strings
// must be read through the placement.
const QStateMPS& fixed_state() {
    // The state is built once, on the first call, and every later call and dense_state reuse it.
    static const QStateMPS state = [] {
        std::mt19937_64 rng(20261212);
        std::normal_distribution<double> normal;
        std::vector<Complex> amplitudes(size_t{1} << qubits);
        double norm = 0;
        for (Complex& a : amplitudes) {
            a = {normal(rng), normal(rng)};
            norm += std::norm(a);
        }
        // Dividing by the square root of the summed squared magnitudes makes the outcome
        // probabilities sum to 1.
        for (Complex& a : amplitudes) a /= std::sqrt(norm);
        QStateMPS made;
        made.set_qubits_num(qubits);
        made.init_state(qubits, amplitudes);
        made.init_state();
        // This is the row-major 4x4 CNOT, which swaps the last two basis states of the pair.
        const std::vector<Complex> cnot = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0};
        made.apply_double_gate(0, 4, cnot, false, Vantor3::GateType::CNOT);
        made.apply_double_gate(3, 1, cnot, false, Vantor3::GateType::CNOT);
        return made;
    }();
    return state;
}

const std::vector<Complex>& dense_state() {
    // The dense vector is taken once from the MPS and is the reference for every amplitude
    // comparison.
    static const std::vector<Complex> amplitudes = fixed_state().get_state_vector();
    return amplitudes;
}

// The outcome a bit string names (its last character qubit 0), or nothing when it names none.
std::optional<size_t> outcome_of_bits(const std::string& bits) {
    if (bits.size() != qubits) return std::nullopt;
    size_t outcome = 0;
    for (const char c : bits) {
        if (c != '0' && c != '1') return std::nullopt;
        // The first character is the most significant bit. For example, "10010" gives 1·16 + 1·2 =
        // 18.
        outcome = outcome * 2 + static_cast<size_t>(c - '0');
    }
    return outcome;
}

// The index text read modulo 2^qubits: an optional "+", then "0x" hexadecimal, "0" octal when a digit
// up to 8 follows, decimal otherwise, apostrophes skipped; any character that is no digit of its form
// selects the outcome of every qubit 1.
size_t outcome_of_index(const std::string& raw) {
    std::string text;
    for (const char c : raw) {
        if (c != '\'') text.push_back(c);
    }
    // One leading '+' is skipped, and the prefix tests below start after it.
    size_t pos = !text.empty() && text[0] == '+' ? 1 : 0;
    unsigned base = 10;
    if (text.size() >= pos + 2 && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    } else if (text.size() >= pos + 2 && text[pos] == '0' && text[pos + 1] >= '0' && text[pos + 1] <= '8') {
        base = 8;
        pos += 1;
    }
    // With five qubits the mask is 31, the index of outcome 11111.
    constexpr size_t mask = (size_t{1} << qubits) - 1;
    size_t outcome = 0;
    for (; pos < text.size(); ++pos) {
        const std::string digits = "0123456789abcdef";
        // Only 'A' to 'F' are lowercased, so other characters either fail the lookup or keep their
        // own digit.
        const char c = static_cast<char>(text[pos] >= 'A' && text[pos] <= 'F' ? text[pos] - 'A' + 'a' : text[pos]);
        const size_t digit = digits.find(c);
        // A non-digit or a digit outside the base gives outcome 31. For example, "12a" in decimal
        // finds digit 10 ≥ 10.
        if (digit == std::string::npos || digit >= base) return mask;
        // Masking at every step keeps the value modulo 32. For "40", 4 then (40) & 31 = 8, and an
        // empty text gives 0.
        outcome = (outcome * base + digit) & mask;
    }
    return outcome;
}

void expect_amplitude(const char* form, const std::string& text, Complex amplitude, size_t outcome) {
    // A difference larger than 1e-12 in complex magnitude counts as a different amplitude.
    if (std::abs(amplitude - dense_state()[outcome]) > 1e-12) {
        throw Finding(std::string(form) + " \"" + text + "\" gave an amplitude other than that of outcome " +
                      std::to_string(outcome));
    }
}

}  // namespace

void read_mps_index_text(std::string_view view) {
    const QStateMPS& state = fixed_state();
    const std::vector<std::string> lines = lines_of(std::string(view));

    std::vector<Complex> amplitudes;
    const bool read = ends_documented("pmeasure_dec_subset", [&] { amplitudes = state.pmeasure_dec_subset(lines); });
    // The decimal subset read must accept every list and return one amplitude per line, whatever
    // the lines hold.
    if (!read || amplitudes.size() != lines.size()) throw Finding("pmeasure_dec_subset refused a list of indices");
    for (size_t i = 0; i < lines.size(); ++i) {
        expect_amplitude("decimal index", lines[i], amplitudes[i], outcome_of_index(lines[i]));
        // Both the single decimal read and the subset read must agree with the same reference
        // outcome.
        expect_amplitude("decimal index", lines[i], state.pmeasure_dec_index(lines[i]), outcome_of_index(lines[i]));
    }

    bool all_bits = true;
    for (const std::string& line : lines) {
        const std::optional<size_t> outcome = outcome_of_bits(line);
        all_bits = all_bits && outcome.has_value();
        Complex amplitude;
        const bool accepted = ends_documented("pmeasure_bin_index", [&] { amplitude = state.pmeasure_bin_index(line); });
        // A bit string must be accepted exactly when outcome_of_bits finds an outcome, and refused
        // otherwise.
        if (accepted != outcome.has_value()) {
            throw Finding("bit string \"" + line + "\" was " + (accepted ? "accepted" : "refused"));
        }
        if (accepted) expect_amplitude("bit string", line, amplitude, *outcome);
    }
    const bool accepted = ends_documented("pmeasure_bin_subset", [&] { amplitudes = state.pmeasure_bin_subset(lines); });
    // The bit subset read must succeed exactly when every line is a valid five-character bit
    // string.
    if (accepted != all_bits) throw Finding(std::string("a list of bit strings was ") + (accepted ? "accepted" : "refused"));
}

}  // namespace fuzz_entries
