"""Writes RESULTS.md and one PNG per workload from the measured rows.

Run on its own to rewrite the page from a results.json of an earlier run, for example with notes:
    python bench/peers/report.py bench/results/results.json --notes notes.md
"""

import argparse
import itertools
import json
import os
import re

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.ticker import MaxNLocator  # noqa: E402

from libs import OURS, TITLES  # noqa: E402

SECTIONS = {
    "expval": ("1. Forward expectation value", "time against n, L = {layers}"),
    "gradient": ("2. Gradients of all parameters (adjoint / reverse mode)", "time against n"),
    "qft": ("3. Final state of a QFT", "time against n"),
    "sweep": ("4. Gradients against the number of parameters", "time against parameters, n = {n}"),
    "noisy": ("5. Noisy expectation values with shots", "time against n, {shots} shots"),
    "sampling": ("6. Sampling 10^6 shots", None),
    "pauli": ("7. Building Pauli operators on 64 qubits", None),
}

# What each new section measures and how its results were checked, above its table.
INTRO = {
    "noisy": "The ansatz of section 1 with L = 1 and, after every gate on each qubit it touches, a depolarizing "
             "channel (X, Y, Z each with probability p/4, p = 0.02) then amplitude damping (γ = 0.02); "
             "H = Σ Z_i Z_(i+1), every term estimated from the given number of shots. Shots/s is shots of the "
             "whole estimate per second. Check: each term's estimate against its exact value from a dense "
             "density matrix (numpy, n ≤ 8; it agrees with Aer's density-matrix method to 1e-15) or, above, "
             "against the median of the libraries, within 5/√shots (five standard deviations); before timing "
             "at n = 6 with 20,000 shots (tolerance 0.035).",
    "sampling": "10^6 shots of every qubit, counts per outcome. GHZ: H and a CNOT ladder. Random: 8 layers of RY "
                "and RZ on every qubit (angles from equidistributed sequences) and CZ on a brickwork of "
                "neighbours. Check: GHZ, the share of |0…0> within 2.5/√shots of 1/2 and no other outcome than "
                "|0…0> and |1…1>; random, the total-variation distance from the exact probabilities (numpy "
                "state vector) within 0.5·√(2^n/shots) + 5/√shots; before timing at n = 10 (tolerances 0.0025 "
                "and 0.021).",
    "pauli": "Terms of 4 or 64 letters (X, Y, Z) on distinct random qubits of 64, with complex normal "
             "coefficients; the product is of two 4-local operators of the given number of terms (its "
             "square of term products, merged). "
             "Check: the term count, the mean |c|² and the mean of c·w(P) with w a hash of the Pauli string "
             "in [-1, 1) agree within 1e-8, that is, the same coefficient per string; before timing at 1,000 "
             "terms (100 for the product).",
}

TIMED = {
    "expval": {
        "vodovere3": "`vqc(params).expval_hamiltonian(H, threads)`: binds the parameters to the `VQCircuit` "
                     "template, generates the circuit and evaluates every term on its final state.",
        "qiskit-aer": "`AerSimulator(method=\"statevector\", precision=\"double\")` running the parameterised "
                      "circuit with `parameter_binds` and `save_expectation_value` of a `SparsePauliOp` "
                      "(Aer's default gate fusion on).",
        "lightning": "a QNode on `lightning.qubit` (complex128) returning `qml.expval` of a `qml.Hamiltonian`.",
        "qulacs": "`set_parameter` on a `ParametricQuantumCircuit`, `update_quantum_state` from |0...0> and "
                  "`Observable.get_expectation_value`.",
    },
    "gradient": {
        "vodovere3": "`get_gradients_and_expectation(params, H, DiffMethod.ADJOINT_DIFF)` (gradients and the "
                     "expectation value together).",
        "qiskit-reverse": "`ReverseEstimatorGradient().run(...)` of qiskit-algorithms, Qiskit's reverse-mode "
                          "gradient, on the same `QuantumCircuit` and `SparsePauliOp`.",
        "lightning": "`qml.grad` of a QNode on `lightning.qubit` with `diff_method=\"adjoint\"`.",
        "qulacs": "`ParametricQuantumCircuit.backprop(observable)` after `set_parameter`.",
    },
    "qft": {
        "vodovere3": "the C++ benchmark `bench/QftBench.cpp`: `CPUQVM<double>::run` of the program, one shot, "
                     "no noise, final state left in `result().final_state` (the Python package binds no way "
                     "to read a final state, so this row alone is timed from C++).",
        "qiskit-aer": "`AerSimulator` running the circuit with `save_statevector`, the state returned to Python.",
        "lightning": "a QNode on `lightning.qubit` returning `qml.state()`.",
        "qulacs": "`update_quantum_state` of a `QuantumCircuit` on a `QuantumState` reset to |0...0> "
                  "(the state stays in the `QuantumState`).",
    },
    "noisy": {
        "vodovere3": "`vqc(params).expval_hamiltonian(H, shots, model, threads)` with a `NoiseModel` holding "
                     "`depolarizing_error` and `amplitude_damping_error` for RY, RZ and CNOT: every term is "
                     "sampled from its own `shots` noisy runs (one trajectory per shot).",
        "qiskit-aer": "`AerSimulator(method=\"statevector\")` with a `NoiseModel` of the composed channel "
                      "(tensored with itself for `cx`), one run of `shots` shots with `measure_all`, every "
                      "term read from the same counts.",
    },
    "sampling": {
        "vodovere3": "the C++ benchmark `bench/SamplingBench.cpp`: `CPUQVM<double>::run(prog, 1000000)` of the "
                     "program measured on every qubit, which runs it once and draws the shots from the final "
                     "state into `result().counts` (the Python package binds no way to draw shots, so this "
                     "row is timed from C++).",
        "qiskit-aer": "`AerSimulator` running the circuit with `measure_all` and `shots=10**6`, then "
                      "`get_counts()`.",
        "qulacs": "`update_quantum_state` from |0...0> and `QuantumState.sampling(10**6)` (a list of outcomes).",
    },
    "pauli": {
        "vodovere3": "`PauliOperator(terms)` from (letters, qubits, coefficient) tuples; the product "
                     "`first * second`.",
        "qiskit": "`SparsePauliOp.from_sparse_list(terms, num_qubits=64).simplify(atol=0)`; the product "
                  "`first.dot(second).simplify(atol=0)` (simplify merges equal strings, as this library's "
                  "operator does on insertion).",
    },
}


def fmt_time(seconds):
    if seconds < 1e-3:
        return f"{seconds * 1e6:.3g} µs"
    if seconds < 1.0:
        return f"{seconds * 1e3:.3g} ms"
    return f"{seconds:.3g} s"


def fmt_cell(result, footnotes, shots=0):
    if result is None:
        return "n/a"
    if result["status"] == "ok" and shots:
        return (f"{fmt_time(result['median'])}, {shots / result['median']:.3g} shots/s "
                f"({result['peak_bytes'] / 2**20:.0f} MiB)")
    if result["status"] == "ok":
        return f"{fmt_time(result['median'])} ({result['peak_bytes'] / 2**20:.0f} MiB)"
    if result["status"] == "mismatch":
        return f"**differs by {result['deviation']:.1e}**"
    footnotes.append(result.get("error", ""))
    return f"{result['status']} [{len(footnotes)}]"


def best_peer(row):
    peers = [(r["median"], lib) for lib, r in row["results"].items() if lib != OURS and r["status"] == "ok"]
    return min(peers) if peers else None


def ratio(row):
    ours, best = row["results"].get(OURS), best_peer(row)
    if ours is None or ours["status"] != "ok" or best is None:
        return None
    return ours["median"] / best[0]


OPERATIONS = {"sample_ghz": "GHZ", "sample_random": "random circuit", "pauli_product": "product"}


def row_label(row):
    if row["workload"] == "qft":
        return f"n={row['n']}"
    if row["key"] == "noisy":
        return f"n={row['n']}, {row['shots']} shots"
    if row["key"] == "sampling":
        return f"{OPERATIONS[row['workload']]}, n={row['n']}"
    if row["key"] == "pauli":
        return f"{operation(row)}, {row['n']} terms"
    return f"n={row['n']}, L={row['layers']}"


def operation(row):
    return OPERATIONS.get(row["workload"], f"build, {row['layers']} letters")


# The leading columns per section: (heads, cells of a row).
LEADING = {
    "noisy": (["n", "shots"], lambda row: [str(row["n"]), str(row["shots"])]),
    "sampling": (["circuit", "n"], lambda row: [OPERATIONS[row["workload"]], str(row["n"])]),
    "pauli": (["operation", "terms"], lambda row: [operation(row), f"{row['n']:,}"]),
}


def default_leading(row):
    return [str(row["n"]), str(row["layers"] or "–"), str(row["params"] or "–")]


def table(rows, libs):
    cols = [lib for lib in libs if any(lib in row["results"] for row in rows)]
    heads, leading = LEADING.get(rows[0]["key"], (["n", "L", "params"], default_leading))
    head = heads + [TITLES[lib] for lib in cols] + ["best peer", "ratio"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    footnotes = []
    for row in rows:
        best, r = best_peer(row), ratio(row)
        cells = leading(row)
        shots = row.get("shots", 0) if row["key"] == "noisy" else 0
        cells += [fmt_cell(row["results"].get(lib), footnotes, shots) for lib in cols]
        cells.append(TITLES[best[1]] if best else "–")
        cells.append("–" if r is None else (f"{r:.2f}" if r <= 1.0 else f"**{r:.2f}**"))
        lines.append("| " + " | ".join(cells) + " |")
    if footnotes:
        lines.append("")
        lines += [f"[{k}] {text}" + ("  " if k < len(footnotes) else "") for k, text in enumerate(footnotes, 1)]
    return "\n".join(lines)


def plot(key, rows, libs, path):
    fig, ax = plt.subplots(figsize=(7, 4.5))
    styles = ["-", "--", ":", "-."]
    series_keys = sorted({row["layers"] for row in rows}) if key == "gradient" else [None]
    for color, lib in zip(plt.rcParams["axes.prop_cycle"].by_key()["color"], libs):
        for style, layers in zip(styles, series_keys):
            points = [(row["params"] if key == "sweep" else row["n"], row["results"][lib]["median"])
                      for row in rows if lib in row["results"] and row["results"][lib]["status"] == "ok"
                      and (layers is None or row["layers"] == layers)]
            if points:
                xs, ys = zip(*points)
                label = TITLES[lib] + (f", L={layers}" if layers is not None else "")
                ax.plot(xs, ys, style, marker="o", color=color, label=label, linewidth=2.2 if lib == OURS else 1.2)
    ax.set_yscale("log")
    ax.xaxis.set_major_locator(MaxNLocator(integer=True))
    if key == "sweep":
        ax.set_xscale("log", base=2)
    ax.set_xlabel("parameters" if key == "sweep" else "qubits n")
    ax.set_ylabel("median time [s]")
    title, subtitle = SECTIONS[key]
    ax.set_title(f"{title}\n{subtitle.format(layers=rows[0]['layers'], n=rows[0]['n'], shots=rows[0].get('shots'))}",
                 fontsize=10)
    ax.grid(True, which="both", alpha=0.3)
    ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(path, dpi=110)
    plt.close(fig)


def slower_lines(rows):
    lines = []
    for row in rows:
        ours, best, r = row["results"].get(OURS), best_peer(row), ratio(row)
        if ours is None:
            continue
        where = f"{SECTIONS[row['key']][0][3:]}, {row_label(row)}"
        if ours["status"] != "ok":
            lines.append(f"- {where}: this library {ours['status']} ({ours.get('error', '')}).")
        elif r is not None and r > 1.0:
            lines.append(f"- {where}: {r:.2f}× the time of {TITLES[best[1]]} "
                         f"({fmt_time(ours['median'])} against {fmt_time(best[0])}).")
    return lines


# The sections after the peers' own (matrix-product states, decompositions, routing, ...) are measured by
# their own scripts on their own schedules and spliced into the page, so rewriting the page keeps them.
MEASURED_APART_BEGIN = "<!-- mps begin -->"
MEASURED_APART_END = "## What is timed"


def sections_measured_apart(out_dir):
    """The page's sections from the matrix-product states up to "What is timed", as they stand, or the
    kept matrix-product-state section alone when the page has none yet."""
    page = os.path.join(out_dir, "RESULTS.md")
    if os.path.exists(page):
        with open(page) as f:
            text = f.read()
        if MEASURED_APART_BEGIN in text and MEASURED_APART_END in text:
            start = text.index(MEASURED_APART_BEGIN)
            return text[start:text.index(MEASURED_APART_END, start)].strip()
    mps_section = os.path.join(out_dir, "results", "mps.md")
    if os.path.exists(mps_section):
        with open(mps_section) as f:
            return f.read().strip()
    return ""


def renumbered(text, first):
    """Numbers the text's "## N. " headings on from `first`, in order, after the peers' own sections."""
    number = itertools.count(first)
    return re.sub(r"^## \d+\. ", lambda _: f"## {next(number)}. ", text, flags=re.MULTILINE)


def retimed_lines(meta):
    """Where a page re-timed only some libraries: which cells are new and which run the others are from."""
    if "retimed" not in meta:
        return []
    retimed = meta["retimed"]
    names = ", ".join(TITLES[lib] for lib in retimed["libs"])
    lines = [f"Only {names} was re-timed in that run, on the workloads {', '.join(retimed['workloads'])}; "
             "its cells were checked against the kept cells of the other libraries. Every other cell is kept "
             "from an earlier run on the same machine:"]
    for run in meta["kept_from"]:
        lines.append(f"- {run['date']} at commit {run['commit']} (load average {run['load'][0]:.1f} to "
                     f"{run['load'][1]:.1f}): `{run['command']}`")
    return lines + [""]


def write_report(meta, rows, out_dir):
    libs = meta["libs"]
    versions = "; ".join(f"{TITLES[lib]}: {v}" for lib, v in meta["versions"].items() if lib != OURS)
    parts = [
        "# Benchmarks against peer simulators",
        "",
        ("**Quick mode: small sizes, for trying the script out; not the benchmark.**\n" if meta["quick"] else "")
        + f"Measured {meta['date']} at commit {meta['commit']} on {meta['cpu']}, {meta['cores']} cores, "
          f"{meta['memory_gib']} GiB, shared with other work (load average {meta['load'][0]:.1f} when the timing "
          f"began, {meta['load'][1]:.1f} when it ended). Every library ran on **{meta['threads']} thread{'s' if meta['threads'] != 1 else ''}** (OMP_NUM_THREADS and the other "
          "thread-count variables set before any import; Aer's `max_parallel_threads` and this library's "
          "`used_threads` given the same number), in double precision, one warm-up then the **median of "
          f"{meta['runs']} runs**, each measurement in a fresh process.",
        "",
        f"Command: `{meta['command']}`",
        "",
    ] + retimed_lines(meta) + [
        f"Before timing, every library's numbers were compared at n = 6: expectation values and gradients "
        f"against the element-wise median of all libraries, QFT states amplitude by amplitude against the "
        f"closed form exp(2πi·x·k/2^n)/2^(n/2). Every row was checked the same way at its own size from its "
        f"warm-up run; the tolerance is {meta['tolerance']:g} (absolute).",
        "",
        "A cell is the median time and, in brackets, the peak resident memory that the measurement added to "
        "its process after the imports. Ratio = this library's time / the best peer's time: at most 1.00 "
        "means at least as fast as every peer; bold means slower.",
        "",
        f"Python {meta['python']}. Peers: {versions}.",
    ]
    for key in SECTIONS:
        key_rows = [row for row in rows if row["key"] == key]
        if not key_rows:
            continue
        title, subtitle = SECTIONS[key]
        parts += ["", f"## {title}", ""] + ([INTRO[key], ""] if key in INTRO else []) + [table(key_rows, libs)]
        # Sampling and operator rows are a few unrelated sizes: their tables say all a plot would.
        if subtitle:
            image = f"results/{key}.png"
            plot(key, key_rows, libs, os.path.join(out_dir, image))
            parts += ["", f"![{title}]({image})"]
    parts += ["", "## Where this library is slower than the best peer", ""]
    parts += slower_lines(rows) or ["Nowhere: the ratio is at most 1.00 on every row."]
    if meta.get("notes"):
        parts += ["", "## Notes", "", meta["notes"].strip()]
    measured_apart = sections_measured_apart(out_dir)
    if measured_apart:
        parts += ["", renumbered(measured_apart, len(SECTIONS) + 1)]
    parts += ["", "## What is timed", "",
              "Circuits, observables and devices are built once, outside the timing; a timed run binds the "
              "parameter values and computes the result, Python overhead included.", ""]
    for workload, entries in TIMED.items():
        for lib, text in entries.items():
            if lib in libs:
                parts.append(f"- {workload}, {TITLES[lib]}: {text}")
    parts += ["", "Qulacs rotates by exp(+iθP/2): its adapter negates the angles and the gradients, so every "
              "library computes the same function of the same parameters. PennyLane numbers its wires from "
              "the most significant bit: its adapter runs qubit q on wire n−1−q.", ""]
    with open(os.path.join(out_dir, "RESULTS.md"), "w") as f:
        f.write("\n".join(parts))


def main():
    parser = argparse.ArgumentParser(description="Rewrites RESULTS.md and the plots from a results.json.")
    parser.add_argument("results", help="results.json written by run.py")
    parser.add_argument("--notes", help="a markdown file to add as the page's notes")
    args = parser.parse_args()
    with open(args.results) as f:
        data = json.load(f)
    if args.notes:
        with open(args.notes) as f:
            data["meta"]["notes"] = f.read()
        with open(args.results, "w") as f:
            json.dump(data, f, indent=1)
    write_report(data["meta"], data["rows"], os.path.dirname(os.path.dirname(os.path.abspath(args.results))))


if __name__ == "__main__":
    main()
