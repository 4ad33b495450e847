#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>

#include "CircuitModel.h"
#include "Support/ProgramBuilders.h"
#include "Support/Assertions.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"

using namespace Vantor3;
using circuit_model::Modelled;
using circuit_model::Space;
using circuit_model::texts;
using circuit_model::two_qubit_gates;
using test_support::Qubits;
using test_support::Mat;
using test_support::matrices_near;

namespace {

// The circuit's own unitary is over the qubits 0 .. its highest qubit; the model's over 0 .. total - 1,
// the identity on the qubits above: compare the leading block.
testing::AssertionResult same_unitary(const QCircuit& circuit, const Mat& expected) {
    const Mat u = circuit.matrix();
    if (u.rows() > expected.rows()) {
        return testing::AssertionFailure() << "circuit unitary of side " << u.rows();
    }
    return matrices_near(u, expected.topLeftCorner(u.rows(), u.cols()), 1e-10);
}

// The operator that moves qubit q to qubit to[q], over `n` qubits.
Mat permutation(const std::vector<size_t>& to, size_t n) {
    const Eigen::Index side = Eigen::Index{1} << n;
    Mat p = Mat::Zero(side, side);
    for (Eigen::Index index = 0; index < side; ++index) {
        Eigen::Index moved = 0;
        for (size_t q = 0; q < n; ++q) {
            moved |= ((index >> q) & 1) << to[q];
        }
        p(moved, index) = 1.0;
    }
    return p;
}

// As-soon-as-possible levels: a gate goes one level past the latest gate before it on any of its qubits.
std::vector<Qubits> asap_layers(const std::vector<QGate>& gates) {
    std::map<size_t, size_t> level_of_qubit;
    std::vector<Qubits> layers;
    for (size_t i = 0; i < gates.size(); ++i) {
        size_t level = 0;
        for (size_t q : gates[i].qubits()) {
            level = std::max(level, level_of_qubit[q]);
        }
        for (size_t q : gates[i].qubits()) {
            level_of_qubit[q] = level + 1;
        }
        if (layers.size() <= level) {
            layers.resize(level + 1);
        }
        layers[level].push_back(i);
    }
    return layers;
}

}  // namespace

TEST(QCircuitMeaning, RandomCircuitsMeanWhatTheirEditsSay) {
    std::mt19937_64 rng(515);
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        Space space;
        const Modelled m = circuit_model::random_modelled(rng, space, 2);
        const std::vector<QGate> flat = m.circuit.gate_operations(false);
        ASSERT_EQ(texts(flat), texts(m.flat));
        EXPECT_TRUE(matrices_near(test_support::unitary(flat, space.all()), m.unitary, 1e-10));
        EXPECT_TRUE(same_unitary(m.circuit, m.unitary));

        const QCircuit daggered = m.circuit.dagger();
        EXPECT_TRUE(matrices_near(test_support::unitary(daggered.gate_operations(false), space.all()),
                                  m.unitary.adjoint(), 1e-10));
        EXPECT_TRUE(same_unitary(daggered, m.unitary.adjoint()));

        // One control more, on a qubit above every qubit the circuit may use.
        const size_t extra = space.total;
        Qubits wider = space.all();
        wider.push_back(extra);
        const Mat controlled = test_support::controlled(test_support::kron(test_support::id2(), m.unitary),
                                                    {static_cast<int>(extra)}, static_cast<int>(extra + 1));
        const QCircuit with_control = m.circuit.control(extra);
        EXPECT_TRUE(matrices_near(test_support::unitary(with_control.gate_operations(false), wider),
                                  controlled, 1e-10));
        EXPECT_TRUE(same_unitary(with_control, controlled));
    }
}

TEST(QCircuitMeaning, RemappingPermutesTheUnitaryAsTheMapSays) {
    std::mt19937_64 rng(516);
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE(trial);
        Space space;
        const Modelled m = circuit_model::random_modelled(rng, space, 2);
        std::vector<size_t> to(space.total);
        std::iota(to.begin(), to.end(), size_t{0});
        std::shuffle(to.begin(), to.end(), rng);
        std::map<size_t, size_t> map;
        for (size_t q = 0; q < space.total; ++q) {
            map[q] = to[q];
        }
        QCircuit by_map = m.circuit;
        by_map.remap(map);
        const Mat p = permutation(to, space.total);
        const Mat expected = p * m.unitary * p.adjoint();
        EXPECT_TRUE(matrices_near(test_support::unitary(by_map.gate_operations(false), space.all()),
                                  expected, 1e-10));
        EXPECT_TRUE(same_unitary(by_map, expected));

        // The vector form sends the k-th smallest qubit in use to entry k; the unused qubits, which
        // the circuit leaves alone, go wherever is left.
        Qubits used = m.circuit.qubits();
        std::sort(used.begin(), used.end());
        std::vector<size_t> targets(space.total);
        std::iota(targets.begin(), targets.end(), size_t{0});
        std::shuffle(targets.begin(), targets.end(), rng);
        std::vector<int> entries;
        std::vector<size_t> vector_to(space.total, space.total);
        std::vector<bool> taken(space.total, false);
        for (size_t k = 0; k < used.size(); ++k) {
            entries.push_back(static_cast<int>(targets[k]));
            vector_to[used[k]] = targets[k];
            taken[targets[k]] = true;
        }
        size_t free_target = 0;
        for (size_t q = 0; q < space.total; ++q) {
            if (vector_to[q] == space.total) {
                while (taken[free_target]) {
                    ++free_target;
                }
                vector_to[q] = free_target;
                taken[free_target] = true;
            }
        }
        QCircuit by_vector = m.circuit;
        by_vector.remap(entries);
        const Mat q = permutation(vector_to, space.total);
        EXPECT_TRUE(matrices_near(test_support::unitary(by_vector.gate_operations(false), space.all()),
                                  q * m.unitary * q.adjoint(), 1e-10));
    }
}

TEST(QCircuitMeaning, LayeringIsAsSoonAsPossible) {
    std::mt19937_64 rng(517);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        // Gates of one or two qubits only (the gate layers refuse others): no control marks.
        Space narrow{.data = 5, .total = 5, .next_control = 5, .wide = false};
        const Modelled m = circuit_model::random_modelled(rng, narrow, 2);
        const std::vector<QGate> flat = m.circuit.gate_operations(false);
        const std::vector<Qubits> expected = asap_layers(flat);
        EXPECT_EQ(m.circuit.layers_of_gate(), expected);
        EXPECT_EQ(m.circuit.depth(false), expected.size());
        EXPECT_EQ(m.circuit.depth(true), asap_layers(two_qubit_gates(flat)).size());

        const auto nodes = m.circuit.layers_of_operation({{"all", 1}});
        ASSERT_EQ(nodes.size(), expected.size());
        for (size_t layer = 0; layer < expected.size(); ++layer) {
            std::vector<QGate> expected_gates;
            std::vector<QGate> gates;
            for (size_t i : expected[layer]) {
                expected_gates.push_back(flat[i]);
            }
            for (const auto& node : nodes[layer]) {
                gates.push_back(std::get<QGate>(node));
            }
            EXPECT_EQ(texts(gates), texts(expected_gates)) << "layer " << layer;
        }
    }
    // Depth counts controls and every gate size.
    for (int trial = 0; trial < 100; ++trial) {
        Space space;
        const Modelled m = circuit_model::random_modelled(rng, space, 2);
        const std::vector<QGate> flat = m.circuit.gate_operations(false);
        EXPECT_EQ(m.circuit.depth(false), asap_layers(flat).size()) << trial;
        EXPECT_EQ(m.circuit.depth(true), asap_layers(two_qubit_gates(flat)).size()) << trial;
    }
}

// The qubit cache is refreshed lazily; after any sequence of edits the qubits reported must be those the
// edits put there: the constructor's qubits until a remap or clear, every qubit of every gate and nested
// circuit, and every control.
TEST(QCircuitMeaning, CachedQubitsEqualAFreshScanAfterRandomEdits) {
    std::mt19937_64 rng(518);
    const size_t pool = 10;  // gates on 0 .. 5, controls from 6 .. 9
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        const size_t initial = rng() % 3;
        QCircuit circuit(initial);
        std::set<size_t> constructed;
        for (size_t q = 0; q < initial; ++q) {
            constructed.insert(q);
        }
        std::set<size_t> used;
        for (int step = 0; step < 25; ++step) {
            const auto edit = rng() % 9;
            if (edit < 3) {
                const QGate gate = test_support::random_gate(rng, 6, {.wide = true});
                circuit << gate;
                for (size_t q : gate.qubits()) {
                    used.insert(q);
                }
            } else if (edit == 3) {
                Space space{.data = 3, .total = 4, .next_control = 3, .wide = true};
                const Modelled nested = circuit_model::random_modelled(rng, space, 1);
                circuit << nested.circuit;
                for (const QGate& gate : nested.flat) {
                    for (size_t q : gate.qubits()) {
                        used.insert(q);
                    }
                }
                if (space.next_control == 4) {
                    used.insert(3);  // a control mark of the nested circuit, which may cover no gate
                }
            } else if (edit == 4) {
                circuit.dagger_in_place();
            } else if (edit == 5) {
                size_t q = 6 + rng() % 4;
                if (used.count(q) == 0 && constructed.count(q) == 0) {
                    circuit.control_in_place({q});
                    used.insert(q);
                } else {
                    const Qubits before = circuit.qubits();
                    EXPECT_THROW(circuit.control_in_place({q}), std::runtime_error);
                    EXPECT_EQ(circuit.qubits(), before);
                }
            } else if (edit == 6) {
                std::vector<size_t> to(pool);
                std::iota(to.begin(), to.end(), size_t{0});
                std::shuffle(to.begin(), to.end(), rng);
                std::map<size_t, size_t> map;
                for (size_t q = 0; q < pool; ++q) {
                    map[q] = to[q];
                }
                circuit.remap(map);
                std::set<size_t> moved;
                for (size_t q : used) {
                    moved.insert(to[q]);
                }
                used = moved;
                constructed.clear();
            } else if (edit == 7) {
                circuit = QCircuit(circuit);
            } else if (rng() % 4 == 0) {
                circuit.clear();
                used.clear();
                constructed.clear();
            }
            if (rng() % 2 == 0) {
                continue;  // let edits pile up between queries
            }
            const Qubits reported = circuit.qubits();
            std::set<size_t> expected = used;
            expected.insert(constructed.begin(), constructed.end());
            ASSERT_EQ(std::set<size_t>(reported.begin(), reported.end()), expected) << "step " << step;
            // A gate appended on a control qubit of earlier operations puts that qubit in the register
            // as well as in the controls; the register itself lists each qubit once.
            const Qubits register_qubits = circuit.target_qubits();
            EXPECT_EQ(std::set<size_t>(register_qubits.begin(), register_qubits.end()).size(),
                      register_qubits.size())
                << "step " << step;
            const size_t size = register_qubits.empty()
                                    ? 0
                                    : *std::max_element(register_qubits.begin(), register_qubits.end()) + 1;
            EXPECT_EQ(circuit.quantum_register().size, size) << "step " << step;
        }
    }
}

// Renumbering moves what a gate does along with its qubits, also for an oracle on three qubits, whose
// matrix is written over its qubits in ascending order.
TEST(QCircuitMeaning, RemappedThreeQubitOracleStillActsOnTheSameRenamedQubits) {
    Mat x_on_first = Mat::Zero(8, 8);
    for (Eigen::Index index = 0; index < 8; ++index) {
        x_on_first(index ^ 1, index) = 1.0;  // X on the oracle's lowest qubit
    }
    QCircuit circuit;
    circuit << QOracle({0, 1, 2}, x_on_first);
    const Mat x0 = test_support::on(3, {{0, test_support::pauli_x()}});
    const Mat x2 = test_support::on(3, {{2, test_support::pauli_x()}});
    ASSERT_TRUE(matrices_near(circuit.matrix(), x0, 1e-12));
    QCircuit swapped = circuit;
    swapped.remap(std::map<size_t, size_t>{{0, 2}, {2, 0}});
    EXPECT_TRUE(matrices_near(swapped.matrix(), x2, 1e-12));
    QCircuit rotated = circuit;
    rotated.remap(std::vector<int>{1, 2, 0});
    EXPECT_TRUE(matrices_near(rotated.matrix(), test_support::on(3, {{1, test_support::pauli_x()}}), 1e-12));
}

// A control added to an empty circuit covers no operation but stays the circuit's control, through a
// dagger as well.
TEST(QCircuitMeaning, ControlOfAnEmptyCircuitSurvivesADagger) {
    QCircuit circuit;
    circuit.control_in_place({4});
    circuit << QGate(GateType::X, {0}, {});
    circuit.control_in_place({1});
    circuit << QGate(GateType::H, {2}, {});
    const Qubits before = circuit.qubits();
    const Mat u = circuit.matrix();
    circuit.dagger_in_place();
    const Qubits after = circuit.qubits();
    EXPECT_EQ(std::set<size_t>(after.begin(), after.end()), std::set<size_t>(before.begin(), before.end()));
    EXPECT_EQ(circuit.control_qubits().front(), 4u);
    EXPECT_TRUE(matrices_near(circuit.matrix(), u.adjoint(), 1e-12));
    EXPECT_THROW(circuit.control_in_place({4}), std::runtime_error);
    EXPECT_EQ(test_support::describe(circuit.gate_operations(false)),
              (std::vector<std::string>{"H(2)+", "X(0|1)+"}));
}
