#!/usr/bin/env bash
# Builds dist/vantorel-windows.zip from the win64 and win32 build trees: both
# gateway DLLs, the Windows loader, the examples and a README.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build64=$root/build/win64
build32=$root/build/win32

for f in "$build64/vantorel64.dll" "$build32/vantorel32.dll" "$build64/loader.sce"; do
  [[ -f "$f" ]] || { echo "make-package: missing $f; build the win64 and win32 presets first" >&2; exit 1; }
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dir=$stage/vantorel
mkdir -p "$dir"
cp "$build64/loader.sce" "$dir/"
# The shipped DLLs without their debug information.
x86_64-w64-mingw32-strip --strip-debug -o "$dir/vantorel64.dll" "$build64/vantorel64.dll"
i686-w64-mingw32-strip --strip-debug -o "$dir/vantorel32.dll" "$build32/vantorel32.dll"
cp -r "$root/examples" "$dir/examples"
# Windows line ends for the texts a Windows user opens.
sed 's/$/\r/' "$root/packaging/README-windows.txt" > "$dir/README.txt"

mkdir -p "$root/dist"
rm -f "$root/dist/vantorel-windows.zip"
(cd "$stage" && zip -qr -X "$root/dist/vantorel-windows.zip" vantorel)
echo "dist/vantorel-windows.zip"
