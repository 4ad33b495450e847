/*
 * Splits a program into maximal plain runs that the circuit DAG can hold, transpiles each run
 * through the caller's callback and rebuilds the program around them. `segmented_body` switches on
 * the program kind: branches and loops are rebuilt with their conditions, and each body is walked
 * recursively. In a plain program the elements collect in `run` until a Kraus operation or a
 * nested sub-program with control flow arrives. Then `close_run` emits the transpiled run, so the
 * elements keep their order.
 */
#include "Transpiler/Driver/ProgramSegments.h"

#include <variant>

#include "Core/QuantumCircuit/Overloaded.h"
#include "Transpiler/Driver/FrontEndSteps.h"

namespace Vantor3::FrontEndSteps {

namespace {

QProg segmented_body(const QProg& body, const RunTranspiler& transpile_run);

QProg segmented_branch(const QProg& prog, const RunTranspiler& transpile_run) {
    QProg result;
    result.set_prog_type(QProgType::QIF);
    result.init_branch_data();
    const std::vector<CBitConditionExpression>& conditions = prog.branch_exps();
    // The i-th condition is paired with the i-th operation, which must be a QProg, because
    // std::get throws for any other kind.
    for (size_t i = 0; i < conditions.size(); ++i) {
        result.add_condition_branch(
            conditions[i], segmented_body(std::get<QProg>(prog.operation_list().at(i)), transpile_run));
    }
    result.finished_branch();
    return result;
}

QProg segmented_loop(const QProg& prog, const RunTranspiler& transpile_run) {
    QProg result;
    result.set_prog_type(QProgType::QWHILE);
    // The condition is copied only when the source loop has one.
    if (prog.while_condition()) {
        result.set_while_condition(*prog.while_condition());
    }
    for (const QProgOperation& body : prog.operation_list()) {
        result << segmented_body(std::get<QProg>(body), transpile_run);
    }
    return result;
}

// Closes the current run: its transpiled form joins the result as a sub-program with the run's flag.
void close_run(QProg& run, QProg& result, const RunTranspiler& transpile_run) {
    // An empty run emits nothing, so neighbouring Kraus operations or branches add no empty
    // sub-programs.
    if (run.operation_list().empty()) {
        return;
    }
    QProg transpiled = transpile_run(run);
    transpiled.set_control_flow(run.control_flow());
    result << transpiled;
    // Resetting the run lets the next elements start a new one.
    run = QProg();
}

QProg segmented_body(const QProg& body, const RunTranspiler& transpile_run) {
    QProg result;
    switch (body.prog_type()) {
        case QProgType::QIF:
            result = segmented_branch(body, transpile_run);
            break;
        case QProgType::QWHILE:
            result = segmented_loop(body, transpile_run);
            break;
        case QProgType::QPROG: {
            QProg run;
            for (const QProgOperation& operation : body.operation_list()) {
                std::visit(Overloaded{[&](const Karus& karus) {
                                          // The pending run is emitted before the Kraus operation,
                                          // so it stays in front of it.
                                          close_run(run, result, transpile_run);
                                          result << karus;
                                      },
                                      [&](const QProg& nested) {
                                          if (holds_kraus_or_control_flow(nested)) {
                                              close_run(run, result, transpile_run);
                                              result << segmented_body(nested, transpile_run);
                                          } else {
                                              // A nested program with no Kraus operation and no
                                              // control flow joins the current run rather than
                                              // starting its own.
                                              run << nested;
                                          }
                                      },
                                      [&](const auto& element) { run << element; }},
                           operation);
            }
            // Emits whatever run is still pending after the last element.
            close_run(run, result, transpile_run);
            break;
        }
        default:
            // The markers of expanded branch lists carry no gates of their own to transpile.
            return body;
    }
    result.set_control_flow(body.control_flow());
    return result;
}

}  // namespace

QProg transpile_segments(const QProg& prog, const RunTranspiler& transpile_run) {
    return segmented_body(prog, transpile_run);
}

QProg transpile_by_runs(const QProg& prog, const RunTranspiler& transpile_run) {
    // A program the DAG can hold whole is transpiled in one call and not wrapped in a sub-program.
    return holds_kraus_or_control_flow(prog) ? transpile_segments(prog, transpile_run) : transpile_run(prog);
}

}  // namespace Vantor3::FrontEndSteps
