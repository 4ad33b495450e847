#!/usr/bin/env bash
# Sets up the machine, builds once, and runs every C++ and Python test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
status=0
ctest --test-dir build -j "$(nproc)" --output-on-failure || status=1
PYTHONPATH="$PWD/build/python${PYTHONPATH:+:$PYTHONPATH}" python3 -m pytest -q tests/python || status=1
exit $status
