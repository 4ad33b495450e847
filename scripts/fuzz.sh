#!/usr/bin/env bash
# Builds the fuzz targets (clang with libFuzzer, ASan and UBSan) and runs one of them.
#
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#
# TARGET is a directory name under fuzz/corpus (pauli_text, ir_text, mps_index, ...). The run starts from
# that seed corpus and its dictionary, keeps what it learns in build-fuzz/corpus/TARGET, and writes any
# crashing, leaking, slow or memory-hungry input to build-fuzz/findings/TARGET/. Each input may take at
# most FUZZ_TIMEOUT seconds (10) and FUZZ_RSS_MB megabytes (2048), no single allocation more than
# FUZZ_MALLOC_MB (512). Extra options go to libFuzzer, e.g. -workers=2 -jobs=2. To replay or minimise a
# finding: build-fuzz/fuzz/TARGET_fuzzer -minimize_crash=1 -runs=10000 FILE
set -euo pipefail

if [ $# -lt 2 ]; then
  sed -n '2,12p' "$0" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2

root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTOR3_FUZZ_BUILD_DIR:-$root/build-fuzz}
seeds=$root/fuzz/corpus/$target
if [ ! -d "$seeds" ]; then
  echo "no fuzz target named $target (no $seeds)" >&2
  exit 2
fi

"$root/scripts/install-fuzz-deps.sh"
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DVANTOR3_BUILD_FUZZERS=ON -DVANTOR3_BUILD_PYTHON=OFF -DVANTOR3_CUDA=OFF >/dev/null
fi
cmake --build "$build" -j "${VANTOR3_FUZZ_JOBS:-3}"

corpus=$build/corpus/$target
findings=$build/findings/$target
mkdir -p "$corpus" "$findings"
dictionary=()
[ -f "$root/fuzz/dictionaries/$target.dict" ] && dictionary=(-dict="$root/fuzz/dictionaries/$target.dict")

export OMP_NUM_THREADS=${OMP_NUM_THREADS:-1}
exec "$build/fuzz/${target}_fuzzer" "$corpus" "$seeds" "${dictionary[@]}" \
     -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-10}" -rss_limit_mb="${FUZZ_RSS_MB:-2048}" \
     -malloc_limit_mb="${FUZZ_MALLOC_MB:-512}" -max_len="${FUZZ_MAX_LEN:-4096}" -close_fd_mask=1 \
     -artifact_prefix="$findings/" -print_final_stats=1 "$@"
