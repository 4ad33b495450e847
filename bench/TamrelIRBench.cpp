// TamrelIR text: scanning, expression evaluation, and reading whole programs into QProg.
// Run: build/bench/TamrelIRBench (configure with -DVANTOR3_BUILD_BENCHMARKS=ON).

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "Core/Compiler/Parser.h"
#include "Core/Compiler/Scanner.h"
#include "Core/Compiler/Token.h"
#include "Core/QuantumCircuit/QProg.h"
#include "ProcessMemory.h"

namespace {

using CompilerParser::Token;

Token::KindText kind_text() {
    CompilerTamrelIR::TamrelIRTokenHelper helper;
    helper.prepare_token_class();
    return helper.kind_text();
}

// A program of `gates` gate lines over 20 qubits, one, two and three-parameter kinds mixed.
std::string program_text(size_t gates) {
    // The fixed seed 5 makes every run build the same program, so timings from separate runs
    // compare.
    std::mt19937_64 rng(5);
    std::string text = "QINIT 20\nCREG 20\n";
    // Each qubit index is rng() % 20, always within the 20 qubits the QINIT header declares.
    const auto q = [&rng] { return "q[" + std::to_string(rng() % 20) + "]"; };
    for (size_t i = 0; i < gates; ++i) {
        switch (rng() % 4) {
            case 0: text += "H " + q() + "\n"; break;
            case 1: text += "RX " + q() + ",(0.7853981633974483)\n"; break;
            case 2: {
                const size_t a = rng() % 20;
                // The second qubit is (a + 1 + r) % 20 with r from 0 to 18, so it never equals a.
                // For example, a = 19 and r = 0 give qubit 0.
                text += "CNOT q[" + std::to_string(a) + "],q[" + std::to_string((a + 1 + rng() % 19) % 20) + "]\n";
                break;
            }
            default: text += "U3 " + q() + ",(0.1,-0.2,PI/4)\n"; break;
        }
    }
    return text;
}

// The istringstream keeps its own copy of text. prepare_scanner_class runs before the scanner is
// returned, so callers can call next() at once.
std::shared_ptr<CompilerTamrelIR::TamrelIRScanner> scanner_over(const std::string& text, const Token::KindText& map) {
    auto scanner =
        std::make_shared<CompilerTamrelIR::TamrelIRScanner>(std::make_shared<std::istringstream>(text), map, nullptr);
    scanner->prepare_scanner_class();
    return scanner;
}

void BM_ScanTenMegabytes(benchmark::State& state) {
    // The program text and the token table are built before the timed loop, so only scanning is
    // measured.
    const std::string text = program_text(450000);
    const Token::KindText map = kind_text();
    size_t tokens = 0;
    for (auto _ : state) {
        // A scanner is used up once it reaches Eof, so each iteration builds a fresh one over the
        // same text.
        auto scanner = scanner_over(text, map);
        size_t count = 0;
        // Every token before Eof is counted, and Eof itself is not.
        while (scanner->next().kind != Token::Eof) {
            ++count;
        }
        tokens += count;
    }
    state.SetItemsProcessed(static_cast<int64_t>(tokens));
    // Bytes are the whole text once per iteration, so the reported rate is scanning throughput
    // over the text.
    state.SetBytesProcessed(static_cast<int64_t>(text.size() * state.iterations()));
    state.counters["megabytes"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ScanTenMegabytes)->Unit(benchmark::kMillisecond);

void BM_ParseAndEvaluateParameter(benchmark::State& state) {
    const Token::KindText map = kind_text();
    std::string text;
    for (int i = 0; i < 10000; ++i) {
        text += "(PI/4 + 2*0.5)^2 - 1/3 * (0.25 - -0.5), ";
    }
    size_t expressions = 0;
    for (auto _ : state) {
        // Each iteration gets a new scanner and parser, so every pass starts at the first of the
        // 10000 expressions.
        CompilerParser::TamrelIRExpressionParser parser(scanner_over(text, map), map, nullptr);
        parser.scan();
        parser.scan();
        double sum = 0;
        while (parser.current().kind != Token::Eof) {
            // getFP evaluates the parsed expression to a double. The sum goes to DoNotOptimize
            // below, so the evaluations cannot be dropped.
            sum += parser.parseExpression()->getFP();
            parser.scan();
            ++expressions;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(expressions));
}
BENCHMARK(BM_ParseAndEvaluateParameter)->Unit(benchmark::kMillisecond);

// Counters: peak_bytes, the peak resident memory the reading added beyond the text itself. With
// `free_in_timing` false the program is freed outside the timed region: freeing a million gates is the
// caller's cost, not reading's, and BM_ReadAndFreeProgram shows both together.
void read_program(benchmark::State& state, bool free_in_timing) {
    const std::string text = program_text(static_cast<size_t>(state.range(0)));
    // The starting RSS is read after the text is built, so peak_bytes counts only what reading
    // adds on top of it.
    const double start_rss = status_bytes("VmRSS:");
    for (auto _ : state) {
        auto prog = std::make_unique<Vantor3::QProg>(text, false);
        benchmark::DoNotOptimize(prog.get());
        // When freeing is not timed, the timer stops around prog.reset(), and only the
        // construction is measured.
        if (!free_in_timing) {
            state.PauseTiming();
        }
        prog.reset();
        if (!free_in_timing) {
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.range(0) * state.iterations());
    // VmHWM is the process's high-water mark, so this is the largest growth over start_rss across
    // both iterations.
    state.counters["peak_bytes"] = status_bytes("VmHWM:") - start_rss;
}

void BM_ReadProgram(benchmark::State& state) { read_program(state, false); }
// Iterations(2) fixes two reads of the million-gate program instead of letting the library choose
// a count.
BENCHMARK(BM_ReadProgram)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReadAndFreeProgram(benchmark::State& state) { read_program(state, true); }
BENCHMARK(BM_ReadAndFreeProgram)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
