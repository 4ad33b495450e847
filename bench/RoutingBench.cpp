// Routing onto two chips, a 127-qubit heavy-hexagon lattice and an 11 x 11 grid: the transpiler's main
// entry `transpile(prog, edges, {}, 2, {"CNOT", "U3"})` on QFT-n and on random two-local circuits (layers
// of RY and RZ on every qubit, then CNOTs on a random pairing of all qubits), n = 16 to 100. Counters: the
// SWAP gates the routing pass inserted, and the two-qubit gates, all gates and the depth of the result.
//
// bench/peers/routing.py runs the same circuits on the same chips through the peer's transpiler. It reads
// the chips and circuits from this program and checks the routed results, which this program prints too:
//   RoutingBench --chip heavy-hex|grid                 the chip's coupling edges, as JSON
//   RoutingBench --circuit qft|two-local N             the circuit's gates, as JSON: each gate's qubits
//                                                      (controls first) and its matrix over them in
//                                                      ascending order, the lowest qubit on bit 0
//   RoutingBench --route heavy-hex|grid qft|two-local N
//                                                      the result's gates with their matrices, where each
//                                                      logical qubit starts and ends, and the counters
// Without these options it is an ordinary Google Benchmark program.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <numbers>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "SplitMix64.h"
#include "Transpiler/Transpiler.h"

namespace {

using namespace Vantor3;
using Edges = std::vector<std::vector<int>>;

const std::vector<std::string> basis = {"CNOT", "U3"};
constexpr size_t two_local_layers = 10;

// Seven rows of 14 or 15 qubits joined by bridge qubits every fourth column, the columns alternating
// between rows: 127 qubits, 144 edges, degree at most 3.
Edges heavy_hexagon_127() {
    constexpr int rows = 7;
    std::vector<std::map<int, int>> row_qubit(rows);
    std::vector<std::vector<std::pair<int, int>>> bridges(rows - 1);  // (column, qubit)
    int next = 0;
    for (int row = 0; row < rows; ++row) {
        const int first = row == rows - 1 ? 1 : 0;
        const int last = row == 0 ? 13 : 14;
        for (int column = first; column <= last; ++column) {
            row_qubit[row][column] = next++;
        }
        if (row < rows - 1) {
            for (int column = row % 2 == 0 ? 0 : 2; column <= 14; column += 4) {
                bridges[row].emplace_back(column, next++);
            }
        }
    }
    Edges edges;
    for (int row = 0; row < rows; ++row) {
        for (auto it = row_qubit[row].begin(); std::next(it) != row_qubit[row].end(); ++it) {
            edges.push_back({it->second, std::next(it)->second});
        }
        if (row < rows - 1) {
            for (const auto& [column, bridge] : bridges[row]) {
                edges.push_back({row_qubit[row].at(column), bridge});
                edges.push_back({bridge, row_qubit[row + 1].at(column)});
            }
        }
    }
    return edges;
}

Edges grid(int side) {
    Edges edges;
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            const int qubit = row * side + column;
            if (column + 1 < side) {
                edges.push_back({qubit, qubit + 1});
            }
            if (row + 1 < side) {
                edges.push_back({qubit, qubit + side});
            }
        }
    }
    return edges;
}

Edges chip(std::string_view name) {
    if (name == "heavy-hex") {
        return heavy_hexagon_127();
    }
    if (name == "grid") {
        return grid(11);
    }
    throw std::invalid_argument(fmt::format("unknown chip '{}': heavy-hex or grid", name));
}

// The QFT without its closing qubit reversal (a relabelling, not work for the router) and without the
// controlled phases between qubits more than 20 apart: angles below pi/2^20, which the peer's level 2
// removes as identities before it routes, while ours keeps every gate that is not the identity. Cut
// here, both sides route the same gates.
constexpr size_t qft_reach = 20;

std::vector<QGate> qft(size_t n) {
    std::vector<QGate> gates;
    for (size_t i = 0; i < n; ++i) {
        gates.push_back(H(i));
        for (size_t j = i + 1; j < std::min(n, i + qft_reach + 1); ++j) {
            gates.push_back(CP(j, i, std::numbers::pi / std::pow(2.0, static_cast<double>(j - i))));
        }
    }
    return gates;
}

std::vector<QGate> two_local(size_t n) {
    SplitMix64 rng(n * 7919 + two_local_layers);
    std::vector<QGate> gates;
    std::vector<size_t> order(n);
    for (size_t layer = 0; layer < two_local_layers; ++layer) {
        for (size_t q = 0; q < n; ++q) {
            gates.push_back(RY(q, rng.angle()));
            gates.push_back(RZ(q, rng.angle()));
        }
        for (size_t q = 0; q < n; ++q) {
            order[q] = q;
        }
        for (size_t q = n - 1; q > 0; --q) {
            std::swap(order[q], order[rng.next() % (q + 1)]);
        }
        for (size_t k = 0; k + 1 < n; k += 2) {
            gates.push_back(CNOT(order[k], order[k + 1]));
        }
    }
    return gates;
}

std::vector<QGate> circuit(std::string_view kind, size_t n) {
    if (kind == "qft") {
        return qft(n);
    }
    if (kind == "two-local") {
        return two_local(n);
    }
    throw std::invalid_argument(fmt::format("unknown circuit '{}': qft or two-local", kind));
}

QProg program_of(const std::vector<QGate>& gates) {
    QProg prog;
    for (const QGate& gate : gates) {
        prog << gate;
    }
    return prog;
}

// Keeps the routed gates and the mapping the routing pass leaves, for the counters and the checks.
class RoutedSnapshot : public TranspilationPass {
  public:
    RoutedSnapshot() : TranspilationPass("routed snapshot", 1) {}
    void operate(DAGQCircuit& dag, const TranspilationParameter&) const override {
        gates = dag.gate_list();
        mapping = dag.mapping;
    }
    DAGQCircuit operate(const QCircuit&, const TranspilationParameter&) const override { return {}; }

    mutable std::vector<QGate> gates;
    mutable std::unordered_map<int, int> mapping;
};

struct Routed {
    std::vector<QGate> result;
    size_t swaps = 0;
    // logical -> physical, for the circuit's qubits
    std::map<int, int> start;
    std::map<int, int> final;
};

// The default passes with a snapshot after routing; the same result as the plain main entry, which the
// same input always gets.
Routed route(const std::vector<QGate>& gates, const Edges& edges) {
    DefaultTranspilationPasses defaults;
    RoutedSnapshot snapshot;
    Transpiler transpiler({defaults.init_pass, defaults.pre_optimization_pass, defaults.layout_pass,
                           defaults.routing_pass, snapshot, defaults.post_optimization_pass});
    Routed routed;
    routed.result = transpiler.transpile(program_of(gates), edges, {}, 2, basis).gate_operations(false);
    // Undoing the inserted SWAPs from the final mapping gives where each qubit started.
    std::map<int, int> occupant;  // physical -> logical
    for (const auto& [logical, physical] : snapshot.mapping) {
        occupant[physical] = logical;
    }
    for (auto gate = snapshot.gates.rbegin(); gate != snapshot.gates.rend(); ++gate) {
        if (gate->gate_type() == GateType::SWAP) {
            ++routed.swaps;
            const std::vector<size_t> pair = gate->target_qubits();
            std::swap(occupant[static_cast<int>(pair[0])], occupant[static_cast<int>(pair[1])]);
        }
    }
    const std::vector<size_t> used = program_of(gates).qubits();
    const auto is_used = [&](int logical) {
        return std::find(used.begin(), used.end(), static_cast<size_t>(logical)) != used.end();
    };
    for (const auto& [physical, logical] : occupant) {
        if (is_used(logical)) {
            routed.start[logical] = physical;
        }
    }
    for (const auto& [logical, physical] : snapshot.mapping) {
        if (is_used(logical)) {
            routed.final[logical] = physical;
        }
    }
    return routed;
}

size_t two_qubit_count(const std::vector<QGate>& gates) {
    return static_cast<size_t>(
        std::count_if(gates.begin(), gates.end(), [](const QGate& gate) { return gate.qubits_num() == 2; }));
}

// Layers of the circuit, every gate counted: a gate lands one layer after the latest of its qubits.
size_t depth(const std::vector<QGate>& gates) {
    std::unordered_map<size_t, size_t> level;
    size_t deepest = 0;
    for (const QGate& gate : gates) {
        size_t at = 0;
        for (const size_t q : gate.qubits()) {
            at = std::max(at, level[q]);
        }
        for (const size_t q : gate.qubits()) {
            level[q] = at + 1;
        }
        deepest = std::max(deepest, at + 1);
    }
    return deepest;
}

bool on_edges(const std::vector<QGate>& gates, const Edges& edges) {
    std::vector<std::pair<size_t, size_t>> coupled;
    for (const std::vector<int>& edge : edges) {
        coupled.emplace_back(edge[0], edge[1]);
        coupled.emplace_back(edge[1], edge[0]);
    }
    std::sort(coupled.begin(), coupled.end());
    return std::all_of(gates.begin(), gates.end(), [&](const QGate& gate) {
        const std::vector<size_t> qubits = gate.qubits();
        return qubits.size() < 2 ||
               std::binary_search(coupled.begin(), coupled.end(), std::make_pair(qubits[0], qubits[1]));
    });
}

std::string gates_json(const std::vector<QGate>& gates) {
    std::string out = "[";
    for (const QGate& gate : gates) {
        const GateMatrix matrix = gate.matrix(true);
        std::string entries;
        for (Eigen::Index row = 0; row < matrix.rows(); ++row) {
            for (Eigen::Index column = 0; column < matrix.cols(); ++column) {
                entries += fmt::format("{}[{:.17g},{:.17g}]", entries.empty() ? "" : ",",
                                       matrix(row, column).real(), matrix(row, column).imag());
            }
        }
        out += fmt::format("{}\n{{\"name\":\"{}\",\"qubits\":[{}],\"params\":[{:.17g}],\"matrix\":[{}]}}",
                           out.size() > 1 ? "," : "", gate_traits(gate.gate_type()).name,
                           fmt::join(gate.qubits(), ","), fmt::join(gate.parameters(), ","), entries);
    }
    return out + "]";
}

std::string mapping_json(const std::map<int, int>& mapping) {
    std::vector<std::string> entries;
    for (const auto& [logical, physical] : mapping) {
        entries.push_back(fmt::format("\"{}\":{}", logical, physical));
    }
    return fmt::format("{{{}}}", fmt::join(entries, ","));
}

int describe(int argc, char** argv) {
    const std::string_view option = argv[1];
    if (option == "--chip" && argc == 3) {
        std::vector<std::string> edges;
        for (const std::vector<int>& edge : chip(argv[2])) {
            edges.push_back(fmt::format("[{},{}]", edge[0], edge[1]));
        }
        fmt::print("{{\"edges\":[{}]}}\n", fmt::join(edges, ","));
        return 0;
    }
    if (option == "--circuit" && argc == 4) {
        fmt::print("{{\"gates\":{}}}\n", gates_json(circuit(argv[2], std::stoul(argv[3]))));
        return 0;
    }
    if (option == "--route" && argc == 5) {
        const Edges edges = chip(argv[2]);
        const Routed routed = route(circuit(argv[3], std::stoul(argv[4])), edges);
        fmt::print(
            "{{\"swaps\":{},\"two_qubit\":{},\"depth\":{},\"on_edges\":{},\"start\":{},\"final\":{},"
            "\"gates\":{}}}\n",
            routed.swaps, two_qubit_count(routed.result), depth(routed.result),
            on_edges(routed.result, edges), mapping_json(routed.start), mapping_json(routed.final),
            gates_json(routed.result));
        return 0;
    }
    fmt::print(
        stderr,
        "usage: RoutingBench [--chip CHIP | --circuit KIND N | --route CHIP KIND N | benchmark flags]\n");
    return 2;
}

void transpile_onto(benchmark::State& state, const std::string& chip_name, const std::string& kind,
                    size_t n) {
    const Edges edges = chip(chip_name);
    const QProg prog = program_of(circuit(kind, n));
    std::vector<QGate> result;
    for (auto _ : state) {
        Transpiler transpiler;
        result = transpiler.transpile(prog, edges, {}, 2, basis).gate_operations(false);
    }
    if (!on_edges(result, edges)) {
        state.SkipWithError("a two-qubit gate of the result is not on a coupling edge");
        return;
    }
    state.counters["swaps"] = static_cast<double>(route(circuit(kind, n), edges).swaps);
    state.counters["two_qubit"] = static_cast<double>(two_qubit_count(result));
    state.counters["gates"] = static_cast<double>(result.size());
    state.counters["depth"] = static_cast<double>(depth(result));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]).rfind("--benchmark", 0) != 0) {
        try {
            return describe(argc, argv);
        } catch (const std::exception& error) {
            fmt::print(stderr, "RoutingBench: {}\n", error.what());
            return 2;
        }
    }
    for (const std::string chip_name : {"heavy-hex", "grid"}) {
        for (const std::string kind : {"qft", "two-local"}) {
            for (const size_t n : {16, 27, 40, 64, 100}) {
                benchmark::RegisterBenchmark(fmt::format("transpile/{}/{}/{}", chip_name, kind, n).c_str(),
                                             transpile_onto, chip_name, kind, n)
                    ->Unit(benchmark::kMillisecond)
                    ->MeasureProcessCPUTime()
                    ->UseRealTime();
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
