#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Visualization/Wire.h"

namespace Vantor3 {

// A picture of one circuit or program. Used once: construction, set_param_show, init, draw_by_layer,
// present.
class AbstractDraw {
  public:
    AbstractDraw(std::map<std::string, int> options, unsigned line_width)
        : m_options(std::move(options)), m_line_width(line_width) {}
    virtual ~AbstractDraw() = default;

    virtual void init(std::vector<size_t>& qubits, std::vector<size_t>& cbits) = 0;
    virtual void draw_by_layer() = 0;
    virtual std::string present(const std::string& file_name) = 0;

  protected:
    std::map<std::string, int> m_options;
    // Columns after which the picture wraps; 0 never wraps.
    unsigned m_line_width;
};

// The text picture: one wire per qubit and one classical wire, each a list of segments (one more per
// wrap, the last one current), drawn layer by layer.
class DrawPicture : public AbstractDraw {
  public:
    // Keyed by qubit index, with the index's whole range: a narrower key would fold a large qubit onto a
    // small one or draw it above qubit 0.
    using WireMap = std::map<size_t, std::vector<std::shared_ptr<Wire>>>;

    DrawPicture(const QProg& prog, std::map<std::string, int> options, unsigned line_width);
    // Circuit layers are split further so that no operation sits inside the vertical span of an
    // earlier one of its layer.
    DrawPicture(const QCircuit& circuit, std::map<std::string, int> options, unsigned line_width);
    // Draws the given layers as they are; the program itself is not needed for that.
    DrawPicture(const QProg& prog, const std::vector<std::vector<QProgOperation>>& layers,
                std::map<std::string, int> options, unsigned line_width);

    void set_param_show(bool show) { m_param_show = show; }
    // Kept for callers that name one; pictures are UTF-8 whatever it says.
    void set_draw_encoding(std::string encoding) { m_draw_encoding = std::move(encoding); }
    const std::string& draw_encoding() const { return m_draw_encoding; }
    // One quantum wire per distinct qubit, in key order, and the classical wire. The classical bits are
    // not needed: measured bits are told by the numbers under the classical wire.
    void init(std::vector<size_t>& qubits, std::vector<size_t>& cbits) override;
    void draw_by_layer() override;
    // The picture text; a non-empty file name also appends it to the process's picture file.
    std::string present(const std::string& file_name) override;

    const std::vector<std::vector<QProgOperation>>& layers() const { return m_layers; }
    const WireMap& quantum_wires() const { return m_quantum_wires; }
    const WireMap& class_wires() const { return m_class_wires; }

    // True when some qubit of the list lies in one of the {low, high} ranges.
    static bool has_overlap(const std::vector<size_t>& qubits,
                            const std::vector<std::vector<size_t>>& ranges);
    // The label with the gate's parameters and dagger mark; the operation must hold a gate.
    void append_gate_param(std::string& label, const QGate& gate) const;
    void append_gate_param(std::string& label, const QProgOperation& operation) const;
    // Whether the qubit, widened with its sign, is in the list.
    static bool is_qubit_in_vec(int qubit, const std::vector<size_t>& list);
    // Sorts both lists and returns the sorted difference a minus b.
    static std::vector<size_t> get_qvec_difference(std::vector<size_t>& a, std::vector<size_t>& b);
    // Fuses the bottom row of a wire with the top row of the wire below; the result replaces `lower`.
    static void merge(const std::string& upper, std::string& lower);

    // Placement of one operation on the current segments.
    void append_single_gate(std::string label, std::vector<size_t>& targets, std::vector<size_t>& controls);
    void append_ctrl_gate(std::string label, size_t target, std::vector<size_t>& others,
                          std::vector<size_t>& controls);
    // Boxes over adjacent wires; controls outside the box hang on a line from its edge, controls inside
    // it are marked "*" on their wire.
    void append_double_gate(std::string label, std::vector<size_t>& qubits,
                            const std::vector<size_t>& controls = {});
    void append_oracle_gate(std::string label, std::vector<size_t>& qubits,
                            const std::vector<size_t>& controls = {});
    void append_swap_gate(std::string label, std::vector<size_t>& targets, std::vector<size_t>& controls);
    void append_barrier_gate(std::string label, std::vector<size_t>& targets, std::vector<size_t>& controls);
    void appendMeasure(const QMeasure& measure);
    // Branch frames: QIF, QELSEIF and QELSE markers open one, QENDIF closes it; other programs draw nothing.
    void append_qprog(const QProg& prog);
    void append_qif_qprog(const QProg& prog);
    void append_qelseif_qprog(const QProg& prog);
    void append_qelse_qprog(const QProg& prog);
    void append_qendif_qprog(const QProg& prog);
    // A ":" column on every quantum wire after the longest one.
    void append_time_sequence_line();

  private:
    using WireIterator = WireMap::const_iterator;

    void again_layer();
    void draw_gate(const QGate& gate);
    void draw_circuit(const QCircuit& circuit);

    // Rows after each layer.
    void updateTextPicLen();
    void append_layer_line();
    void append_wrap_line();
    // One column of the element on every quantum wire, after the longest one.
    void append_column(const DrawBox& element);
    void auto_wrap();
    void mergeLine();

    static int getMaxQuWireLength(WireIterator first, WireIterator last);
    // The current segment of a qubit's wire; a qubit without a wire is refused.
    Wire& current_segment(size_t qubit);
    Wire& classical_segment();
    // The wires whose keys lie in [low, high].
    std::pair<WireIterator, WireIterator> wires_between(size_t low, size_t high) const;
    int max_length_between(size_t low, size_t high) const;

    void set_connect_direction(size_t qubit, const std::vector<size_t>& sorted_qubits, DrawBox& box);
    // On the wires with keys in [from, to).
    void append_ctrl_line(size_t from, size_t to, int column);
    void append_barrier_line(size_t from, size_t to, int column);
    // A box on the target with control dots on the other listed qubits; without a target, a barrier.
    void append_one_box_gate(const std::string& label, std::optional<size_t> target,
                             std::vector<size_t> listed);
    void append_multi_wire_box(const std::string& label, std::vector<size_t>& qubits,
                               const std::vector<size_t>& controls, bool oracle);
    void append_condition_qprog_start(const QProg& prog, const std::string& label);
    void append_condition_qprog_end(const QProg& prog, const std::string& label);

    WireMap m_quantum_wires;
    WireMap m_class_wires;
    std::vector<std::vector<QProgOperation>> m_layers;
    bool m_param_show = false;
    std::string m_draw_encoding = "gbk";
};

}  // namespace Vantor3
