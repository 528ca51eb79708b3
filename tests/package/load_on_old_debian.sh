#!/usr/bin/env bash
# Loads each Linux library of a package on an older Debian's own userland:
# Debian 11 "bullseye" (glibc 2.31, libstdc++ of GCC 10, which lacks
# GLIBCXX_3.4.29), made with debootstrap into a folder of the build. The
# loader is the old system's perl: DynaLoader opens the library with every
# symbol bound now (PERL_DL_NONLAZY=1) and finds REALPluginMain, so a missing
# library, symbol or symbol version fails the load. x86-64 runs in a chroot,
# arm64 under qemu-aarch64 with the old root as its library prefix.
#   tests/package/load_on_old_debian.sh PACKAGE [WORK]     (as root, for debootstrap and chroot)
set -euo pipefail
package=$(realpath "$1")
work=$(realpath -m "${2:-build/old-debian}")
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
