"""Runs one workload at one size on one library and writes what it measured as JSON.

The parent process sets the thread-count variables before this interpreter starts, so they are in
place before any library is imported.
"""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from libs import load  # noqa: E402
from timing import current_rss_bytes, median_seconds, peak_rss_bytes  # noqa: E402
from workloads import (NOISE_LAYERS, Ansatz, operator_fingerprint, qft_max_error,  # noqa: E402
                       sampling_deviation)

SAMPLING = ("sample_ghz", "sample_random")
PAULI = ("pauli_build", "pauli_product")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lib", required=True)
    parser.add_argument("--workload", required=True, choices=("expval", "gradient", "qft", "noisy") + SAMPLING + PAULI)
    parser.add_argument("--n", type=int, required=True)
    parser.add_argument("--layers", type=int, default=0, help="layers; for pauli_build, letters per term")
    parser.add_argument("--shots", type=int, default=0)
    parser.add_argument("--runs", type=int, required=True)
    parser.add_argument("--threads", type=int, required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    adapter = load(args.lib)
    baseline = current_rss_bytes()
    record = {"version": adapter.version()}

    if args.workload == "qft":
        run, state = adapter.qft(args.n, args.threads)
        run()  # warm-up
        record["median"], record["times"] = median_seconds(run, args.runs)
        record["peak_bytes"] = peak_rss_bytes() - baseline
        record["check"] = {"max_err": qft_max_error(args.n, state())}
    elif args.workload == "noisy":
        ansatz = Ansatz(args.n, NOISE_LAYERS)
        params = ansatz.params()
        total, per_term = adapter.noisy(ansatz, args.threads, args.shots)
        values = per_term(params)  # warm-up, and the estimates checked against the exact values or the others
        record["median"], record["times"] = median_seconds(lambda: total(params), args.runs)
        record["peak_bytes"] = peak_rss_bytes() - baseline
        record["check"] = {"values": values}
    elif args.workload in SAMPLING:
        run, histogram = getattr(adapter, args.workload)(args.n, args.threads, args.shots)
        run()  # warm-up
        record["median"], record["times"] = median_seconds(run, args.runs)
        record["peak_bytes"] = peak_rss_bytes() - baseline
        deviation, tolerance = sampling_deviation(args.workload, args.n, histogram())
        record["check"] = {"deviation": deviation, "tolerance": tolerance}
    elif args.workload in PAULI:
        run, terms = (adapter.pauli_build(args.n, args.layers) if args.workload == "pauli_build"
                      else adapter.pauli_product(args.n))
        run()  # warm-up
        record["median"], record["times"] = median_seconds(run, args.runs)
        record["peak_bytes"] = peak_rss_bytes() - baseline
        record["check"] = {"values": operator_fingerprint(terms())}
    else:
        ansatz = Ansatz(args.n, args.layers)
        params = ansatz.params()
        call = getattr(adapter, args.workload)(ansatz, args.threads)
        value = call(params)  # warm-up, and the numbers checked against the other libraries
        record["median"], record["times"] = median_seconds(lambda: call(params), args.runs)
        record["peak_bytes"] = peak_rss_bytes() - baseline
        record["check"] = {"values": [float(v) for v in (value if args.workload == "gradient" else [value])]}

    with open(args.out, "w") as out:
        json.dump(record, out)


if __name__ == "__main__":
    main()
