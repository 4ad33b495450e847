#!/usr/bin/env bash
# Installs what the fuzz targets need beyond the normal build: clang, its sanitizer and libFuzzer
# runtimes, and the OpenMP runtime clang links. The normal build and CI do not need any of it.
set -euo pipefail

debian_packages=(clang libclang-rt-dev libomp-dev)
missing=()
for package in "${debian_packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
