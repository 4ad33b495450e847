#!/usr/bin/env bash
# Configures and builds the library, its tests, the Python package and the examples in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
build_type=${VANTOR3_BUILD_TYPE:-Release}
# Paths relative to the checkout let ccache reuse objects between clones at other places.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build -DCMAKE_BUILD_TYPE="$build_type" -DVANTOR3_BUILD_TESTS=ON \
      -DPython_EXECUTABLE="$(command -v python3)" ${VANTOR3_CMAKE_ARGS:-} >/dev/null
cmake --build build -j "$(nproc)"
