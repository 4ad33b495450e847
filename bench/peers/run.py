"""Runs every workload on this library and on the peer simulators, checks that they agree, and writes
the results page with one plot per workload.

Each measurement runs in a fresh worker process, so that its peak memory is its own and a library's
thread pool or caches never carry over to another library. Usage: bench/peers/run.sh [--quick] [...].
"""

import argparse
import datetime
import json
import os
import platform
import shlex
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from libs import OURS, WORKLOADS  # noqa: E402
from report import write_report  # noqa: E402
from workloads import NOISE_LAYERS, SAMPLE_SHOTS, Ansatz, noisy_exact_terms, sampling_deviation  # noqa: E402

TOLERANCE = 1e-8

SIZES = {
    "full": {
        "expval_n": [12, 16, 20, 22, 24],
        "expval_layers": 4,
        "grad_n": [12, 16, 20, 22],
        "grad_layers": [2, 8],
        "qft_n": [20, 24, 26],
        "sweep_n": 16,
        "sweep_layers": [1, 2, 4, 8, 16, 32],
        "noisy_n": [8, 12, 16],
        "shots": 200,
        "sample_n": [20],
        "pauli_terms": 100_000,
        "product_terms": 1000,
    },
    "quick": {
        "expval_n": [8, 10, 12],
        "expval_layers": 4,
        "grad_n": [8, 10],
        "grad_layers": [2, 8],
        "qft_n": [10, 12, 14],
        "sweep_n": 8,
        "sweep_layers": [1, 2, 4, 8],
        "noisy_n": [6, 8],
        "shots": 200,
        "sample_n": [12],
        "pauli_terms": 2000,
        "product_terms": 100,
    },
}

# Small enough to run in seconds, large enough that every gate kind and term kind appears.
PREFLIGHT = {"n": 6, "layers": 2}

# The checks of the workloads whose results are statistical or large: (workload, n, layers, shots). The
# noisy estimates are held against the exact density matrix, with enough shots to make the tolerance
# 5 / sqrt(shots) tight; sampling needs 2^n well below the shots for the distance to mean anything.
PREFLIGHT_SPECS = {
    "noisy": [("noisy", 6, NOISE_LAYERS, 20_000)],
    "sampling": [("sample_ghz", 10, 0, 1_000_000), ("sample_random", 10, 0, 1_000_000)],
    "pauli": [("pauli_build", 1000, 4, 0), ("pauli_build", 1000, 64, 0), ("pauli_product", 100, 4, 0)],
}

# Rows whose numbers this library gets from a C++ benchmark rather than from its Python package.
CPP_ROWS = ("qft", "sample_ghz", "sample_random")

# The noisy estimates are held against the exact values up to this size, against the other libraries above.
NOISY_EXACT_MAX_N = 8


def int_list(text):
    return [int(v) for v in text.split(",") if v]


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quick", action="store_true", help="small sizes, to try the whole run out")
    parser.add_argument("--threads", type=int, default=os.cpu_count(), help="threads for every library")
    parser.add_argument("--runs", type=int, default=5, help="timed runs per measurement (median reported)")
    parser.add_argument("--timeout", type=float, default=300.0,
                        help="seconds one measurement (warm-up and timed runs) may take; a library that exceeds "
                             "it, or is estimated to, skips the larger sizes of that series")
    parser.add_argument("--libs", default=",".join(WORKLOADS), help="comma-separated adapters to run")
    parser.add_argument("--workloads", default="expval,gradient,qft,sweep,noisy,sampling,pauli",
                        help="comma-separated workloads")
    for key in SIZES["full"]:
        kind = int_list if isinstance(SIZES["full"][key], list) else int
        parser.add_argument("--" + key.replace("_", "-"), type=kind, help=f"overrides {key}")
    parser.add_argument("--qft-bench", help="the QftBench executable that times this library's QFT")
    parser.add_argument("--sampling-bench", help="the SamplingBench executable that times this library's sampling")
    parser.add_argument("--out-dir", help="where RESULTS.md goes, with the plots and the raw numbers in results/ "
                                          "(default: bench/ for a full run, build/peers-quick/ for --quick)")
    parser.add_argument("--command", help="the command line to record on the results page")
    parser.add_argument("--notes", help="a markdown file to add to the results page as its notes")
    parser.add_argument("--peers-from", help="the results.json of an earlier run to re-time only the libraries in "
                                             "--libs against: every other library's cells, and the workloads not "
                                             "run now, are kept from it, and the page says which run they are from")
    return parser.parse_args()


def thread_env(threads):
    env = dict(os.environ)
    for var in ("OMP_NUM_THREADS", "MKL_NUM_THREADS", "OPENBLAS_NUM_THREADS", "NUMEXPR_NUM_THREADS",
                "RAYON_NUM_THREADS", "QULACS_NUM_THREADS"):
        env[var] = str(threads)
    return env


def run_python(lib, workload, n, layers, runs, args, env, shots=0):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        cmd = [sys.executable, os.path.join(HERE, "worker.py"), "--lib", lib, "--workload", workload,
               "--n", str(n), "--layers", str(layers), "--runs", str(runs), "--threads", str(args.threads),
               "--shots", str(shots), "--out", out.name]
        status = run_process(cmd, env, args.timeout)
        if status is not None:
            return status
        with open(out.name) as f:
            return {"status": "ok", **json.load(f)}


def run_qft_bench(n, runs, args, env):
    if not args.qft_bench:
        return {"status": "error", "error": "no --qft-bench given"}
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        cmd = [args.qft_bench, f"--benchmark_filter=^BM_QftFinalState/{n}/",
               f"--benchmark_repetitions={runs}", f"--benchmark_out={out.name}", "--benchmark_out_format=json"]
        status = run_process(cmd, env, args.timeout)
        if status is not None:
            return status
        with open(out.name) as f:
            text = f.read()
    reps = [b for b in json.loads(text)["benchmarks"] if b.get("run_type") == "iteration"] if text else []
    if len(reps) != runs:
        return {"status": "error", "error": f"QftBench reported {len(reps)} runs for n={n}"}
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[reps[0]["time_unit"]]
    times = [b["real_time"] * scale for b in reps]
    return {"status": "ok", "version": "C++ QftBench", "median": float(np.median(times)), "times": times,
            "peak_bytes": int(max(b["peak_bytes"] for b in reps)),
            "check": {"max_err": max(b["max_err"] for b in reps)}}


def run_sampling_bench(workload, n, shots, runs, args, env):
    """Times this library's sampling in SamplingBench and checks the counts of its last run."""
    if not args.sampling_bench:
        return {"status": "error", "error": "no --sampling-bench given"}
    name = {"sample_ghz": "BM_SampleGhz", "sample_random": "BM_SampleRandom"}[workload]
    with tempfile.NamedTemporaryFile(suffix=".json") as out, tempfile.NamedTemporaryFile(suffix=".txt") as counts:
        cmd = [args.sampling_bench, f"--benchmark_filter=^{name}/{n}/{shots}/", f"--benchmark_repetitions={runs}",
               f"--benchmark_out={out.name}", "--benchmark_out_format=json", f"--counts_out={counts.name}"]
        status = run_process(cmd, env, args.timeout)
        if status is not None:
            return status
        text = out.read().decode()
        histogram = np.zeros(1 << n, dtype=np.int64)
        for line in counts.read().decode().splitlines():
            bits, count = line.split()
            histogram[int(bits, 2)] = int(count)
    reps = [b for b in json.loads(text)["benchmarks"] if b.get("run_type") == "iteration"] if text else []
    if len(reps) != runs:
        return {"status": "error", "error": f"SamplingBench reported {len(reps)} runs for n={n}"}
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[reps[0]["time_unit"]]
    times = [b["real_time"] * scale for b in reps]
    deviation, tolerance = sampling_deviation(workload, n, histogram)
    return {"status": "ok", "version": "C++ SamplingBench", "median": float(np.median(times)), "times": times,
            "peak_bytes": int(max(b["peak_bytes"] for b in reps)),
            "check": {"deviation": deviation, "tolerance": tolerance}}


def run_process(cmd, env, timeout):
    """Runs a measurement; returns None on success, else a failed result."""
    try:
        proc = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        return {"status": "timeout", "error": f"over {timeout:.0f} s"}
    if proc.returncode != 0:
        lines = [line for line in proc.stderr.strip().splitlines() if line.strip()]
        return {"status": "error", "error": lines[-1] if lines else f"exit code {proc.returncode}"}
    return None


def check_row(row):
    """Marks every library whose numbers differ from the others' by more than the tolerance.

    QFT states are held against the closed form; expectations and gradients against the element-wise
    median of all libraries, so that one wrong library cannot move the reference far. Noisy estimates
    per term are held against the exact values where the density matrix is small, else against the
    median, with 5 / sqrt(shots) (five standard deviations of a mean of +-1 outcomes); sampled
    distributions carry their own deviation and tolerance (workloads.sampling_deviation).
    """
    ok = {lib: r for lib, r in row["results"].items() if r["status"] == "ok"}
    for r in ok.values():
        r["tolerance"] = TOLERANCE
    if row["workload"] == "qft":
        for r in ok.values():
            r["deviation"] = r["check"]["max_err"]
    elif row["workload"] in ("sample_ghz", "sample_random"):
        for r in ok.values():
            r["deviation"], r["tolerance"] = r["check"]["deviation"], r["check"]["tolerance"]
    elif row["workload"] == "noisy" and ok:
        exact = row["n"] <= NOISY_EXACT_MAX_N
        reference = (np.array(noisy_exact_terms(Ansatz(row["n"], row["layers"]))) if exact
                     else np.median(np.array([r["check"]["values"] for r in ok.values()]), axis=0))
        row["reference"] = "exact" if exact else "median"
        for r in ok.values():
            r["deviation"] = float(np.max(np.abs(np.array(r["check"]["values"]) - reference)))
            r["tolerance"] = 5.0 / np.sqrt(row["shots"])
    elif ok:
        lengths = {len(r["check"]["values"]) for r in ok.values()}
        if len(lengths) != 1:
            for r in ok.values():
                r["deviation"] = float("inf")
        else:
            reference = np.median(np.array([r["check"]["values"] for r in ok.values()]), axis=0)
            for r in ok.values():
                r["deviation"] = float(np.max(np.abs(np.array(r["check"]["values"]) - reference)))
    for r in ok.values():
        if not r["deviation"] <= r["tolerance"]:
            r["status"] = "mismatch"
    row["max_deviation"] = max((r["deviation"] for r in ok.values()), default=0.0)


def merged_with(earlier_rows, rows):
    """The rows of an earlier run with the results measured now put in, in the earlier order: a row measured
    now keeps the earlier results of the libraries it did not run and is checked again as a whole."""
    def identity(row):
        return row["key"], row["workload"], row["n"], row["layers"], row["shots"]

    fresh = {identity(row): row for row in rows}
    merged = []
    for old in earlier_rows:
        row = fresh.pop(identity(old), None)
        if row is None:
            merged.append(old)
            continue
        results = {**old["results"], **row["results"]}
        row["results"] = {lib: results[lib] for lib in WORKLOADS if lib in results}
        check_row(row)
        merged.append(row)
    return merged + list(fresh.values())


def plan(sizes, workloads):
    rows = []
    if "expval" in workloads:
        rows += [("expval", "expval", n, sizes["expval_layers"]) for n in sizes["expval_n"]]
    if "gradient" in workloads:
        rows += [("gradient", "gradient", n, layers) for layers in sizes["grad_layers"] for n in sizes["grad_n"]]
    if "qft" in workloads:
        rows += [("qft", "qft", n, 0) for n in sizes["qft_n"]]
    if "sweep" in workloads:
        rows += [("sweep", "gradient", sizes["sweep_n"], layers) for layers in sizes["sweep_layers"]]
    rows = [row + (0,) for row in rows]
    if "noisy" in workloads:
        rows += [("noisy", "noisy", n, NOISE_LAYERS, sizes["shots"]) for n in sizes["noisy_n"]]
    if "sampling" in workloads:
        rows += [("sampling", w, n, 0, SAMPLE_SHOTS) for w in ("sample_ghz", "sample_random") for n in sizes["sample_n"]]
    if "pauli" in workloads:
        rows += [("pauli", "pauli_build", sizes["pauli_terms"], locality, 0) for locality in (4, 64)]
        rows.append(("pauli", "pauli_product", sizes["product_terms"], 4, 0))
    return rows


def work(workload, n, layers):
    """A rough cost model: state size times gate count; for operators, terms times letters."""
    if workload == "pauli_build":
        return n * layers
    if workload == "pauli_product":
        return n * n
    return 2.0**n * n * (n if workload == "qft" else max(layers, 1))


class Budget:
    """Skips the larger sizes of a series whose next measurement would exceed the time limit, judged
    from the series' last measurement scaled by the cost model, or from a time-out already seen."""

    def __init__(self, timeout, runs):
        self.timeout, self.runs = timeout, runs
        self.given_up, self.last = {}, {}

    def reason_to_skip(self, series, workload, n, layers):
        if series in self.given_up:
            return self.given_up[series]
        if series in self.last:
            (last_n, last_layers), seconds = self.last[series]
            estimate = seconds * work(workload, n, layers) / work(workload, last_n, last_layers)
            if (self.runs + 1) * estimate > self.timeout:
                return (f"estimated {estimate:.0f} s a run from n={last_n}, L={last_layers}: "
                        f"{self.runs + 1} runs exceed the {self.timeout:.0f} s limit")
        return None

    def record(self, series, n, layers, result):
        if result["status"] == "timeout":
            self.given_up[series] = f"over the {self.timeout:.0f} s limit at a smaller size"
        elif result["status"] == "ok":
            self.last[series] = ((n, layers), result["median"])


def measure(key, workload, n, layers, shots, libs, args, env, budget):
    row = {"key": key, "workload": workload, "n": n, "layers": layers, "shots": shots,
           "params": 2 * n * layers if workload in ("expval", "gradient") else 0, "results": {}}
    for lib in libs:
        if workload not in WORKLOADS[lib] and not (lib == OURS and workload in CPP_ROWS):
            continue
        series = (lib, key, workload, layers if key != "sweep" else 0)
        reason = budget.reason_to_skip(series, workload, n, layers)
        if reason:
            result = {"status": "skipped", "error": reason}
        elif lib == OURS and workload == "qft":
            result = run_qft_bench(n, budget.runs, args, env)
        elif lib == OURS and workload in CPP_ROWS:
            result = run_sampling_bench(workload, n, shots, budget.runs, args, env)
        else:
            result = run_python(lib, workload, n, layers, budget.runs, args, env, shots)
        budget.record(series, n, layers, result)
        row["results"][lib] = result
        shown = f"{result['median'] * 1e3:10.2f} ms" if result["status"] == "ok" else result["status"]
        print(f"  {key:8} {workload:13} n={n:2} L={layers:2} {lib:22} {shown}  {result.get('error', '')}", flush=True)
    check_row(row)
    return row


def main():
    args = parse_args()
    sizes = dict(SIZES["quick" if args.quick else "full"])
    for key in sizes:
        override = getattr(args, key)
        if override is not None:
            sizes[key] = override
    libs = [lib for lib in WORKLOADS if lib in args.libs.split(",")]
    workloads = args.workloads.split(",")
    env = thread_env(args.threads)
    root = os.path.dirname(os.path.dirname(HERE))
    out_dir = args.out_dir or os.path.join(root, *(("build", "peers-quick") if args.quick else ("bench",)))
    earlier = None
    if args.peers_from:
        with open(args.peers_from) as f:
            earlier = json.load(f)
    # The libraries whose kept cells the re-timed ones will stand beside are checked against them first.
    check_libs = libs if earlier is None else [lib for lib in WORKLOADS if lib in libs or lib in earlier["meta"]["libs"]]

    print(f"Checking that every library gives the same numbers (n={PREFLIGHT['n']}) ...", flush=True)
    failures = []
    checked = {"sweep": "gradient"}
    specs = [(w, PREFLIGHT["n"], PREFLIGHT["layers"] if w != "qft" else 0, 0)
             for w in sorted({checked.get(w, w) for w in workloads} - set(PREFLIGHT_SPECS))]
    specs += [spec for w in workloads for spec in PREFLIGHT_SPECS.get(w, [])]
    for workload, n, layers, shots in specs:
        row = measure("check", workload, n, layers, shots, check_libs, args, env, Budget(args.timeout, 1))
        failures += [f"{workload}: {lib}: {r['status']} {r.get('error', '')} (deviation {r.get('deviation')})"
                     for lib, r in row["results"].items() if r["status"] != "ok"]
    if failures:
        print("The check failed; nothing was timed:\n  " + "\n  ".join(failures), file=sys.stderr)
        return 1

    print(f"Timing with {args.threads} threads, median of {args.runs} runs ...", flush=True)
    load_before = os.getloadavg()[0]
    budget = Budget(args.timeout, args.runs)
    rows = [measure(*spec, libs, args, env, budget) for spec in plan(sizes, workloads)]
    if earlier is not None:
        rows = merged_with(earlier["rows"], rows)

    meta = {
        "command": args.command or " ".join(shlex.quote(a) for a in sys.argv),
        "date": datetime.datetime.now().strftime("%Y-%m-%d %H:%M"),
        "cores": os.cpu_count(),
        "cpu": cpu_model(),
        "memory_gib": round(os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") / 2**30),
        "load": [load_before, os.getloadavg()[0]],
        "python": platform.python_version(),
        "threads": args.threads,
        "runs": args.runs,
        "tolerance": TOLERANCE,
        "quick": args.quick,
        "commit": git_commit(root),
        "versions": collect_versions(rows),
        "libs": check_libs,
    }
    if earlier is not None:
        kept = earlier["meta"]
        meta["retimed"] = {"libs": libs, "workloads": workloads}
        meta["kept_from"] = kept.get("kept_from", []) + [
            {key: kept[key] for key in ("date", "commit", "command", "load")}]
        if "notes" in kept:
            meta["notes"] = kept["notes"]
    if args.notes:
        with open(args.notes) as f:
            meta["notes"] = f.read()
    os.makedirs(os.path.join(out_dir, "results"), exist_ok=True)
    with open(os.path.join(out_dir, "results", "results.json"), "w") as f:
        json.dump({"meta": meta, "rows": rows}, f, indent=1)
    write_report(meta, rows, out_dir)
    print(f"Wrote {os.path.join(out_dir, 'RESULTS.md')}")
    mismatched = [(row["key"], row["n"], lib) for row in rows for lib, r in row["results"].items()
                  if r["status"] == "mismatch"]
    if mismatched:
        print(f"Results that disagree beyond their tolerance: {mismatched}", file=sys.stderr)
        return 1
    return 0


def cpu_model():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return platform.processor()


def git_commit(root):
    proc = subprocess.run(["git", "-C", root, "rev-parse", "--short", "HEAD"], capture_output=True, text=True)
    return proc.stdout.strip() if proc.returncode == 0 else "unknown"


def collect_versions(rows):
    versions = {}
    for row in rows:
        for lib, r in row["results"].items():
            if "version" in r:
                versions.setdefault(lib, r["version"])
    return versions


if __name__ == "__main__":
    sys.exit(main())
