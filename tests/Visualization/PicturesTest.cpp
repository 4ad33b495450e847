#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Core/QuantumCircuit/VantorOptions.h"
#include "Visualization/StreamPrinters.h"
#include "Visualization/TextColumns.h"

using namespace Vantor3;

namespace {

// Restores the process-wide print options that a test changes.
class PrintOptionsGuard {
  public:
    PrintOptionsGuard() : m_saved(VantorOptions::cout_options) {}
    ~PrintOptionsGuard() { VantorOptions::cout_options = m_saved; }
    PrintOptionsGuard(const PrintOptionsGuard&) = delete;
    PrintOptionsGuard& operator=(const PrintOptionsGuard&) = delete;

  private:
    std::unordered_map<std::string, int> m_saved;
};

// Pictures below are written with "·" for a blank so that trailing blanks show.
std::string blanks(std::string picture) {
    std::string out;
    for (size_t at = 0; at < picture.size();) {
        if (picture.compare(at, 2, "·") == 0) {
            out += ' ';
            at += 2;
        } else {
            out += picture[at++];
        }
    }
    return out;
}

template <typename Printable>
std::string print(const Printable& printable, int linewidth = 120, int param_show = 1) {
    PrintOptionsGuard guard;
    VantorOptions::cout_options["linewidth"] = linewidth;
    VantorOptions::cout_options["param_show"] = param_show;
    std::ostringstream out;
    out << printable;
    return out.str();
}

QProg prog_of(std::initializer_list<QGate> gates, size_t qubit_count = 0) {
    QProg prog(qubit_count);
    for (const auto& gate : gates) {
        prog << gate;
    }
    return prog;
}

struct PictureCase {
    const char* name;
    QProg prog;
    int linewidth;
    std::string picture;
};

TEST(Pictures, ProgramsDrawAsDerivedByHand) {
    QProg bell = prog_of({H(0), CNOT(0, 1)});
    bell << QMeasure(0, 0) << QMeasure(1, 1);
    QProg eight_h;
    for (int i = 0; i < 8; ++i) {
        eight_h << H(0);
    }
    eight_h << I(1);
    eight_h.remap({{0, 0}, {1, 1}}, {});
    const std::vector<PictureCase> cases = {
        {"empty program", QProg(), 120, "\n··········\nq_0:··|0>─\n··········\n·c·:···/·═\n··········\n\n"},
        {"one H", prog_of({H(0)}), 120, R"(
··········┌─┐·
q_0:··|0>─┤H├·
··········└─┘·
·c·:···/·════
·············

)"},
        {"control above", prog_of({CNOT(0, 1)}), 120, R"(
·················
q_0:··|0>────*──·
··········┌──┴─┐·
q_1:··|0>─┤CNOT├·
··········└────┘·
·c·:···/·═══════
················

)"},
        {"control below", prog_of({CNOT(1, 0)}), 120, R"(
··········┌────┐·
q_0:··|0>─┤CNOT├·
··········└──┬─┘·
q_1:··|0>────*──·
·················
·c·:···/·═══════
················

)"},
        {"crossing an idle wire", prog_of({CNOT(0, 2)}, 3), 120, R"(
·················
q_0:··|0>────*──·
·············│···
q_1:··|0>────┼──·
··········┌──┴─┐·
q_2:··|0>─┤CNOT├·
··········└────┘·
·c·:···/·═══════
················

)"},
        {"bell pair measured", bell, 120, R"(
··········┌─┐·········┌─┐·····
q_0:··|0>─┤H├·───*──·─┤M├────·
··········└─┘·┌──┴─┐··└╥┘·┌─┐·
q_1:··|0>────·┤CNOT├·──╫──┤M├·
··············└────┘···║··└╥┘·
·c·:···/·══════════════╩═══╩═
························0···1

)"},
        {"swap drawn from its upper end", prog_of({SWAP(2, 0)}, 3), 120, R"(
············
q_0:··|0>─X·
··········│·
q_1:··|0>─┼·
··········│·
q_2:··|0>─X·
············
·c·:···/·══
···········

)"},
        {"barrier gaps an idle wire", prog_of({BARRIER({0, 2})}, 3), 120, R"(
··············!·
q_0:··|0>─────!·
················
q_1:··|0>─────··
················
q_2:··|0>─────!·
················
·c·:···/·══════
···············

)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(print(c.prog, c.linewidth, 0), blanks(c.picture));
    }
}

}  // namespace
