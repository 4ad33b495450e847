#!/usr/bin/env bash
# Sets up the machine, builds once, and runs every C++ and Python test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
# Test processes run side by side; idle OpenMP workers must not spin on the cores the others need.
export OMP_WAIT_POLICY=passive
status=0
ctest --test-dir build -j "$(nproc)" --output-on-failure || status=1
PYTHONPATH="$PWD/build/python${PYTHONPATH:+:$PYTHONPATH}" python3 -m pytest -q tests/python || status=1
exit $status
