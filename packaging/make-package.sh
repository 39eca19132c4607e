#!/usr/bin/env bash
# Builds the Scilab toolbox "vantorel" as ATOMS archives, each installable
# offline with atomsInstall(FILE) and loaded with atomsLoad("vantorel"):
#   vantorel-linux.tar.gz    the Linux library, and vantorel-host for the demos
#   vantorel-windows.zip     both Windows DLLs and vantorel-host.exe (64- and
#                            32-bit); its loader.sce also loads the gateway
#                            without ATOMS, as README.txt says
#
#   make-package.sh [--out DIR] [linux] [windows]     (default: dist/, both)
#
# The build trees come from VANTOREL_LINUX_BUILD, VANTOREL_WIN64_BUILD and
# VANTOREL_WIN32_BUILD (default build/linux, build/win64, build/win32). The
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

# The files every build of the toolbox has: start and quit scripts, help
# sources, demos with the examples, the Scilab functions' sources, and the
# build's DESCRIPTION and tests.
stage_common() {
  local dir=$1 build=$2
  mkdir -p "$dir/sci_gateway"
  cp -r "$root/toolbox/etc" "$root/toolbox/help" "$root/toolbox/demos" "$root/toolbox/macros" "$dir/"
  for example in "$root"/examples/*/; do
    cp -r "$example" "$dir/demos/"
  done
  cp "$build/toolbox/DESCRIPTION" "$dir/"
  cp -r "$build/toolbox/tests" "$dir/"
  cp "$build/loader.sce" "$dir/sci_gateway/loader.sce"
  cp "$build/toolbox/sci_gateway/unloader.sce" "$dir/sci_gateway/unloader.sce"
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
      need "$linux_build/libvantorel.so" "$linux_build/loader.sce" "$linux_build/vantorel-host" \
           "$linux_build/toolbox/DESCRIPTION"
      stage_common "$dir" "$linux_build"
      strip --strip-debug -o "$dir/sci_gateway/libvantorel.so" "$linux_build/libvantorel.so"
      mkdir -p "$dir/bin"
      strip -o "$dir/bin/vantorel-host" "$linux_build/vantorel-host"
      build_with_scilab "$dir"
      rm -f "$out/vantorel-linux.tar.gz"
      tar -C "$stage/$platform" --owner=0 --group=0 --numeric-owner --sort=name \
          -czf "$out/vantorel-linux.tar.gz" vantorel
      echo "$out/vantorel-linux.tar.gz"
      ;;
    windows)
      need "$win64_build/vantorel64.dll" "$win32_build/vantorel32.dll" "$win64_build/loader.sce" \
           "$win64_build/toolbox/DESCRIPTION" "$win64_build/vantorel-host.exe" "$win32_build/vantorel-host.exe"
      stage_common "$dir" "$win64_build"
      # The shipped DLLs without their debug information.
      x86_64-w64-mingw32-strip --strip-debug -o "$dir/sci_gateway/vantorel64.dll" "$win64_build/vantorel64.dll"
      i686-w64-mingw32-strip --strip-debug -o "$dir/sci_gateway/vantorel32.dll" "$win32_build/vantorel32.dll"
      # The host with its emulator, for the console: 64-bit, and 32-bit for 32-bit Windows.
      mkdir -p "$dir/bin"
      x86_64-w64-mingw32-strip -o "$dir/bin/vantorel-host.exe" "$win64_build/vantorel-host.exe"
      i686-w64-mingw32-strip -o "$dir/bin/vantorel-host32.exe" "$win32_build/vantorel-host.exe"
      build_with_scilab "$dir"
      # Windows line ends for the text a Windows user opens first.
      sed 's/$/\r/' "$root/packaging/README-windows.txt" > "$dir/README.txt"
      rm -f "$out/vantorel-windows.zip"
      (cd "$stage/$platform" && zip -qr -X "$out/vantorel-windows.zip" vantorel)
      echo "$out/vantorel-windows.zip"
      ;;
  esac
done
