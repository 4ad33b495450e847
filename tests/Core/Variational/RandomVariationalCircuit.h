/*
 * Generates random variational circuits over a [2, 3] parameter block and keeps, for each
 * parametrised gate, an Angle that the tests evaluate and differentiate without the library's
 * expressions. The Circuit constructor appends gates to vqc, records a Rotation for each
 * parametrised gate, counts every appended gate in gate_total, and draws a random Pauli operator
 * op. gates asks the library for the concrete gates at given element values. gate_expectation runs
 * those gates densely from |0...0> and returns <psi|op|psi>, and dense_expectation and
 * finite_difference_gradients are built on it. gate_total is raised once per appended gate, so
 * gate_index is meant to be the gate's position in the list that gates returns.
 */
#pragma once

// Random variational circuits for the gradient tests, with every parametrised gate's angle also kept in a
// form the test evaluates and differentiates by itself, apart from the library's expressions.

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Core/Hamiltonian/DensePauliOracle.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/Variational/VariationalQuantumCircuit.h"
#include "Support/DenseReference.h"

namespace RandomVariationalCircuit {

using namespace Vantor3;
using VQCParamSystem::ParamExpression;

// The six elements of a [2, 3] block, by flat position.
constexpr size_t element_total = 6;

// A gate angle made of up to three elements a, b, c and a constant k.
struct Angle {
    // Mixed is the form the default branches handle: (v[a] * v[b] + v[c]) * k.
    enum Form { Element, Scaled, Shifted, Sum, Product, Mixed } form;
    // Each form draws all three elements but ignores those it does not use, and a, b and c may
    // coincide.
    size_t a, b, c;
    double k;

    double value(const std::vector<double>& v) const {
        switch (form) {
            case Element:
                return v[a];
            case Scaled:
                return v[a] * k;
            case Shifted:
                return v[a] + k;
            case Sum:
                return v[a] + v[b];
            case Product:
                return v[a] * v[b];
            default:
                return (v[a] * v[b] + v[c]) * k;
        }
    }

    // Adds factor x (d angle / d v_j) into gradients[j].
    void add_derivative(const std::vector<double>& v, double factor, std::vector<double>& gradients) const {
        // Applies the partial derivatives for each form: for Product with v[a] = 2, v[b] = 3 and
        // factor 1, gradients[a] gains 3 and gradients[b] gains 2. When a == b, both additions
        // land in one slot and give 2 v[a], the derivative of v[a] squared.
        switch (form) {
            case Element:
            case Shifted:
                gradients[a] += factor;
                break;
            case Scaled:
                gradients[a] += factor * k;
                break;
            case Sum:
                gradients[a] += factor;
                gradients[b] += factor;
                break;
            case Product:
                gradients[a] += factor * v[b];
                gradients[b] += factor * v[a];
                break;
            // Mixed: d/dv_a = k v[b], d/dv_b = k v[a] and d/dv_c = k, each scaled by factor.
            default:
                gradients[a] += factor * k * v[b];
                gradients[b] += factor * k * v[a];
                gradients[c] += factor * k;
                break;
        }
    }
};

// A parametrised gate: where it stands in the generated circuit and how its angle is made.
struct Rotation {
    // Position in the list gates returns, which counts the fixed gates as well.
    size_t gate_index;
    Angle angle;
    // True when the gate has any control; the shift rule uses this to choose its two-term or
    // four-term form.
    bool controlled;
};

// Over 1 to 8 qubits: per layer and qubit one of RX, RY, RZ, CRX, CRY, CRZ, each possibly daggered and
// carrying controls beyond its own, then possibly a fixed gate (some daggered or controlled). One qubit
// leaves only the uncontrolled kinds and fixed gates.
struct Circuit {
    size_t qubits;
    VariationalQuantumCircuit vqc;
    PauliOperator op;
    std::vector<Rotation> rotations;
    size_t gate_total = 0;

    Circuit(std::mt19937_64& rng, size_t qubit_count, size_t layers) : qubits(qubit_count) {
        vqc.set_Param({2, 3});
        // With one qubit this draws only 0.
        std::uniform_int_distribution<size_t> qubit(0, qubits - 1);
        std::uniform_int_distribution<int> pick(0, 5);
        std::uniform_int_distribution<size_t> element(0, element_total - 1);
        std::uniform_real_distribution<double> constant(-1.5, 1.5);
        // Draws distinct qubits other than target by rejection, so it ends only if count is at
        // most qubits - 1. Callers keep that by capping control_count and by offering the
        // two-qubit fixed gates only when qubits > 1.
        const auto other_qubits = [&](size_t target, size_t count) {
            std::vector<size_t> chosen;
            while (chosen.size() < count) {
                const size_t q = qubit(rng);
                if (q != target && std::find(chosen.begin(), chosen.end(), q) == chosen.end())
                    chosen.push_back(q);
            }
            return chosen;
        };
        const GateType kinds[] = {GateType::RX,  GateType::RY,  GateType::RZ,
                                  GateType::CRX, GateType::CRY, GateType::CRZ};
        // Indices 0 to 2 are RX, RY and RZ; with one qubit no controlled kind is drawn, because it
        // would have no qubit to control from.
        const int kind_limit = qubits == 1 ? 2 : 5;
        for (size_t layer = 0; layer < layers; ++layer) {
            for (size_t t = 0; t < qubits; ++t) {
                const GateType kind = kinds[std::uniform_int_distribution<int>(0, kind_limit)(rng)];
                // Relies on the controlled kinds sorting at or after CRX in GateType.
                const bool controlled_kind = static_cast<int>(kind) >= static_cast<int>(GateType::CRX);
                const GateType rotation =
                    controlled_kind ? static_cast<GateType>(static_cast<int>(kind) - 32) : kind;
                // One control for a controlled kind, plus one more when pick gives 0 or 3 (a
                // chance of 1/3), capped at qubits - 1; on two qubits, a CRY that draws the extra
                // control still gets just one.
                const size_t control_count =
                    std::min((controlled_kind ? 1 : 0) + static_cast<size_t>(pick(rng) % 3 == 0), qubits - 1);
                QGate embedded(rotation, {t}, other_qubits(t, control_count), {0.0});
                // Daggered when pick gives 0 or 1, a chance of 1/3.
                embedded.set_dagger(pick(rng) < 2);
                // The form and the three elements are uniform over their ranges, and k is uniform
                // in [-1.5, 1.5].
                const Angle angle{static_cast<Angle::Form>(pick(rng)), element(rng), element(rng),
                                  element(rng), constant(rng)};
                // The library receives the same formula as a ParamExpression, so its angle should
                // equal Angle::value, which the shift test checks.
                vqc << VariationalQuantumGate(embedded, {expression(angle)}, kind);
                rotations.push_back({gate_total++, angle, control_count > 0});

                // Values 0 to 4 pick a fixed gate and 5 picks none; one qubit allows only H and T
                // dagger.
                const int fixed = std::uniform_int_distribution<int>(0, qubits == 1 ? 1 : 5)(rng);
                if (fixed == 0) {
                    vqc << H(t);
                } else if (fixed == 1) {
                    vqc << T(t).dagger();
                } else if (fixed == 2) {
                    vqc << CNOT(t, other_qubits(t, 1)[0]);
                } else if (fixed == 3) {
                    vqc << CZ(other_qubits(t, 1)[0], t);
                } else if (fixed == 4) {
                    vqc << S(t).control(other_qubits(t, 1));
                }
                if (fixed < 5) ++gate_total;
            }
        }
        op = DensePauliOracle::build(DensePauliOracle::random_terms(rng, qubits, 6), qubits);
    }

    // Maps a flat position to the row-major index in the [2, 3] block: 4 becomes {1, 1}.
    ParamExpression placeholder(size_t pos) const { return vqc.Param({pos / 3, pos % 3}); }

    ParamExpression expression(const Angle& angle) const {
        switch (angle.form) {
            case Angle::Element:
                return placeholder(angle.a);
            case Angle::Scaled:
                return placeholder(angle.a) * angle.k;
            case Angle::Shifted:
                return placeholder(angle.a) + angle.k;
            case Angle::Sum:
                return placeholder(angle.a) + placeholder(angle.b);
            case Angle::Product:
                return placeholder(angle.a) * placeholder(angle.b);
            default:
                return (placeholder(angle.a) * placeholder(angle.b) + placeholder(angle.c)) * angle.k;
        }
    }

    // The gates of the circuit generated for these values.
    std::vector<QGate> gates(std::vector<double> values) {
        // Only the first generated circuit is used.
        VQCircuitResultOld generated = vqc.apply_params(values.data(), {2, 3});
        return generated.circuits()[0].gate_operations(false);
    }

    double gate_expectation(const std::vector<QGate>& gates) const {
        // psi starts as |0...0>, with 2^qubits amplitudes.
        test_support::Vec psi = test_support::Vec::Zero(Eigen::Index{1} << qubits);
        psi(0) = 1;
        psi = test_support::apply(gates, test_support::all_qubits(qubits), psi);
        return (psi.adjoint() * DensePauliOracle::dense(op, qubits) * psi)(0, 0).real();
    }

    double dense_expectation(const std::vector<double>& values) { return gate_expectation(gates(values)); }

    std::vector<double> finite_difference_gradients(const std::vector<double>& values) {
        // Central differences, whose error shrinks as h squared.
        const double h = 1e-5;
        std::vector<double> gradients;
        for (size_t i = 0; i < values.size(); ++i) {
            std::vector<double> plus = values;
            std::vector<double> minus = values;
            plus[i] += h;
            minus[i] -= h;
            gradients.push_back((dense_expectation(plus) - dense_expectation(minus)) / (2 * h));
        }
        return gradients;
    }
};

inline std::vector<double> random_values(std::mt19937_64& rng, size_t count) {
    // Element values are uniform in [-pi, pi].
    std::uniform_real_distribution<double> angle(-M_PI, M_PI);
    std::vector<double> values;
    for (size_t i = 0; i < count; ++i) values.push_back(angle(rng));
    return values;
}

}  // namespace RandomVariationalCircuit
