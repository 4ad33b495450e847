#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Transpiler/BasicTranslationPass.h"
#include "Transpiler/DAGQCircuit.h"
#include "Transpiler/InitPass.h"
#include "Transpiler/LayoutPass.h"
#include "Transpiler/OptimizationPass.h"
#include "Transpiler/RoutingPass.h"
#include "Transpiler/SchedulingPass.h"
#include "Transpiler/TranspilationParameter.h"
#include "Transpiler/TranspilationPass.h"

namespace Vantor3 {

using TranspilationPassList = std::vector<std::reference_wrapper<TranspilationPass>>;

// The seven pass objects a Transpiler owns. Neither copied nor moved: the list it hands out refers
// into it.
class DefaultTranspilationPasses {
  public:
    DefaultTranspilationPasses();
    virtual ~DefaultTranspilationPasses() = default;
    DefaultTranspilationPasses(const DefaultTranspilationPasses&) = delete;
    DefaultTranspilationPasses& operator=(const DefaultTranspilationPasses&) = delete;
    DefaultTranspilationPasses(DefaultTranspilationPasses&&) = delete;
    DefaultTranspilationPasses& operator=(DefaultTranspilationPasses&&) = delete;

    // Unrolling, optimisation "pre", layout, routing, optimisation "post". Translation and
    // scheduling are not listed: the front ends translate after the passes.
    TranspilationPassList get_transpilation_passes();

    InitPass init_pass;
    LayoutPass layout_pass;
    RoutingPass routing_pass;
    BasicTranslationPass translation_pass;
    OptimizationPass pre_optimization_pass;
    OptimizationPass post_optimization_pass;
    SchedulingPass scheduling_pass;
};

// Runs a list of passes over a circuit DAG, and turns programs and circuits into DAGs and back around
// that run. One Transpiler serves one call at a time: each call writes its routing flag into the
// listed routing passes. Neither copied nor moved, since its default list refers into its own passes.
class Transpiler {
  public:
    // Runs the default list.
    Transpiler();
    // Runs the caller's passes, which must outlive the Transpiler's use.
    explicit Transpiler(const TranspilationPassList& passes);
    Transpiler(const Transpiler&) = delete;
    Transpiler& operator=(const Transpiler&) = delete;
    Transpiler(Transpiler&&) = delete;
    Transpiler& operator=(Transpiler&&) = delete;
    ~Transpiler() = default;

    // The core run: builds the parameters (the coupling graph's tables included, even for an empty
    // list), tells every listed routing pass whether there are edges, then runs the passes in order.
    // A pass that throws leaves the DAG as the passes before it left it.
    void transpile(DAGQCircuit& dag, const std::vector<std::vector<int>>& edges, const std::string& init_method,
                   const std::string& layout_method, const std::string& routing_method,
                   const std::string& translation_method, const std::string& optimization_method,
                   const std::string& scheduling_method, int optimization_level,
                   const std::vector<GateType>& basic_gates, const BackendFidelityProfile& profile);

    // The circuit's unitary gates through the passes, as a DAG; nothing is checked or translated.
    DAGQCircuit transpile(const QCircuit& circuit, std::vector<std::vector<int>> edges, std::string init_method,
                          std::string layout_method, std::string routing_method, std::string translation_method,
                          std::string optimization_method, std::string scheduling_method, int optimization_level,
                          std::vector<GateType> basic_gates);
    // The program's gates and measurements through the passes; nothing is translated. The circuit DAG
    // carries no Kraus operations, branches or loops: a program holding any (or being a branch or loop
    // program) is refused when edges are given; without edges each run of gates and measurements between
    // them goes through the passes on its own and everything else keeps its place.
    QProg transpile(const QProg& prog, std::vector<std::vector<int>> edges, std::string init_method,
                    std::string layout_method, std::string routing_method, std::string translation_method,
                    std::string optimization_method, std::string scheduling_method, int optimization_level,
                    std::vector<GateType> basic_gates);

    // The main entry: basis names resolved first, then the mapping checked (it must place exactly the
    // program's qubits, one-to-one, on qubits of the edges), the passes run, and the result translated
    // into the basis when names are given. The circuit DAG carries no Kraus operations, branches or
    // loops: a program holding any (or being a branch or loop program) is refused when edges are given;
    // without edges each run of gates and measurements between them is transpiled on its own, and the
    // result keeps the program's structure, every Kraus operation, branch and loop in its place.
    QProg transpile(const QProg& prog, const std::vector<std::vector<int>>& edges,
                    const std::unordered_map<int, int>& init_mapping, const int& optimization_level,
                    const std::vector<std::string>& basic_gates);

    // For a whole chip description: its calibration fidelities become the error tables the fidelity
    // layout reads ("fidelity" as layout_method), and translation adds its phase compensations.
    QProg transpile(const QProg& prog, const ChipBackend& backend, const std::unordered_map<int, int>& init_mapping,
                    const int& optimization_level, const std::string& layout_method);
    QProg transpile(const QProg& prog, const ChipBackend& backend, const std::unordered_map<int, int>& init_mapping,
                    const int& optimization_level);

  private:
    void mark_routing_topology(bool topology_is_empty);

    DefaultTranspilationPasses default_passes;
    TranspilationPassList passes;
};

}  // namespace Vantor3
