/*
 * Pairs a template with a parameter block, so gates can be written with Param placeholders and
 * receive their values later as a flat array of doubles. Gates go into the shared template.
 * set_Param shapes the parameter, and Param creates placeholders at positions within that shape.
 * apply_params splits the array into sets of one parameter's worth each, binds every set and
 * rebuilds a QCircuit from the template for it. The gradient calls bind values, split the engine
 * and run it against a Pauli operator, then read gradients and expectation back from the
 * parameter. append copies another circuit's gates, remapping its placeholders onto this circuit's
 * elements.
 */
#include "Core/Variational/VariationalQuantumCircuit.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <utility>

#include "Core/Variational/IndexOutOfBoundsException.h"
#include "VariationalErrors.h"

namespace Vantor3 {

using VQCParamSystem::ParamExpression;
using VQCParamSystem::ParamPlaceholder;
using namespace VQCircuitResult;

namespace {

// Every value is checked before any is bound: a NaN angle would otherwise run through the simulation and
// come out as a NaN or, drawn through a noise model, as a plausible number.
void check_finite(const double* p, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(p[i])) {
            throw std::invalid_argument(
                variational_errors::value_not_finite("the parameter values", i, p[i]));
        }
    }
}

}  // namespace

// The template and the engine share this circuit's parameter object.
VariationalQuantumCircuit::VariationalQuantumCircuit(bool pre_split)
    : parameter_(std::make_shared<Parameter>()),
      template_(std::make_shared<VQCircuitTemplate>()),
      engine(template_, parameter_),
      pre_split(pre_split) {
    // Ties the template to this circuit's parameter and locks it, so any gate whose expressions
    // use another block is refused by append.
    template_->set_parameter(parameter_);
}

VariationalQuantumCircuit& VariationalQuantumCircuit::operator<<(const QGate& gate) {
    template_->append(gate);
    return *this;
}

VariationalQuantumCircuit& VariationalQuantumCircuit::operator<<(const QCircuit& circuit) {
    template_->append(circuit);
    return *this;
}

VariationalQuantumCircuit& VariationalQuantumCircuit::operator<<(const VariationalQuantumGate& gate) {
    template_->append(gate);
    return *this;
}

void VariationalQuantumCircuit::set_Param(const std::vector<size_t>& dim_size_s) {
    parameter_->set_dims_info(dim_size_s);
}

void VariationalQuantumCircuit::set_Param(const std::vector<size_t>& dim_size_s,
                                          const std::vector<std::string>& dim_label_s) {
    parameter_->set_dims_info(dim_size_s, dim_label_s);
}

ParamExpression VariationalQuantumCircuit::Param(const std::vector<size_t>& idxs) const {
    // Only an index error from pos_at is turned into the common message; any other exception
    // passes through unchanged.
    try {
        return ParamExpression(ParamPlaceholder{parameter_, parameter_->pos_at(idxs)});
    } catch (const IndexOutOfBoundsException&) {
        throw std::runtime_error(variational_errors::param_index);
    }
}

ParamExpression VariationalQuantumCircuit::Param(const std::vector<size_t>& idxs, const std::string& label) {
    try {
        return ParamExpression(ParamPlaceholder{parameter_, parameter_->pos_at(idxs, label)});
    } catch (const IndexOutOfBoundsException&) {
        throw std::runtime_error(variational_errors::param_index);
    }
}

// No catch here, so a missing label surfaces as whatever pos_at throws.
ParamExpression VariationalQuantumCircuit::Param(const std::string& label) const {
    return ParamExpression(ParamPlaceholder{parameter_, parameter_->pos_at(label)});
}

std::string VariationalQuantumCircuit::display_debug_info() const {
    const std::string text = template_->to_string();
    // The text is both printed to stdout and returned.
    std::cout << text << std::endl;
    return text;
}

std::string VariationalQuantumCircuit::display_ansatz() const { return display_debug_info(); }

void VariationalQuantumCircuit::bind(const double* p) {
    const std::set<size_t>& used = template_->variables();
    // A shape set after the gates were built may have dropped elements they use.
    if (!used.empty() && *used.rbegin() >= parameter_->size()) {
        throw std::runtime_error(variational_errors::element_beyond_shape);
    }
    parameter_->bind_data(p);
}

size_t VariationalQuantumCircuit::generate_qcircuit(const double* p, const std::vector<size_t>& data_dims,
                                                    std::vector<QCircuit>& out) {
    const size_t rank = parameter_->dims_total();
    if (data_dims.size() < rank) {
        throw std::out_of_range(variational_errors::params_rank);
    }
    // Leading entries beyond the parameter's rank are batch dimensions. Example: dims {2,3} and
    // data_dims {4,2,3} give rank 2, batch 1, count 4 and set_size 6, which must equal the
    // parameter size of 6.
    const size_t batch = data_dims.size() - rank;
    // The array holds the product of data_dims values; each set takes exactly one parameter's worth.
    size_t set_size = 1;
    size_t count = 1;
    bool fits = true;
    for (size_t i = 0; i < data_dims.size(); ++i) {
        size_t& product = i < batch ? count : set_size;
        // Once any product would overflow, fits becomes false and the product's value is no longer
        // trusted.
        if (data_dims[i] != 0 && product > std::numeric_limits<size_t>::max() / data_dims[i]) fits = false;
        product *= data_dims[i];
    }
    const size_t total = mutable_parameter_total();
    // Without a shape the binding itself refuses, with its own message.
    if (rank != 0 && (!fits || set_size != total)) {
        throw std::runtime_error(variational_errors::params_shape);
    }

    // The whole array is checked before the first bind, so a bad value in the last set throws
    // before any circuit is built.
    check_finite(p, count * total);
    std::vector<QCircuit> circuits(count);
    for (size_t i = 0; i < count; ++i) {
        bind(p + i * total);
        template_->to_qcircuit_by_reset(circuits[i], false);
    }
    // out is replaced only after every set has succeeded.
    out = std::move(circuits);
    return batch;
}

VQCircuitResultOld VariationalQuantumCircuit::apply_params(const double* p,
                                                           const std::vector<size_t>& data_dims) {
    std::vector<QCircuit> circuits;
    const size_t batch = generate_qcircuit(p, data_dims, circuits);
    // The result is shaped by the batch dimensions; with no batch, a single circuit is shaped {1}.
    std::vector<size_t> shape(data_dims.begin(), data_dims.begin() + static_cast<std::ptrdiff_t>(batch));
    if (shape.empty()) shape = {1};
    VQCircuitResultOld result;
    result.set_data(std::move(circuits), shape);
    return result;
}

VQCircuitResultOld VariationalQuantumCircuit::operator()(const double* p,
                                                         const std::vector<size_t>& data_dims) {
    return apply_params(p, data_dims);
}

ResGradients VariationalQuantumCircuit::gradients_record() const {
    ResGradients record;
    record.gradients = parameter_->gradients();
    record.shape.set_dim_size_s(parameter_->dims());
    return record;
}

ResGradientsAndExpectation VariationalQuantumCircuit::gradients_and_expectation_record() const {
    ResGradientsAndExpectation record;
    record.gradients = parameter_->gradients();
    record.shape.set_dim_size_s(parameter_->dims());
    record.expectation = parameter_->expectation_val();
    return record;
}

ResGradients VariationalQuantumCircuit::get_gradients(const double* p, const PauliOperator& op, DiffMethod) {
    // One set only, so exactly mutable_parameter_total() values are read from p.
    check_finite(p, mutable_parameter_total());
    bind(p);
    // The order is fixed: bind the values, split, then run; the record is read from the parameter
    // after the run.
    engine.split();
    engine.run_unique(op, false);
    return gradients_record();
}

ResGradients VariationalQuantumCircuit::get_gradients(const double* p, const Hamiltonian& h,
                                                      DiffMethod method) {
    // A Hamiltonian is handled through its Pauli operator.
    return get_gradients(p, h.paulis(), method);
}

ResGradientsAndExpectation VariationalQuantumCircuit::get_gradients_and_expectation(const double* p,
                                                                                    const PauliOperator& op,
                                                                                    DiffMethod) {
    check_finite(p, mutable_parameter_total());
    bind(p);
    engine.split();
    engine.run_unique(op, true);
    return gradients_and_expectation_record();
}

ResGradientsAndExpectation VariationalQuantumCircuit::get_gradients_and_expectation(const double* p,
                                                                                    const Hamiltonian& h,
                                                                                    DiffMethod method) {
    return get_gradients_and_expectation(p, h.paulis(), method);
}

ResN<ResGradients> VariationalQuantumCircuit::get_gradients(const double* p, const PauliOperator& op,
                                                            size_t param_group_total, DiffMethod) {
    const size_t total = mutable_parameter_total();
    // All param_group_total sets are checked before the first one is bound.
    check_finite(p, total * param_group_total);
    ResN<ResGradients> result;
    result.data.reserve(param_group_total);
    // Split once before the loop. Each set is bound and run, and its record is taken right away,
    // before the next bind overwrites the parameter.
    engine.split();
    for (size_t i = 0; i < param_group_total; ++i) {
        bind(p + i * total);
        engine.run_unique(op, false);
        result.data.push_back(gradients_record());
    }
    return result;
}

ResN<ResGradients> VariationalQuantumCircuit::get_gradients(const double* p, const Hamiltonian& h,
                                                            size_t param_group_total, DiffMethod method) {
    return get_gradients(p, h.paulis(), param_group_total, method);
}

ResN<ResGradientsAndExpectation> VariationalQuantumCircuit::get_gradients_and_expectation(
    const double* p, const PauliOperator& op, size_t param_group_total, DiffMethod) {
    const size_t total = mutable_parameter_total();
    check_finite(p, total * param_group_total);
    ResN<ResGradientsAndExpectation> result;
    result.data.reserve(param_group_total);
    engine.split();
    for (size_t i = 0; i < param_group_total; ++i) {
        bind(p + i * total);
        engine.run_unique(op, true);
        result.data.push_back(gradients_and_expectation_record());
    }
    return result;
}

ResN<ResGradientsAndExpectation> VariationalQuantumCircuit::get_gradients_and_expectation(
    const double* p, const Hamiltonian& h, size_t param_group_total, DiffMethod method) {
    return get_gradients_and_expectation(p, h.paulis(), param_group_total, method);
}

VariationalQuantumCircuit& VariationalQuantumCircuit::append(
    const VariationalQuantumCircuit& sub_vqc,
    const std::vector<std::tuple<ParamExpression, ParamExpression>>& placeholder_map) {
    std::unordered_map<size_t, size_t> index_map;
    for (const auto& [sub_placeholder, own_placeholder] : placeholder_map) {
        // Each pair must hold two single-placeholder expressions: the first from sub_vqc, the
        // second from this circuit.
        if (!sub_placeholder.is_variable() || !own_placeholder.is_variable()) {
            throw std::runtime_error(variational_errors::append_not_placeholders);
        }
        if (sub_placeholder.parameter() != sub_vqc.parameter_ || own_placeholder.parameter() != parameter_) {
            throw std::runtime_error(variational_errors::append_wrong_sides);
        }
        // A repeated sub placeholder overwrites its earlier target, so the size check below counts
        // only distinct keys.
        index_map[sub_placeholder.placeholder_idx()] = own_placeholder.placeholder_idx();
    }
    // Every element of sub_vqc must be mapped. Example: a sub parameter of size 3 needs three
    // distinct sub placeholders.
    if (index_map.size() != sub_vqc.parameter_->size()) {
        throw std::runtime_error(variational_errors::append_incomplete);
    }
    return append(sub_vqc, index_map);
}

VariationalQuantumCircuit& VariationalQuantumCircuit::append(
    const VariationalQuantumCircuit& sub_vqc, const std::unordered_map<size_t, size_t>& index_map) {
    for (const auto& [sub_pos, own_pos] : index_map) {
        // The map may also come straight from a caller, so both sides of every entry are
        // range-checked against their parameters.
        if (sub_pos >= sub_vqc.parameter_->size() || own_pos >= parameter_->size()) {
            throw std::runtime_error(variational_errors::append_index_map);
        }
    }
    // Re-bound into a scratch template first, so that a gate that cannot be appended leaves this circuit
    // as it was; the copy also covers sub_vqc being this very circuit.
    VQCircuitTemplate rebound{std::shared_ptr<const Parameter>(parameter_)};
    // rebound is locked to parameter_, so its append refuses any re-bound gate that does not refer
    // to this circuit's block.
    for (const VariationalQuantumGate& g : sub_vqc.template_->vqgates()) {
        rebound.append(g.another_object(parameter_, index_map));
    }
    // The template's own append copies the gates before appending them.
    template_->append(rebound);
    return *this;
}

// Opens a new, empty circuit-level list of layers.
void ParamGenerator::add_CircuitParamGenerator() { generator_s.emplace_back(); }

void ParamGenerator::add_LayerCircuitParamGenerator() {
    // Creates a circuit-level list first when there is none, so there is somewhere to add the
    // layer.
    if (generator_s.empty()) generator_s.emplace_back();
    generator_s.back().emplace_back();
}

void ParamGenerator::add_ParamGenerateRule(const std::function<double(double)>& rule) {
    // The rule goes into the last layer of the last circuit, and both are created when missing.
    if (generator_s.empty()) generator_s.emplace_back();
    if (generator_s.back().empty()) generator_s.back().emplace_back();
    generator_s.back().back().push_back(rule);
}

}  // namespace Vantor3
