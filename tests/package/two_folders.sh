#!/usr/bin/env bash
# The same bytes from any folder: two clones of the checkout's commit, in two
# temporary folders of different names and lengths, each configured with the
# default preset without tests and built, and its release made from that
# build alone; the package, the description kept beside it, the library and
# the release's files (the bundle, with the stripped plughost, and the sums)
# must be byte for byte the same, and hold no path of the folders the clones
# are in.
#   tests/package/two_folders.sh [<checkout>]
set -euo pipefail
checkout=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
version=$(sed -n 's/^project(Quarvelind VERSION \([0-9.]*\).*/\1/p' "$checkout/CMakeLists.txt")
products=(
  "build/default/package/Quarvelind-$version.xojo_plugin"
  "build/default/package/Quarvelind-$version.describe.json"
  build/default/plugin/Quarvelind.so
  "dist/plughost-$version-linux-x86-64.tar.gz"
  dist/SHA256SUMS
)

work=$(mktemp -d "${TMPDIR:-/tmp}/quarvelind-two-folders.XXXXXX")
trap 'rm -rf "$work"' EXIT
clones=("$work/a/quarvelind" "$work/second-place/q")
for clone in "${clones[@]}"; do
  git clone -q "$checkout" "$clone"
  (cd "$clone" && cmake --preset default -DBUILD_TESTING=OFF >/dev/null && cmake --build --preset default >/dev/null &&
   cmake -DBUILDS=build/default -P package/release.cmake >/dev/null)
done

status=0
for product in "${products[@]}"; do
  if cmp "${clones[0]}/$product" "${clones[1]}/$product"; then
    echo "same bytes: $product"
  else
    status=1
  fi
  # Nor may the folders the clones are in show in what they built.
  for clone in "${clones[@]}"; do
    if grep -qaF "$work" "$clone/$product"; then
      echo "$clone/$product holds a path of its folder"
      status=1
    fi
  done
done
exit $status
