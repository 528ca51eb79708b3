#!/usr/bin/env bash
# Loads each Linux library of a package on an older Debian's own userland:
# Debian 11 "bullseye" (glibc 2.31, libstdc++ of GCC 10, which lacks
# GLIBCXX_3.4.29), made with debootstrap into a folder of the build. The
# loader is the old system's perl: DynaLoader opens the library with every
# symbol bound now (PERL_DL_NONLAZY=1) and finds REALPluginMain, so a missing
# library, symbol or symbol version fails the load. x86-64 runs in a chroot,
# arm64 under qemu-aarch64 with the old root as its library prefix.
# Given plughost bundles of a release (plughost-*-linux-*.tar.gz) after the
# package, it unpacks each in the old root of its architecture and runs the
# tour there with the bundle's plughost and plug-in; the tour must print what
# the same bundle prints here.
#   tests/package/load_on_old_debian.sh PACKAGE [WORK [BUNDLE...]]     (as root, for debootstrap and chroot)
set -euo pipefail
package=$(realpath "$1")
work=$(realpath -m "${2:-build/old-debian}")
bundles=("${@:3}")
tour=$(realpath "$(dirname "$0")/../../examples/tour.xs")
suite=bullseye
mirror=http://deb.debian.org/debian
mkdir -p "$work"

load='require DynaLoader;
  my $h = DynaLoader::dl_load_file($ARGV[0], 0) or die DynaLoader::dl_error() . "\n";
  DynaLoader::dl_find_symbol($h, "REALPluginMain") or die DynaLoader::dl_error() . "\n";
  print "$ARGV[0]: loaded, REALPluginMain found\n";'

# root_for ARCH: a minimal old system, made once.
root_for() {
  local arch=$1 root="$work/$suite-$1"
  if [ ! -x "$root/usr/bin/perl" ]; then
    rm -rf "$root"
    local options=(--variant=minbase --arch="$arch")
    [ "$arch" = amd64 ] || options+=(--foreign)
    debootstrap "${options[@]}" "$suite" "$root" "$mirror" >"$work/$suite-$arch.log" 2>&1 ||
      { cat "$work/$suite-$arch.log"; exit 1; }
  fi
  echo "$root"
}

unpacked="$work/package"
rm -rf "$unpacked"
mkdir -p "$unpacked"
unzip -q "$package" -d "$unpacked"
found=0
for folder in "Linux x86-64" "Linux arm64"; do
  library="$unpacked/Quarvelind/Build Resources/$folder/Quarvelind.so"
  [ -f "$library" ] || continue
  found=1
  case "$folder" in
    "Linux x86-64") root=$(root_for amd64) ;;
    "Linux arm64") root=$(root_for arm64) ;;
  esac
  mkdir -p "$root/plugin"
  cp "$library" "$root/plugin/Quarvelind.so"
  echo "$folder on Debian $suite, glibc $(ls "$root"/lib/*-linux-gnu/libc-*.so | sed 's/.*libc-\(.*\)\.so/\1/')"
  if [ "$folder" = "Linux x86-64" ]; then
    chroot "$root" env PERL_DL_NONLAZY=1 perl -e "$load" /plugin/Quarvelind.so
  else
    PERL_DL_NONLAZY=1 qemu-aarch64 -L "$root" "$root/usr/bin/perl" -e "$load" /plugin/Quarvelind.so
  fi
done
if [ "$found" = 0 ]; then
  echo "$package holds no Linux library" >&2
  exit 1
fi

# The chroot's plughost finds its plug-in through /proc/self/exe.
unmount=()
trap 'for m in "${unmount[@]}"; do umount "$m"; done' EXIT
for bundle in "${bundles[@]}"; do
  bundle=$(realpath "$bundle")
  name=$(basename "$bundle" .tar.gz)
  case "$name" in
    *-linux-x86-64) root=$(root_for amd64); here=() ;;
    *-linux-arm64) root=$(root_for arm64); here=(qemu-aarch64 -L /) ;;
    *) echo "$bundle: not a Linux plughost bundle" >&2; exit 1 ;;
  esac
  rm -rf "$root/bundle"
  mkdir -p "$root/bundle"
  tar -xzf "$bundle" -C "$root/bundle"
  cp "$tour" "$root/bundle/tour.xs"
  if [ ${#here[@]} -eq 0 ]; then
    if ! mountpoint -q "$root/proc"; then
      mount -t proc proc "$root/proc"
      unmount+=("$root/proc")
    fi
    there=$(chroot "$root" "/bundle/$name/plughost" run /bundle/tour.xs)
  else
    there=$(qemu-aarch64 -L "$root" "$root/bundle/$name/plughost" run "$root/bundle/tour.xs")
  fi
  here=$("${here[@]}" "$root/bundle/$name/plughost" run "$root/bundle/tour.xs")
  if [ "$there" != "$here" ]; then
    echo "$name: the tour on Debian $suite printed other lines than here:" >&2
    diff <(echo "$here") <(echo "$there") >&2 || true
    exit 1
  fi
  echo "$name on Debian $suite: the tour ran, $(echo "$there" | wc -l) lines as here"
done
