#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/Operation.h"

namespace Vantor3 {

struct Qubit {
    Qubit(std::uint64_t qubit_index) : index(qubit_index) {}
    std::uint64_t index;
};

// The first word is always 0; the second is the classical bit's index.
struct CBit {
    CBit(std::uint64_t bit_index) : reserved(0), index(bit_index) {}
    std::uint64_t reserved;
    std::uint64_t index;
};

// Measures one qubit into one classical bit. Row r of the read-out matrix holds the weights with
// which the actual outcome r is reported as 0 and as 1.
class QMeasure : public Operation {
public:
    QMeasure(Qubit qubit, CBit cbit) : Operation(measure_kind), m_qubit(qubit), m_cbit(cbit) {}
    ~QMeasure() override = default;
    QMeasure(const QMeasure&) = default;
    QMeasure(QMeasure&&) noexcept = default;
    QMeasure& operator=(const QMeasure&) = default;
    QMeasure& operator=(QMeasure&&) noexcept = default;

    std::vector<size_t> qubits() const { return {m_qubit.index}; }
    size_t get_qubit() const { return m_qubit.index; }
    CBit get_cbit() const { return m_cbit; }
    const std::vector<std::vector<double>>& get_read_out_probs() const { return m_read_out; }
    // Must be 2 by 2, each row two probabilities (read_out_fault): the machines draw from the row.
    void set_read_out_error(const std::vector<std::vector<double>>& read_out);

    // "MEASURE q[i],c[j]" and a line end; the qubit and the bit raise the two maxima.
    std::string ir_str(size_t& max_qubit, size_t& max_cbit) const;

private:
    Qubit m_qubit;
    CBit m_cbit;
    std::vector<std::vector<double>> m_read_out{{1.0, 0.0}, {0.0, 1.0}};
};

}  // namespace Vantor3
