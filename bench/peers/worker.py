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
from workloads import Ansatz, qft_max_error  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lib", required=True)
    parser.add_argument("--workload", required=True, choices=("expval", "gradient", "qft"))
    parser.add_argument("--n", type=int, required=True)
    parser.add_argument("--layers", type=int, default=0)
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
