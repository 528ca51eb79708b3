#!/usr/bin/env bash
# The same bytes from any folder: two clones of the checkout's commit, in two
# temporary folders of different names and lengths, each configured with a
# preset (default: default) without tests and built; the library, and the
# package and the description kept beside it where the build makes one, and
# the release made from that build alone (its plughost bundle, with the
# stripped plughost, and the sums), must be byte for byte the same and hold
# no path of the clones' folders.
#   tests/package/two_folders.sh [<checkout> [<preset>]]
set -euo pipefail
checkout=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
preset=${2:-default}
version=$(sed -n 's/^project(Quarvelind VERSION \([0-9.]*\).*/\1/p' "$checkout/CMakeLists.txt")

work=$(mktemp -d "${TMPDIR:-/tmp}/quarvelind-two-folders.XXXXXX")
trap 'rm -rf "$work"' EXIT
clones=("$work/a/quarvelind" "$work/second-place/q")
for clone in "${clones[@]}"; do
  git clone -q "$checkout" "$clone"
  (cd "$clone" && cmake --preset "$preset" -DBUILD_TESTING=OFF >/dev/null && cmake --build --preset "$preset" >/dev/null)
done
built=build/$preset
products=()
# A build that makes no package (the Mac library built here: no plughost)
# writes no package/platform.cmake.
if [ -e "${clones[0]}/$built/package/platform.cmake" ]; then
  products+=("$built/package/Quarvelind-$version.xojo_plugin" "$built/package/Quarvelind-$version.describe.json")
  for clone in "${clones[@]}"; do
    (cd "$clone" && cmake -DBUILDS="$built" -DDIST=dist -P package/release.cmake >/dev/null)
  done
  for file in "${clones[0]}"/dist/*; do products+=("dist/${file##*/}"); done
fi
for library in "$built"/plugin/Quarvelind.{so,dll,dylib}; do
  if [ -e "${clones[0]}/$library" ]; then products+=("$library"); fi
done

status=0
for product in "${products[@]}"; do
  if cmp "${clones[0]}/$product" "${clones[1]}/$product"; then
    echo "same bytes: $product"
  else
    status=1
  fi
  # Nor may the folders the clones are in show in what they built (a
  # tar.gz read unpacked).
  for clone in "${clones[@]}"; do
    if case "$product" in *.gz) zcat "$clone/$product" ;; *) cat "$clone/$product" ;; esac | grep -qaF "$work"; then
      echo "$clone/$product holds a path of its folder"
      status=1
    fi
  done
done
exit $status
