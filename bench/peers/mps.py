"""Times this library's MPS backend (the C++ benchmark bench/MPSBench.cpp) against Qiskit Aer's
matrix_product_state method on the same circuits, checks the fidelity between the two final states, and
writes the section "Matrix-product states" of bench/RESULTS.md (kept in bench/results/mps.md, which
report.py adds to the page whenever it rewrites it).

    build/peers-venv/bin/python bench/peers/mps.py --mps-bench build/bench/MPSBench [--threads 1] [--runs 5]

Rows: GHZ at n = 32, 64, 128, 256 (H, then CNOT down the chain) and 10 Trotter steps of a transverse-field
Ising chain at n = 32, 64 (per step RZZ(2 J dt) on the even bonds, then the odd ones, then RX(2 h dt) on
every qubit; J = h = 1, dt = 0.2, from |0...0>). Each library keeps the bonds its own truncation rule
leaves: this library drops singular values at or below 1e-9, Aer runs with its defaults. Each measurement
runs in a fresh process: one warm-up, then the median of the timed runs, and the peak resident memory the
measurement added to its process.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from timing import current_rss_bytes, median_seconds, peak_rss_bytes  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
ROWS = [("ghz", n) for n in (32, 64, 128, 256)] + [("ising", n) for n in (32, 64)]
BENCH_NAMES = {"ghz": "BM_MPSGhz", "ising": "BM_MPSIsing"}
STEPS, DT = 10, 0.2
FIDELITY_GOAL = 1 - 1e-8
BEGIN, END = "<!-- mps begin -->", "<!-- mps end -->"


def circuit(kind, n):
    from qiskit import QuantumCircuit

    qc = QuantumCircuit(n)
    if kind == "ghz":
        qc.h(0)
        for q in range(n - 1):
            qc.cx(q, q + 1)
    else:
        for _ in range(STEPS):
            for parity in (0, 1):
                for q in range(parity, n - 1, 2):
                    qc.rzz(2 * DT, q, q + 1)
            for q in range(n):
                qc.rx(2 * DT, q)
    qc.save_matrix_product_state(label="mps")
    return qc


def aer_worker(kind, n, runs, threads, out):
    """One peer measurement in this process; the final chain goes to out + '.npz'."""
    import qiskit_aer
    from qiskit_aer import AerSimulator

    baseline = current_rss_bytes()
    sim = AerSimulator(method="matrix_product_state", max_parallel_threads=threads)
    qc = circuit(kind, n)
    last = {"result": sim.run(qc).result()}

    def run():
        last["result"] = sim.run(qc).result()

    median, times = median_seconds(run, runs)
    gammas, lambdas = last["result"].data(0)["mps"]
    arrays = {}
    for q, (g0, g1) in enumerate(gammas):
        arrays[f"g{q}"] = np.stack([np.asarray(g0), np.asarray(g1)])
    for b, values in enumerate(lambdas):
        arrays[f"l{b}"] = np.asarray(values, dtype=float)
    np.savez(out + ".npz", **arrays)
    with open(out, "w") as f:
        json.dump({"version": f"qiskit-aer {qiskit_aer.__version__}", "median": median, "times": times,
                   "peak_bytes": peak_rss_bytes() - baseline,
                   "max_bond": max([len(v) for v in lambdas] or [1])}, f)


def read_aer_chain(path, n):
    data = np.load(path + ".npz")
    return [data[f"g{q}"] for q in range(n)], [data[f"l{b}"] for b in range(n - 1)]


def read_our_chain(path):
    """The chain MPSBench wrote: see the header of bench/MPSBench.cpp."""
    raw = open(path, "rb").read()
    pos = 0

    def words(count):
        nonlocal pos
        values = np.frombuffer(raw, dtype="<u8", count=count, offset=pos)
        pos += 8 * count
        return values

    n = int(words(1)[0])
    gammas, lambdas = [], []
    for _ in range(n):
        rows, cols = (int(v) for v in words(2))
        entries = np.frombuffer(raw, dtype="<c16", count=2 * rows * cols, offset=pos).reshape(2, rows, cols)
        pos += 16 * 2 * rows * cols
        gammas.append(entries)
    for _ in range(n - 1):
        size = int(words(1)[0])
        lambdas.append(np.frombuffer(raw, dtype="<f8", count=size, offset=pos))
        pos += 8 * size
    return gammas, lambdas


def overlap(a, b):
    """<a|b> of two chains in Vidal form, site q holding qubit q, by one transfer matrix along the chain."""
    (ga, la), (gb, lb) = a, b
    transfer = np.ones((1, 1), dtype=complex)
    for q in range(len(ga)):
        xa, xb = ga[q], gb[q]
        if q + 1 < len(ga):
            xa = xa * la[q][None, None, :]
            xb = xb * lb[q][None, None, :]
        transfer = sum(xa[v].conj().T @ transfer @ xb[v] for v in (0, 1))
    return transfer[0, 0]


def fidelity(a, b):
    return float(abs(overlap(a, b)) ** 2 / (abs(overlap(a, a)) * abs(overlap(b, b))))


def run_ours(bench, kind, n, runs, env, folder):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        cmd = [bench, f"--benchmark_filter=^{BENCH_NAMES[kind]}/{n}/", f"--benchmark_repetitions={runs}",
               "--benchmark_min_time=1e-9", f"--benchmark_out={out.name}", "--benchmark_out_format=json"]
        subprocess.run(cmd, env=dict(env, VANTOR3_MPS_DUMP=folder), check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        reps = [b for b in json.load(open(out.name))["benchmarks"] if b.get("run_type") == "iteration"]
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[reps[0]["time_unit"]]
    times = [b["real_time"] * scale for b in reps]
    return {"version": "C++ MPSBench", "median": statistics.median(times), "times": times,
            "peak_bytes": int(max(b["peak_bytes"] for b in reps)), "max_bond": int(reps[0]["max_bond"])}


def run_peer(kind, n, runs, threads, env, folder):
    out = os.path.join(folder, f"aer-{kind}-{n}.json")
    cmd = [sys.executable, os.path.abspath(__file__), "--worker", kind, str(n), "--runs", str(runs),
           "--threads", str(threads), "--out", out]
    subprocess.run(cmd, env=env, check=True)
    return json.load(open(out)), out


def fmt_time(seconds):
    return f"{seconds * 1e3:.3g} ms" if seconds < 1 else f"{seconds:.3g} s"


def fmt_bytes(count):
    return f"{count / 2**20:.1f} MiB"


def markdown(meta, rows):
    lines = [BEGIN, "## 8. Matrix-product states", "",
             f"Measured {meta['date']} at commit {meta['commit']}, {meta['threads']} thread(s), one warm-up then the "
             f"median of {meta['runs']} runs, each library in a fresh process (load average {meta['load']:.1f} "
             "at the start: the machine was shared). This library: `bench/MPSBench.cpp` driving `QStateMPS` "
             "through its gate entry points (singular values at or below 1e-9 dropped). Peer: "
             f"{meta['peer']}, `AerSimulator(method=\"matrix_product_state\")` with its default truncation, "
             "the circuit run with `save_matrix_product_state` and the chain returned to Python. Fidelity: "
             "|<a|b>|^2 / (<a|a><b|b>) between the two final chains.", "",
             f"Command: `{meta['command']}`", "",
             "| workload | n | vodovere3 | qiskit-aer MPS | ratio | largest bond (ours / Aer) | fidelity |",
             "|---|---|---|---|---|---|---|"]
    for row in rows:
        ours, peer = row["ours"], row["peer"]
        ratio = ours["median"] / peer["median"]
        shown = f"**{ratio:.2f}**" if ratio > 1 else f"{ratio:.2f}"
        lines.append(f"| {row['kind']} | {row['n']} | {fmt_time(ours['median'])} ({fmt_bytes(ours['peak_bytes'])}) | "
                     f"{fmt_time(peer['median'])} ({fmt_bytes(peer['peak_bytes'])}) | {shown} | "
                     f"{ours['max_bond']} / {peer['max_bond']} | 1 - {1 - row['fidelity']:.1e} |")
    if meta.get("notes"):
        lines += ["", meta["notes"].strip()]
    lines.append(END)
    return "\n".join(lines) + "\n"


def splice(page_path, section):
    page = open(page_path).read() if os.path.exists(page_path) else ""
    if BEGIN in page and END in page:
        head, rest = page.split(BEGIN, 1)
        page = head + section.rstrip("\n") + rest.split(END, 1)[1]
    elif "## What is timed" in page:
        head, tail = page.split("## What is timed", 1)
        page = head + section + "\n## What is timed" + tail
    else:
        page += "\n" + section
    with open(page_path, "w") as f:
        f.write(page)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--worker", nargs=2, metavar=("KIND", "N"), help=argparse.SUPPRESS)
    parser.add_argument("--out", help=argparse.SUPPRESS)
    parser.add_argument("--mps-bench", help="the MPSBench executable")
    parser.add_argument("--threads", type=int, default=1)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--notes", help="a markdown file to add below the table")
    args = parser.parse_args()
    if args.worker:
        aer_worker(args.worker[0], int(args.worker[1]), args.runs, args.threads, args.out)
        return 0
    env = dict(os.environ, OMP_NUM_THREADS=str(args.threads))
    load = os.getloadavg()[0]
    rows = []
    with tempfile.TemporaryDirectory() as folder:
        for kind, n in ROWS:
            ours = run_ours(args.mps_bench, kind, n, args.runs, env, folder)
            peer, peer_out = run_peer(kind, n, args.runs, args.threads, env, folder)
            f = fidelity(read_our_chain(os.path.join(folder, f"{kind}-{n}.bin")), read_aer_chain(peer_out, n))
            rows.append({"kind": kind, "n": n, "ours": ours, "peer": peer, "fidelity": f})
            print(f"{kind:6} n={n:3}  ours {fmt_time(ours['median']):>9} bond {ours['max_bond']:3}   "
                  f"aer {fmt_time(peer['median']):>9} bond {peer['max_bond']:3}   fidelity 1 - {1 - f:.1e}",
                  flush=True)
    commit = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"], capture_output=True, text=True)
    meta = {"date": time.strftime("%Y-%m-%d %H:%M"), "commit": commit.stdout.strip(), "threads": args.threads,
            "runs": args.runs, "load": load, "peer": rows[0]["peer"]["version"],
            "command": "python bench/peers/mps.py " + " ".join(a for a in sys.argv[1:])}
    if args.notes:
        meta["notes"] = open(args.notes).read()
    results = os.path.join(ROOT, "bench", "results")
    os.makedirs(results, exist_ok=True)
    with open(os.path.join(results, "mps.json"), "w") as f:
        json.dump({"meta": meta, "rows": rows}, f, indent=1)
    section = markdown(meta, rows)
    with open(os.path.join(results, "mps.md"), "w") as f:
        f.write(section)
    splice(os.path.join(ROOT, "bench", "RESULTS.md"), section)
    failed = [(r["kind"], r["n"]) for r in rows if not r["fidelity"] >= FIDELITY_GOAL]
    if failed:
        print(f"Fidelity below {FIDELITY_GOAL}: {failed}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
