/*
 * Represents one Pauli letter, I, X, Y or Z, stored as type 0 to 3. Products come from two 4 by 4
 * tables indexed by left type times 4 plus right type: one table gives the resulting letter, the
 * other the phase factor. `multiply` folds that factor into a coefficient the caller passes in.
 */
#include "Core/Hamiltonian/BasePauli.h"

#include "Core/Hamiltonian/PauliErrors.h"

namespace Vantor3::HamiltonianPauli {

// Indexed by type, so `to_string` relies on the 0 to 3 range that the constructors enforce.
const std::array<std::string, 4> BasePauli::name = {"I", "X", "Y", "Z"};

// Row is the left letter and column the right letter; for example, X times Y reads index 1*4+2 =
// 6, which is Z.
const std::array<int, 16> BasePauli::m_mul_type_result_table = {
    I, X, Y, Z,  //
    X, I, Z, Y,  //
    Y, Z, I, X,  //
    Z, Y, X, I,
};

namespace {
constexpr std::complex<double> one{1.0, 0.0};
constexpr std::complex<double> pos_i{0.0, 1.0};
constexpr std::complex<double> neg_i{0.0, -1.0};
}  // namespace

// Same layout as the letter table. Index 6 holds i, so X·Y = iZ, and index 9 holds -i, so Y·X =
// -iZ.
const std::array<std::complex<double>, 16> BasePauli::m_mul_coef_result_table = {
    one, one,   one,   one,    //
    one, one,   pos_i, neg_i,  //
    one, neg_i, one,   pos_i,  //
    one, pos_i, neg_i, one,
};

// A type outside 0..3 would index past the product tables and the name array.
BasePauli::BasePauli(int type) {
    if (type < I || type > Z) throw Errors::bad_letter_type(type);
    m_type = static_cast<Type>(type);
}

// Accepts only the four uppercase single-letter strings; anything else, including lowercase
// letters, throws.
BasePauli::BasePauli(const std::string& text) {
    if (text == "I") {
        m_type = I;
    } else if (text == "X") {
        m_type = X;
    } else if (text == "Y") {
        m_type = Y;
    } else if (text == "Z") {
        m_type = Z;
    } else {
        throw Errors::bad_letter_text(text);
    }
}

std::string BasePauli::to_string() const { return name[m_type]; }

// Multiplies the caller's coefficient in place. For example, with c = 2, X times Y returns Z and
// leaves c = 2i.
BasePauli BasePauli::multiply(const BasePauli& right, std::complex<double>& c) const {
    const int k = m_type * 4 + right.m_type;
    c = m_mul_coef_result_table[k] * c;
    BasePauli product;
    product.m_type = static_cast<Type>(m_mul_type_result_table[k]);
    return product;
}

// Replaces this letter with the product and updates the coefficient in the same way.
void BasePauli::update_by_multiply(const BasePauli& right, std::complex<double>& c) {
    *this = multiply(right, c);
}

}  // namespace Vantor3::HamiltonianPauli
