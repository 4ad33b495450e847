#!/usr/bin/env bash
# Installs what the build and the tests need and is not on the machine yet.
set -euo pipefail

debian_packages=(cmake g++ make libeigen3-dev rapidjson-dev libfmt-dev googletest libgtest-dev
                 libbenchmark-dev ccache)
missing=()
for package in "${debian_packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

python_packages=(pybind11 numpy pytest scikit-build-core)
if ! python3 -c "import pybind11, numpy, pytest, scikit_build_core" >/dev/null 2>&1; then
  python3 -m pip install -q --disable-pip-version-check "${python_packages[@]}"
fi
