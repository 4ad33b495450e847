/*
 * Base that QGate and QMeasure derive from; subclasses fill its protected fields directly, and
 * operation_kind tells a caller which of the two an Operation is.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vantor3 {

// What gates and measurements share: a name, an operation kind and their qubit lists.
class Operation {
public:
    // The two values operation_kind can return.
    static constexpr std::int32_t gate_kind = 0;
    static constexpr std::int32_t measure_kind = 1;

    Operation() = default;
    Operation(const Operation&) = default;
    Operation(Operation&&) noexcept = default;
    Operation& operator=(const Operation&) = default;
    Operation& operator=(Operation&&) noexcept = default;
    virtual ~Operation() = default;

    std::int32_t operation_kind() const { return m_operation_kind; }

protected:
    // QMeasure passes measure_kind here; an object built through the default constructor keeps
    // gate_kind.
    explicit Operation(std::int32_t kind) : m_operation_kind(kind) {}

    std::string m_name = "unknown";
    std::int32_t m_operation_kind = gate_kind;
    std::vector<size_t> m_target_qubits;
    std::vector<size_t> m_control_qubits;
    std::vector<size_t> m_reserved_qubits;
};

}  // namespace Vantor3
