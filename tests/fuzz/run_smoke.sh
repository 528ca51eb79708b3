#!/usr/bin/env bash
# Runs every fuzz target of a fuzz-preset build for a bounded time, each from
# a scratch copy of its seed corpus. Fails when a target finds a crash, a
# sanitizer report, a leak or a broken check; the input that did it is kept
# in BUILD_DIR/tests/fuzz/artifacts/.
#
#   tests/fuzz/run_smoke.sh build/fuzz [SECONDS_PER_TARGET]    (default 20)
#
# Each line of the report says how many inputs the target ran and how many a
# second.
#
# A longer run by hand writes new inputs into a scratch folder (the first
# corpus folder is where libFuzzer writes), then merges only the inputs that
# add coverage into the tracked corpus:
#   mkdir -p /tmp/fuzz-new && build/fuzz/tests/fuzz/cstring2rb_fuzz -detect_leaks=0 -runs=1000000 \
#       /tmp/fuzz-new tests/fuzz/corpus/cstring2rb_fuzz
#   build/fuzz/tests/fuzz/cstring2rb_fuzz -merge=1 tests/fuzz/corpus/cstring2rb_fuzz /tmp/fuzz-new
set -euo pipefail

build=${1:?usage: run_smoke.sh BUILD_DIR [SECONDS_PER_TARGET]}
seconds=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
artifacts="$build/tests/fuzz/artifacts"
mkdir -p "$artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# -detect_leaks=0: the host keeps freed memory in a quarantine, so after many
# inputs more blocks were allocated than freed and libFuzzer would scan the
# whole heap for leaks after each; LeakSanitizer still checks at exit, and
# the host's own ledger checks every reference after every input.
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -detect_leaks=0 -print_final_stats=1)

# Scripts nest deeper than the seeds' size suggests: libFuzzer would cap new
# inputs near the largest seed (4 KB), short of the parser's depth limits.
# The language's words come from its dictionary.
extra_options() {
  extra=()
  case "$1" in
    script_fuzz) extra=(-max_len=65536 "-dict=$here/script_fuzz.dict") ;;
  esac
}

status=0
for corpus in "$here"/corpus/*/; do
  target=$(basename "$corpus")
  binary="$build/tests/fuzz/$target"
  if [ ! -x "$binary" ]; then
    echo "fuzz smoke: $binary is not built" >&2
    status=1
    continue
  fi
  mkdir -p "$scratch/$target"
  cp "$corpus"* "$scratch/$target/"
  # Inputs that once failed start the run too, so this build's compiler meets them.
  if [ -d "$here/regressions/$target" ]; then cp "$here/regressions/$target/"* "$scratch/$target/"; fi
  log="$scratch/$target.log"
  extra_options "$target"
  if "$binary" "${options[@]}" "${extra[@]}" -artifact_prefix="$artifacts/$target-" "$scratch/$target" \
    >"$log" 2>&1; then
    inputs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
    echo "fuzz smoke: $target: $inputs inputs in $seconds s ($((inputs / seconds)) a second), no fault"
  else
    echo "fuzz smoke: $target FAILED; the end of its log:" >&2
    tail -n 60 "$log" >&2
    status=1
  fi
done
exit $status
