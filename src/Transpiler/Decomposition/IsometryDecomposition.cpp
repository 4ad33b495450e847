/*
 * Decomposes an isometry, a 2^m x 2^n matrix with orthonormal columns, into a circuit on the
 * caller's m qubits. The public entry validates the shape, qubits and orthonormality, then picks
 * one of two schemes. KNILL completes the matrix to a square unitary with a QR factor and hands it
 * to the Shannon decomposition. CCD reduces a working copy v one column at a time, on local qubits
 * 0..m-1. Each step's gates are built from the current v and then multiplied into it, so steps
 * must run in order. A diagonal gate then clears the phases that remain. The dagger of this
 * reduction, renamed onto the caller's qubits, is returned.
 */
#include "Transpiler/Decomposition/IsometryDecomposition.h"

#include <Eigen/QR>
#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <numeric>

#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Core/QuantumInformation/GateListUnitary.h"
#include "Core/Utilities/ErrorReport.h"
#include "Transpiler/Decomposition/QSDecomposition.h"
#include "Transpiler/Decomposition/UniformlyControlledGates.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

using Complex = std::complex<double>;

// Zero and negative sizes are rejected; for positive values, 8 & 7 == 0 passes and 6 & 5 == 4
// fails.
bool is_power_of_two(Eigen::Index value) { return value > 0 && (value & (value - 1)) == 0; }

unsigned long log2_of(Eigen::Index power_of_two) {
    // The number of trailing zeros of a power of two is its exponent: 8 gives 3.
    return static_cast<unsigned long>(std::countr_zero(static_cast<unsigned long>(power_of_two)));
}

void check_isometry(const Eigen::MatrixXcd& iso, const std::vector<size_t>& qubits) {
    if (!is_power_of_two(iso.rows()) || !is_power_of_two(iso.cols())) {
        throw TranspilerErrors::matrix_dim_not_power_of_two();
    }
    if (iso.cols() > iso.rows()) {
        throw TranspilerErrors::isometry_too_many_columns(iso.cols(), iso.rows());
    }
    if (log2_of(iso.rows()) > IsometryDecomposition::max_qubits) {
        throw TranspilerErrors::isometry_too_many_qubits(IsometryDecomposition::max_qubits);
    }
    if (qubits.size() != log2_of(iso.rows())) {
        throw TranspilerErrors::matrix_dim_not_matching_qubits();
    }
    // Sorting a copy puts any repeated qubit next to its duplicate, where adjacent_find sees it.
    std::vector<size_t> sorted = qubits;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        throw TranspilerErrors::repeated_decomposition_qubits();
    }
    // For a non-square matrix Eigen's isUnitary tests that the columns are orthonormal.
    if (!iso.isUnitary(unitarity_tolerance)) {
        throw TranspilerErrors::isometry_columns_not_orthonormal();
    }
}

// The same gates with local qubit b renamed to qubits[b].
QCircuit renamed(const QCircuit& circuit, const std::vector<size_t>& qubits) {
    // Takes the list by value and replaces each local index b with qubits[b]; every local index
    // must be below qubits.size().
    const auto rename = [&](std::vector<size_t> list) {
        for (size_t& q : list) {
            q = qubits[q];
        }
        return list;
    };
    QCircuit result;
    for (const QGate& gate : circuit.gate_operations(false)) {
        QGate moved(gate.gate_type(), rename(gate.target_qubits()), rename(gate.control_qubits()),
                    gate.parameters());
        // The dagger flag of the source gate is copied onto the renamed gate.
        moved.set_dagger(gate.is_dagger());
        result << std::move(moved);
    }
    return result;
}

}  // namespace

QCircuit isometry_decomposition(const Eigen::MatrixXcd& iso, const std::vector<size_t>& qubits,
                                IsoScheme scheme) {
    return IsometryDecomposition().decompose(iso, qubits, scheme);
}

QCircuit IsometryDecomposition::decompose(const Eigen::MatrixXcd& iso, const std::vector<size_t>& qubits,
                                          IsoScheme scheme) const {
    if (scheme != IsoScheme::CCD && scheme != IsoScheme::KNILL) {
        report_error(source_base_name(__FILE__), __LINE__, "decompose", "type error!");
        throw TranspilerErrors::isometry_type_error();
    }
    check_isometry(iso, qubits);
    if (scheme == IsoScheme::KNILL) {
        return _knill(iso, qubits, static_cast<unsigned long>(iso.rows()),
                      static_cast<unsigned long>(iso.cols()));
    }
    return _ccd(iso, qubits, log2_of(iso.rows()), log2_of(iso.cols()));
}

QCircuit IsometryDecomposition::_knill(const Eigen::MatrixXcd& iso, const std::vector<size_t>& qubits,
                                       unsigned long rows, unsigned long columns) const {
    const Eigen::MatrixXcd u = _extend_to_unitary(iso, rows, columns);
    QSDecomposition qsd;
    return qsd.synthesize_qcircuit(u, qubits, DecompositionMode::QSD, true);
}

Eigen::MatrixXcd IsometryDecomposition::_extend_to_unitary(const Eigen::MatrixXcd& iso, unsigned long rows,
                                                           unsigned long columns) const {
    if (rows == columns) {
        return iso;
    }
    // The trailing columns of a full QR factor span the orthogonal complement of the isometry's columns.
    const Eigen::HouseholderQR<Eigen::MatrixXcd> qr(iso);
    const auto r = static_cast<Eigen::Index>(rows);
    const auto c = static_cast<Eigen::Index>(columns);
    // Multiplying by the identity turns the Householder sequence into the full r x r Q. Its first
    // c columns span the same space as iso's columns, so the last r - c columns are orthonormal
    // and orthogonal to them.
    const Eigen::MatrixXcd q = qr.householderQ() * Eigen::MatrixXcd::Identity(r, r);
    Eigen::MatrixXcd u(r, r);
    u.leftCols(c) = iso;
    u.rightCols(r - c) = q.rightCols(r - c);
    return u;
}

QCircuit IsometryDecomposition::_ccd(const Eigen::MatrixXcd& iso, const std::vector<size_t>& qubits,
                                     unsigned long m, unsigned long n) const {
    // Requires 2^m rows, 2^n columns, n <= m <= max_qubits and one qubit per row bit; any other
    // shape throws.
    const bool shape_matches = m <= max_qubits && n <= m && qubits.size() == m &&
                               iso.rows() == (Eigen::Index{1} << m) && iso.cols() == (Eigen::Index{1} << n);
    if (!shape_matches) {
        throw TranspilerErrors::matrix_dim_not_matching_qubits();
    }
    // The reduction runs on the qubits 0 .. m-1, where a step's unitary has the rows of the working copy;
    // the caller's qubits replace them at the end.
    std::vector<size_t> local(m);
    std::iota(local.begin(), local.end(), 0);
    // reversed[p] = m-1-p, the local qubit that holds bit m-1-p of a row index.
    const std::vector<size_t> reversed(local.rbegin(), local.rend());
    Eigen::MatrixXcd v = iso;
    QCircuit reducing;
    // Columns are reduced in order 0 .. 2^n-1, and each call rewrites v in place.
    for (unsigned long k = 0; k < (1UL << n); ++k) {
        reducing << _decompose_column(reversed, m, k, v);
    }
    if (n != 0) {
        std::vector<Complex> phases;
        for (Eigen::Index j = 0; j < (Eigen::Index{1} << n); ++j) {
            // Multiplying basis state j by e^{-i arg v(j,j)} cancels the phase left on each
            // diagonal entry.
            phases.push_back(std::polar(1.0, -std::arg(v(j, j))));
        }
        reducing << diagonal_decomposition(local, std::move(phases));
    }
    // The reduction maps the isometry onto the first columns of the identity, so its dagger maps
    // those columns back onto the isometry.
    return renamed(reducing.dagger(), qubits);
}

QCircuit IsometryDecomposition::_decompose_column(const std::vector<size_t>& reversed, unsigned long m,
                                                  unsigned long k, Eigen::MatrixXcd& v) const {
    QCircuit circuit;
    if (m == 0) {
        return circuit;
    }
    // Character p is bit m-1-p of k and belongs to reversed[p].
    std::string bits(m, '0');
    for (unsigned long p = 0; p < m; ++p) {
        // Example: m = 3, k = 5 gives "101", one character per reversed[p].
        bits[p] = ((k >> (m - 1 - p)) & 1UL) != 0 ? '1' : '0';
    }
    for (unsigned long s = 0; s < m; ++s) {
        const unsigned long t = m - 1 - s;
        // A multi-controlled step is needed only when bit s of k is 0 and some lower bit of k is
        // set. For example, k = 1, s = 1 qualifies (1 % 4 = 1), while k = 2, s = 0 does not (2 % 2
        // = 0).
        if (((k >> s) & 1UL) == 0 && k % (1UL << (s + 1)) != 0) {
            std::vector<size_t> positions;
            for (size_t p = 0; p < m; ++p) {
                // Every position except the target t is a candidate control; _mc_gate keeps only
                // those whose character in bits is '1'.
                if (p != t) {
                    positions.push_back(p);
                }
            }
            const QCircuit step = _mc_gate(_mc_unitary(v, k, s), reversed, positions, t, bits);
            // v must be updated before the next step reads its entries, since each step's
            // unitaries come from the current v.
            _update_isometry(step, reversed, v);
            circuit << step;
        }
        // Entry i of the list acts where the row bits above s spell i, bit s+1 the least significant:
        // the select qubits s+1 .. m-1 in that order, which are reversed[t-1] down to reversed[0].
        std::vector<size_t> select;
        // Runs p from t-1 down to 0, so no select qubit is added when t = 0.
        for (unsigned long p = t; p-- > 0;) {
            select.push_back(reversed[p]);
        }
        const QCircuit step = uc_decomposition(select, reversed[t], _uc_unitaries(v, m, k, s), true);
        _update_isometry(step, reversed, v);
        circuit << step;
    }
    return circuit;
}

std::vector<Eigen::MatrixXcd> IsometryDecomposition::_uc_unitaries(const Eigen::MatrixXcd& v, unsigned long m,
                                                                   unsigned long k, unsigned long s) const {
    // count has one entry per setting of the bits above s. The first reduced = ceil(k / 2^(s+1))
    // entries stay the identity. Example: m = 3, k = 5, s = 0 gives count 4, reduced 3, low 0 and
    // bit 1, so entries 0..2 are the identity and entry 3 reads rows 6 and 7.
    const unsigned long count = 1UL << (m - 1 - s);
    const unsigned long block = 1UL << (s + 1);
    const unsigned long reduced = k / block + (k % block != 0 ? 1 : 0);
    const unsigned long low = k % (1UL << s);
    const auto column = static_cast<Eigen::Index>(k);
    // bit picks which output row of _unitary keeps the pair's norm.
    const int bit = static_cast<int>((k >> s) & 1UL);
    std::vector<Eigen::MatrixXcd> unitaries;
    unitaries.reserve(count);
    for (unsigned long i = 0; i < count; ++i) {
        if (i < reduced) {
            unitaries.emplace_back(Eigen::MatrixXcd::Identity(2, 2));
            continue;
        }
        Eigen::MatrixXcd pair(2, 1);
        // The two rows differ only in bit s; the bits above s spell i and the bits below s equal
        // those of k.
        pair(0, 0) = v(static_cast<Eigen::Index>(2 * i * (1UL << s) + low), column);
        pair(1, 0) = v(static_cast<Eigen::Index>((2 * i + 1) * (1UL << s) + low), column);
        unitaries.push_back(_unitary(pair, bit));
    }
    return unitaries;
}

Eigen::MatrixXcd IsometryDecomposition::_mc_unitary(const Eigen::MatrixXcd& v, unsigned long k,
                                                    unsigned long s) const {
    // a holds the bits of k above s and b holds the rest. Example: k = 1, s = 1 gives a = 0, b =
    // 1, so rows 1 and 3 are read.
    const unsigned long a = k / (1UL << (s + 1));
    const unsigned long b = k % (1UL << (s + 1));
    const auto column = static_cast<Eigen::Index>(k);
    Eigen::MatrixXcd pair(2, 1);
    pair(0, 0) = v(static_cast<Eigen::Index>(2 * a * (1UL << s) + b), column);
    pair(1, 0) = v(static_cast<Eigen::Index>((2 * a + 1) * (1UL << s) + b), column);
    return _unitary(pair, 0);
}

QCircuit IsometryDecomposition::_mc_gate(const Eigen::MatrixXcd& g, const std::vector<size_t>& list,
                                         const std::vector<size_t>& positions, const unsigned long& t,
                                         const std::string& bits) const {
    std::vector<size_t> controls;
    for (const size_t p : positions) {
        if (bits[p] == '1') {
            controls.push_back(list[p]);
        }
    }
    std::reverse(controls.begin(), controls.end());
    // g where every control is 1 and the identity elsewhere, as a uniformly controlled gate over all of
    // them.
    std::vector<Eigen::MatrixXcd> gates(size_t{1} << controls.size(), Eigen::MatrixXcd::Identity(2, 2));
    gates.back() = g;
    return uc_decomposition(controls, list[t], gates, true);
}

Eigen::MatrixXcd IsometryDecomposition::_unitary(const Eigen::MatrixXcd& c, int b) const {
    const double rho = c.norm();
    // A pair with norm below 1e-6 is left as it is, using the identity.
    if (rho < 1e-6) {
        return Eigen::MatrixXcd::Identity(2, 2);
    }
    Eigen::MatrixXcd u(2, 2);
    const Eigen::Index kept = b;
    const Eigen::Index other = 1 - b;
    // Row b is conj(c)/rho and the other row is (-c1, c0)/rho, so u*c puts rho in entry b and 0 in
    // the other. Example: c = (0,1), b = 0 gives u = [[0,1],[-1,0]] and u*c = (1,0).
    u(kept, 0) = std::conj(c(0, 0)) / rho;
    u(kept, 1) = std::conj(c(1, 0)) / rho;
    u(other, 0) = -c(1, 0) / rho;
    u(other, 1) = c(0, 0) / rho;
    return u;
}

void IsometryDecomposition::_update_isometry(const QCircuit& circuit, const std::vector<size_t>& list,
                                             Eigen::MatrixXcd& v) const {
    // The sorted list is 0..m-1, so the circuit's unitary is built on the same row order as v
    // before it multiplies v from the left.
    std::vector<size_t> ascending = list;
    std::sort(ascending.begin(), ascending.end());
    v = QuantumInformation::gate_list_unitary(circuit.gate_operations(false), ascending) * v;
}

}  // namespace Vantor3
