#!/usr/bin/env bash
# Builds the Scilab toolbox "vantorel" as ATOMS archives, each installable
# offline with atomsInstall(FILE) and loaded with atomsLoad("vantorel"):
#   vantorel-linux.tar.gz    the Linux library, and vantorel-host for the demos
#                            and vantorelEmulate
#   vantorel-windows.zip     both Windows DLLs and vantorel-host.exe (64- and
#                            32-bit); its loader.sce also loads the gateway
#                            without ATOMS, as README.txt says
#
#   make-package.sh [--out DIR] [linux] [windows]     (default: dist/, both)
#
# The build trees come from VANTOREL_LINUX_BUILD, VANTOREL_WIN64_BUILD and
# VANTOREL_WIN32_BUILD (default build/linux, build/win64, build/win32); each
# lays its part of the toolbox out by its install rules (cmake --install). The
# loader and the help are made by Scilab's own toolbox tools, which need the
# full Scilab (scilab-adv-cli) and, without a display, xvfb-run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/dist
platforms=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --out) out=$2; shift 2 ;;
    linux|windows) platforms+=("$1"); shift ;;
    *) echo "usage: $0 [--out DIR] [linux] [windows]" >&2; exit 2 ;;
  esac
done
[[ ${#platforms[@]} -gt 0 ]] || platforms=(linux windows)
linux_build=${VANTOREL_LINUX_BUILD:-$root/build/linux}
win64_build=${VANTOREL_WIN64_BUILD:-$root/build/win64}
win32_build=${VANTOREL_WIN32_BUILD:-$root/build/win32}
scilab=${VANTOREL_SCILAB_ADV_CLI:-scilab-adv-cli}

need() {
  for f in "$@"; do
    [[ -e "$f" ]] || { echo "make-package: missing $f; build its preset first" >&2; exit 1; }
  done
}

# A tree's toolbox layout, as its install rules lay it out
# (toolbox/CMakeLists.txt), in PREFIX/vantorel: component toolbox (start and
# quit scripts, help sources, demos with the examples, the build's
# DESCRIPTION, tests and loaders) and gateway (the build's library).
install_tree() {
  local build=$1 prefix=$2 component
  shift 2
  for component in "$@"; do
    cmake --install "$build" --prefix "$prefix" --component "$component" > /dev/null
  done
}

# Scilab's tools write loader.sce, unloader.sce, the functions' library in
# macros/ and jar/; what the help
# builder leaves in help/en_US besides the sources is dropped.
build_with_scilab() {
  local dir=$1 log
  log=$(mktemp)
  local run=("$scilab" -nb -quit -f "$root/packaging/build_toolbox.sce" -args "$dir")
  [[ -n "${DISPLAY:-}" ]] || run=(xvfb-run -a "${run[@]}")
  if ! "${run[@]}" < /dev/null > "$log" 2>&1 || [[ ! -f "$dir/jar/scilab_en_US_help.jar" ]]; then
    grep -v '^Picked up _JAVA_OPTIONS' "$log" >&2 || true
    rm -f "$log"
    echo "make-package: Scilab could not build the toolbox's loader and help" >&2
    exit 1
  fi
  rm -f "$log"
  rm -rf "$dir/help/en_US/master_help.xml" "$dir/help/en_US/scilab_en_US_help"
}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$out"

for platform in "${platforms[@]}"; do
  dir=$stage/$platform/vantorel
  case "$platform" in
    linux)
      need "$linux_build/libvantorel.so" "$linux_build/libvantorel_guard.so" "$linux_build/loader.sce" "$linux_build/vantorel-host" \
           "$linux_build/toolbox/DESCRIPTION"
      install_tree "$linux_build" "$stage/$platform" toolbox gateway
      strip --strip-debug "$dir/sci_gateway/libvantorel.so"
      strip --strip-debug "$dir/sci_gateway/libvantorel_guard.so"
      strip "$dir/bin/vantorel-host"
      build_with_scilab "$dir"
      rm -f "$out/vantorel-linux.tar.gz"
      tar -C "$stage/$platform" --owner=0 --group=0 --numeric-owner --sort=name \
          -czf "$out/vantorel-linux.tar.gz" vantorel
      echo "$out/vantorel-linux.tar.gz"
      ;;
    windows)
      need "$win64_build/vantorel64.dll" "$win32_build/vantorel32.dll" "$win64_build/loader.sce" \
           "$win64_build/toolbox/DESCRIPTION" "$win64_build/vantorel-host.exe" "$win32_build/vantorel-host.exe"
      install_tree "$win64_build" "$stage/$platform" toolbox gateway
      install_tree "$win32_build" "$stage/$platform" gateway
      # The shipped DLLs without their debug information, the hosts without symbols.
      x86_64-w64-mingw32-strip --strip-debug "$dir/sci_gateway/vantorel64.dll"
      i686-w64-mingw32-strip --strip-debug "$dir/sci_gateway/vantorel32.dll"
      x86_64-w64-mingw32-strip "$dir/bin/vantorel-host.exe"
      i686-w64-mingw32-strip "$dir/bin/vantorel-host32.exe"
      build_with_scilab "$dir"
      # Windows line ends for the text a Windows user opens first.
      sed 's/$/\r/' "$root/packaging/README-windows.txt" > "$dir/README.txt"
      rm -f "$out/vantorel-windows.zip"
      (cd "$stage/$platform" && zip -qr -X "$out/vantorel-windows.zip" vantorel)
      echo "$out/vantorel-windows.zip"
      ;;
  esac
done
