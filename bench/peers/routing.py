"""Routing against the peer's transpiler, for the routing section of bench/RESULTS.md: QFT-n and random
two-local circuits on a 127-qubit heavy-hexagon chip and an 11 x 11 grid, this library's
`transpile(prog, edges, {}, 2, {"CNOT", "U3"})` (timed by bench/RoutingBench.cpp) beside the peer's
`transpile` at optimisation level 2 with SABRE layout and routing, basis {cx, u}, the same coupling edges
and a fixed seed. Chips and circuits come from RoutingBench itself, so both sides route the same input.

Before timing, both sides' results are checked: every two-qubit gate on a coupling edge (every size), and
at n = 6, 8, 10 the routed circuit applied to random placed states equals the input's output placed by
the final layout, up to one global phase (a dense simulation written here, apart from both libraries).

Usage (in the peers' environment, after building RoutingBench):
    RAYON_NUM_THREADS=2 OMP_NUM_THREADS=1 <peers venv>/bin/python bench/peers/routing.py \
        --routing-bench build/bench/RoutingBench
It rewrites the section between the routing markers of bench/RESULTS.md (added before "What is timed"
the first time) and the plots bench/results/routing-*.png.
"""

import argparse
import datetime
import json
import os
import platform
import statistics
import subprocess
import time

import numpy as np
import qiskit
from qiskit import QuantumCircuit, transpile
from qiskit.quantum_info import Operator
from qiskit.transpiler import CouplingMap

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

CHIPS = {"heavy-hex": "heavy hexagon, 127 qubits", "grid": "11 x 11 grid, 121 qubits"}
KINDS = {"qft": "QFT-n", "two-local": "two-local, 10 layers"}
SEED = 2026
BEGIN, END = "<!-- routing begin -->", "<!-- routing end -->"


def tool(bench, *args):
    return json.loads(subprocess.check_output([bench, *map(str, args)]))


def peer_circuit(n, gates):
    circuit = QuantumCircuit(n)
    for gate in gates:
        name, q, p = gate["name"], gate["qubits"], gate["params"]
        if name == "H":
            circuit.h(q[0])
        elif name == "CP":
            circuit.cp(p[0], q[0], q[1])
        elif name == "RY":
            circuit.ry(p[0], q[0])
        elif name == "RZ":
            circuit.rz(p[0], q[0])
        elif name == "CNOT":
            circuit.cx(q[0], q[1])
        else:
            raise ValueError(f"no peer gate for {name}")
    return circuit


def apply(state, matrix, bits):
    """Applies `matrix`, whose index bit j belongs to state bit bits[j], to a flat state vector."""
    k = int(np.log2(state.size))
    tensor = state.reshape([2] * k)
    axes = [k - 1 - b for b in reversed(bits)]  # most significant matrix bit first, as a C-order reshape
    m = len(bits)
    block = matrix.reshape([2] * (2 * m))
    moved = np.tensordot(block, tensor, axes=(list(range(m, 2 * m)), axes))
    return np.moveaxis(moved, list(range(m)), axes).reshape(-1)


def our_gates(gates):
    """(matrix, qubits) pairs of a RoutingBench gate list: the matrix is over the qubits ascending."""
    return [(np.array([complex(*e) for e in g["matrix"]]).reshape(2 ** len(g["qubits"]), -1), sorted(g["qubits"]))
            for g in gates]


def peer_gates(circuit):
    return [(Operator(i.operation).data, [circuit.find_bit(q).index for q in i.qubits]) for i in circuit.data]


def placed_distance(n, input_gates, output_gates, start, final, rng, limit=22):
    """Largest deviation of the routed circuit on placed random states from the placed output of the
    input, after one global phase; None when too many physical qubits are touched to simulate."""
    touched = sorted({q for _, qs in output_gates for q in qs} | set(start.values()) | set(final.values()))
    if len(touched) > limit:
        return None
    bit = {q: k for k, q in enumerate(touched)}

    def place(state, where):
        placed = np.zeros(2 ** len(touched), dtype=complex)
        for index in range(state.size):
            target = sum(1 << bit[where[j]] for j in range(n) if (index >> j) & 1)
            placed[target] = state[index]
        return placed

    worst, phase = 0.0, None
    for _ in range(2):
        psi = rng.normal(size=2 ** n) + 1j * rng.normal(size=2 ** n)
        psi /= np.linalg.norm(psi)
        expected = psi
        for matrix, qubits in input_gates:
            expected = apply(expected, matrix, qubits)
        expected = place(expected, final)
        actual = place(psi, start)
        for matrix, qubits in output_gates:
            actual = apply(actual, matrix, [bit[q] for q in qubits])
        if phase is None:
            overlap = np.vdot(expected, actual)
            phase = overlap / abs(overlap)
        worst = max(worst, np.max(np.abs(actual - phase * expected)))
    return worst


def off_edges(gates, edges):
    coupled = {tuple(e) for e in edges} | {(b, a) for a, b in edges}
    return sum(1 for _, qubits in gates if len(qubits) == 2 and tuple(qubits) not in coupled)


def peer_transpile(circuit, edges, callback=None):
    return transpile(circuit, coupling_map=CouplingMap(edges), basis_gates=["cx", "u"], optimization_level=2,
                     seed_transpiler=SEED, layout_method="sabre", routing_method="sabre", callback=callback)


def peer_measure(circuit, edges, runs):
    swaps = {}

    def record(pass_, dag, **_):
        if pass_.name() in ("SabreLayout", "SabreSwap"):
            swaps["count"] = dag.count_ops().get("swap", 0)

    out = peer_transpile(circuit, edges, record)
    wall, cpu = [], []
    for _ in range(runs):
        w, c = time.perf_counter(), time.process_time()
        peer_transpile(circuit, edges)
        wall.append(time.perf_counter() - w)
        cpu.append(time.process_time() - c)
    ops = out.count_ops()
    two_qubit = sum(1 for i in out.data if i.operation.num_qubits == 2)
    assert ops.get("swap", 0) == 0 and set(ops) <= {"cx", "u"}, ops
    return {"swaps": swaps["count"], "two_qubit": two_qubit, "depth": out.depth(), "gates": len(out.data),
            "wall": statistics.median(wall), "cpu": statistics.median(cpu),
            "off_edges": off_edges(peer_gates(out), edges)}


def check(bench, chips, sizes, rng):
    lines = []
    for chip, edges in chips.items():
        for kind in KINDS:
            for n in sizes:
                gates = tool(bench, "--circuit", kind, n)["gates"]
                circuit = peer_circuit(n, gates)
                mine = our_gates(gates)
                same_input = placed_distance(n, mine, peer_gates(circuit), {q: q for q in range(n)},
                                             {q: q for q in range(n)}, rng)
                routed = tool(bench, "--route", chip, kind, n)
                ours = placed_distance(n, mine, our_gates(routed["gates"]),
                                       {int(k): v for k, v in routed["start"].items()},
                                       {int(k): v for k, v in routed["final"].items()}, rng)
                out = peer_transpile(circuit, edges)
                start = out.layout.initial_index_layout(filter_ancillas=True)
                final = out.layout.final_index_layout(filter_ancillas=True)
                peer = placed_distance(n, mine, peer_gates(out), dict(enumerate(start)), dict(enumerate(final)), rng)
                bad = off_edges(our_gates(routed["gates"]), edges), off_edges(peer_gates(out), edges)
                lines.append(f"{chip} {kind} n={n}: inputs agree to {same_input:.1e}; routed results deviate by "
                             f"{fmt_deviation(ours)} (ours) and {fmt_deviation(peer)} (peer); "
                             f"two-qubit gates off the edges: {bad[0]} / {bad[1]}")
                print(lines[-1], flush=True)
                if same_input > 1e-9 or ours is None or ours > 1e-9 or peer is None or peer > 1e-9 or any(bad):
                    raise SystemExit("check failed: " + lines[-1])
    return lines


def fmt_deviation(value):
    return "n/a (too many qubits)" if value is None else f"{value:.1e}"


def ours_measure(bench, chip, kind, n, runs, min_time):
    pattern = f"^transpile/{chip}/{kind}/{n}/"
    output = subprocess.check_output([bench, f"--benchmark_filter={pattern}", "--benchmark_format=json",
                                      f"--benchmark_repetitions={runs}",
                                      f"--benchmark_min_time={min_time}", "--benchmark_report_aggregates_only=true"])
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("aggregate_name", "median" if runs == 1 else None) != "median":
            continue
        if entry.get("error_occurred"):
            raise SystemExit(f"{entry['run_name']}: {entry.get('error_message')}")
        scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[entry["time_unit"]]
        return {"swaps": entry["swaps"], "two_qubit": entry["two_qubit"], "depth": entry["depth"],
                "gates": entry["gates"], "wall": entry["real_time"] * scale, "cpu": entry["cpu_time"] * scale}
    raise SystemExit(f"RoutingBench gave no row for {pattern}")


def fmt_time(seconds):
    return f"{seconds * 1e3:.0f} ms" if seconds < 10 else f"{seconds:.1f} s"


def cell(ours, peer, key, bold_above=1.0):
    ratio = ours[key] / peer[key] if peer[key] else float("inf")
    text = f"{ratio:.2f}"
    return f"**{text}**" if ratio > bold_above else text


def table(rows, chip):
    head = ["circuit", "n", "SWAPs (ours / peer)", "ratio", "2q gates (ours / peer)", "ratio",
            "depth (ours / peer)", "ratio", "wall time (ours / peer)", "ratio", "CPU time (ours / peer)"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for (c, kind, n), (ours, peer) in sorted(rows.items(), key=lambda r: (list(KINDS).index(r[0][1]), r[0][2])):
        if c != chip:
            continue
        lines.append("| " + " | ".join([
            KINDS[kind].split(",")[0], str(n),
            f"{ours['swaps']:,.0f} / {peer['swaps']:,}", cell(ours, peer, "swaps"),
            f"{ours['two_qubit']:,.0f} / {peer['two_qubit']:,}", cell(ours, peer, "two_qubit"),
            f"{ours['depth']:,.0f} / {peer['depth']:,}", cell(ours, peer, "depth"),
            f"{fmt_time(ours['wall'])} / {fmt_time(peer['wall'])}", cell(ours, peer, "wall", 2.0),
            f"{fmt_time(ours['cpu'])} / {fmt_time(peer['cpu'])}"]) + " |")
    return "\n".join(lines)


def plot(rows, chip, path):
    fig, axes = plt.subplots(1, 3, figsize=(13, 4))
    for kind, style in zip(KINDS, ["-", "--"]):
        for who, color in (("ours", "C0"), ("peer", "C1")):
            points = sorted((n, row[0 if who == "ours" else 1]) for (c, k, n), row in rows.items()
                            if c == chip and k == kind)
            xs = [n for n, _ in points]
            label = f"{'vodovere3' if who == 'ours' else 'qiskit'}, {KINDS[kind]}"
            width = 2.2 if who == "ours" else 1.2
            for ax, key in zip(axes, ("swaps", "two_qubit", "wall")):
                ax.plot(xs, [r[key] for _, r in points], style, marker="o", color=color, label=label,
                        linewidth=width)
    for ax, title in zip(axes, ("SWAPs inserted by routing", "two-qubit gates after level 2", "wall time [s]")):
        ax.set_yscale("log")
        ax.set_xlabel("qubits n")
        ax.set_title(title, fontsize=10)
        ax.grid(True, which="both", alpha=0.3)
    axes[0].legend(fontsize=7)
    fig.suptitle(f"Routing onto the {CHIPS[chip]}", fontsize=11)
    fig.tight_layout()
    fig.savefig(path, dpi=110)
    plt.close(fig)


def write_section(results_md, section):
    with open(results_md) as f:
        page = f.read()
    block = f"{BEGIN}\n{section.strip()}\n{END}"
    if BEGIN in page:
        page = page[:page.index(BEGIN)] + block + page[page.index(END) + len(END):]
    else:
        anchor = page.index("## What is timed")
        page = page[:anchor] + block + "\n\n" + page[anchor:]
    with open(results_md, "w") as f:
        f.write(page)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--routing-bench", default="build/bench/RoutingBench")
    parser.add_argument("--sizes", default="16,27,40,64,100")
    parser.add_argument("--check-sizes", default="6,8,10")
    parser.add_argument("--runs", type=int, default=3, help="timed runs per row, median reported")
    parser.add_argument("--min-time", default="0.1", help="RoutingBench's --benchmark_min_time per repetition")
    parser.add_argument("--notes", help="a markdown file appended to the section")
    parser.add_argument("--results", default="bench/RESULTS.md")
    args = parser.parse_args()
    bench = args.routing_bench
    rng = np.random.default_rng(SEED)
    chips = {chip: tool(bench, "--chip", chip)["edges"] for chip in CHIPS}
    load_start = os.getloadavg()[0]
    checks = check(bench, chips, [int(n) for n in args.check_sizes.split(",")], rng)

    sizes = [int(n) for n in args.sizes.split(",")]
    # Row by row, the two sides one after the other, so that both meet about the same load.
    rows = {}
    for chip, edges in chips.items():
        for kind in KINDS:
            for n in sizes:
                circuit = peer_circuit(n, tool(bench, "--circuit", kind, n)["gates"])
                peer = peer_measure(circuit, edges, args.runs)
                if peer["off_edges"]:
                    raise SystemExit(f"peer result off the edges: {chip} {kind} {n}")
                rows[(chip, kind, n)] = (ours_measure(bench, chip, kind, n, args.runs, args.min_time), peer)
                print(chip, kind, n, rows[(chip, kind, n)], flush=True)
    load_end = os.getloadavg()[0]

    out_dir = os.path.dirname(os.path.abspath(args.results))
    commit = subprocess.check_output(["git", "rev-parse", "--short", "HEAD"], text=True).strip()
    parts = [
        "## 14. Routing onto heavy-hexagon and grid chips",
        "",
        f"Measured {datetime.datetime.now():%Y-%m-%d %H:%M} at commit {commit} plus the routing benchmark, on the "
        f"shared 8-core machine (load average {load_start:.0f} when the checks began, {load_end:.0f} at the end: "
        "read the ratios, not the absolute times). This library: `bench/RoutingBench.cpp` (Google Benchmark, "
        f"median of {args.runs} repetitions), the main entry `transpile(prog, edges, {{}}, 2, {{\"CNOT\", \"U3\"}})`: "
        "unrolling, level-2 resynthesis, the subgraph-embedding layout, the two SABRE routing trials (on two "
        "threads, both run to completion, the one with fewer SWAPs kept), level-2 resynthesis again and "
        f"translation. Peer: qiskit {qiskit.__version__}, `transpile(circuit, coupling_map=..., "
        "basis_gates=[\"cx\", \"u\"], optimization_level=2, layout_method=\"sabre\", routing_method=\"sabre\", "
        f"seed_transpiler={SEED})`, median of {args.runs} runs after one untimed run, its threads capped at "
        f"{os.environ.get('RAYON_NUM_THREADS', 'its default')} (RAYON_NUM_THREADS) to match our two routing "
        "threads. Both sides get the same circuits and coupling edges, which `bench/peers/routing.py` reads "
        "from RoutingBench. QFT-n is the H and controlled-phase ladder without the closing qubit reversal "
        "and without the phases between qubits more than 20 apart (angles below π/2^20: the peer removes "
        "them as identities before it routes, ours keeps every gate that is not the identity, so uncut the "
        "two would route different circuits); two-local is 10 layers of RY and RZ on every qubit followed by "
        "CNOTs on a random pairing of all qubits (splitmix64, fixed seed).",
        "",
        "SWAPs: the SWAP gates the router inserted (ours: counted in the DAG after the routing pass; the peer: "
        "in the DAG after its SabreLayout pass, which routes). Two-qubit gates (CNOT / cx) and depth (every "
        "gate counted) are those of the final result. CPU time is the whole process's, all threads.",
        "",
        f"Command: `RAYON_NUM_THREADS={os.environ.get('RAYON_NUM_THREADS', '')} OMP_NUM_THREADS=1 "
        f"build/peers-venv/bin/python bench/peers/routing.py --routing-bench {bench} --sizes {args.sizes} "
        f"--runs {args.runs}" + (f" --notes {args.notes}" if args.notes else "") +
        f"` (Python {platform.python_version()}).",
        "",
        "Checks before timing (both results, at each chip, circuit and n = " + args.check_sizes + "):",
        "",
    ]
    parts += [f"- {line}" for line in checks]
    parts += ["", "At every timed size both results have every two-qubit gate on a coupling edge."]
    for chip in CHIPS:
        image = f"results/routing-{chip}.png"
        plot(rows, chip, os.path.join(out_dir, image))
        parts += ["", f"### {CHIPS[chip].capitalize()}", "", table(rows, chip), "", f"![routing, {chip}]({image})"]
    parts += ["", "Ratios are ours / peer; bold: above 1.00 for the counts, above 2.00 for the wall time."]
    if args.notes:
        with open(args.notes) as f:
            parts += ["", f.read().strip()]
    with open(os.path.join(out_dir, "results", "routing.json"), "w") as f:
        json.dump({"rows": [{"chip": c, "kind": k, "n": n, "ours": o, "peer": p}
                            for (c, k, n), (o, p) in sorted(rows.items())]}, f, indent=1)
    write_section(args.results, "\n".join(parts))


if __name__ == "__main__":
    main()
