#!/usr/bin/env bash
# Benchmarks this library against peer simulators and writes bench/RESULTS.md with its plots.
#
#   bash bench/peers/run.sh --quick          small sizes, results in build/peers-quick/ (try this first)
#   bash bench/peers/run.sh --threads 4      the full run (long: tens of minutes)
#   bash bench/peers/run.sh --threads 1 --libs vodovere3 --workloads expval --peers-from bench/results/results.json \
#       --out-dir bench                      re-times this library alone and keeps every other cell of the page
#
# The matrix-product-state rows are measured apart, once this script has made the environment and the build:
#   build/peers-venv/bin/python bench/peers/mps.py --mps-bench build/peers/bench/MPSBench --notes bench/peers/mps-notes.md
#
# Creates its own virtual environment (PEERS_VENV, default build/peers-venv) with the peers from PyPI,
# builds this library's Python package and QftBench (PEERS_BUILD, default build/peers) and runs
# bench/peers/run.py; every option is passed on to it (--help lists them).
set -euo pipefail
cd "$(dirname "$0")/../.."

venv=${PEERS_VENV:-build/peers-venv}
build=${PEERS_BUILD:-build/peers}
python=$(command -v python3)

if [ ! -x "$venv/bin/python" ]; then
    "$python" -m venv "$venv"
fi
"$venv/bin/python" -m pip install -q --disable-pip-version-check -r bench/peers/requirements.txt

# The package is built with the interpreter the environment was made from, so its ABI matches.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTOR3_BUILD_PYTHON=ON -DVANTOR3_BUILD_BENCHMARKS=ON \
      -DVANTOR3_BUILD_TESTS=OFF -DVANTOR3_BUILD_EXAMPLES=OFF -DPython_EXECUTABLE="$python" >/dev/null
cmake --build "$build" -j "${PEERS_BUILD_JOBS:-4}" >/dev/null

PYTHONPATH="$PWD/$build/python${PYTHONPATH:+:$PYTHONPATH}" \
    exec "$venv/bin/python" bench/peers/run.py --qft-bench "$build/bench/QftBench" \
    --sampling-bench "$build/bench/SamplingBench" \
    --command "bash bench/peers/run.sh $*" "$@"
