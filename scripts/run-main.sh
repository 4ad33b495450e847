#!/usr/bin/env bash
# Sets up the machine, builds, and runs the main job: a variational ground-state search on an Ising chain.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
PYTHONPATH="$PWD/build/python${PYTHONPATH:+:$PYTHONPATH}" python3 examples/vqe_ising.py "$@"
