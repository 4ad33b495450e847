/*
 * Stream operators that draw a circuit or program as a text picture. Each flattens its input and
 * builds a DrawPicture with the "all" expansion and the "linewidth" option. draw then sets
 * param_show from its option, calls init and draw_by_layer, and writes present's text to the
 * stream.
 */
#include "Visualization/StreamPrinters.h"

#include "Visualization/DrawPicture.h"
#include "Visualization/PrintOptions.h"

namespace Vantor3 {

namespace {

const std::map<std::string, int> expand_everything{{"all", 1}};

// The text goes to the stream only once the whole picture is drawn, so a failure writes nothing.
std::ostream& draw(std::ostream& out, DrawPicture& picture, std::vector<size_t>& qubits,
                   std::vector<size_t>& cbits) {
    // An empty qubit list is replaced by qubit 0.
    if (qubits.empty()) {
        qubits = {0};
    }
    picture.set_param_show(print_option("param_show") != 0);
    picture.init(qubits, cbits);
    picture.draw_by_layer();
    return out << picture.present("");
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const QCircuit& circuit) {
    QCircuit flat;
    // Flattened by re-adding each gate from gate_operations(false) to a new circuit.
    for (const QGate& gate : circuit.gate_operations(false)) {
        flat << gate;
    }
    DrawPicture picture(flat, expand_everything, static_cast<unsigned>(print_option("linewidth")));
    std::vector<size_t> qubits = circuit.qubits();
    const std::vector<size_t> controls = circuit.control_qubits();
    qubits.insert(qubits.end(), controls.begin(), controls.end());
    return draw(out, picture, qubits, qubits);
}

std::ostream& operator<<(std::ostream& out, const QProg& prog) {
    DrawPicture picture(prog.flatten(), expand_everything, static_cast<unsigned>(print_option("linewidth")));
    std::vector<size_t> qubits = prog.qubits();
    std::vector<size_t> cbits = prog.cbits();
    return draw(out, picture, qubits, cbits);
}

}  // namespace Vantor3
