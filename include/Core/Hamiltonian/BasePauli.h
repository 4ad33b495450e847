#pragma once

#include <array>
#include <complex>
#include <string>

namespace Vantor3::HamiltonianPauli {

// One Pauli letter. The numeric type doubles as the letter's two-bit code in a packed key.
class BasePauli {
  public:
    enum Type : int { I = 0, X = 1, Y = 2, Z = 3 };

    static const std::array<std::string, 4> name;
    // Indexed by left * 4 + right: the product letter (always left XOR right) and its phase.
    static const std::array<int, 16> m_mul_type_result_table;
    static const std::array<std::complex<double>, 16> m_mul_coef_result_table;

    BasePauli() = default;
    // type must be 0 to 3.
    explicit BasePauli(int type);
    // Accepts exactly "I", "X", "Y" or "Z".
    explicit BasePauli(const std::string& text);

    bool is_I() const { return m_type == I; }
    bool is_X() const { return m_type == X; }
    bool is_Y() const { return m_type == Y; }
    bool is_Z() const { return m_type == Z; }
    Type type() const { return m_type; }
    std::string to_string() const;

    // Returns this * right and multiplies c by the phase of that product; this letter is unchanged.
    BasePauli multiply(const BasePauli& right, std::complex<double>& c) const;
    // The same, with the product letter replacing this one.
    void update_by_multiply(const BasePauli& right, std::complex<double>& c);

  private:
    Type m_type = I;
};

}  // namespace Vantor3::HamiltonianPauli
