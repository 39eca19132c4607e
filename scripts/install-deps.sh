#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing. As
# root it runs apt-get itself; otherwise it prints the line to run.
#   install-deps.sh linux    what the Linux build and the demo need
#   install-deps.sh all      that, the Windows cross build and Wine, GNU
#                            parallel and Slurm for the sweep tests, the fuzz
#                            build, and what the Scilab toolbox is built and
#                            tested with (make package, make test)
set -euo pipefail

linux_packages=(
  cmake make g++ pkg-config python3 zip strace linux-perf
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libcli11-dev libboost-math-dev libeigen3-dev
  scilab-cli scilab-include
  gnuplot-nox  # sweep --plot
)
windows_packages=(
  g++-mingw-w64-x86-64 g++-mingw-w64-i686
  wine64 wine32:i386
)
# The tests run a sweep's job file with GNU parallel, and as a job array on
# a single-node Slurm they start themselves (its credentials by munge).
sweep_packages=(parallel slurm-wlm munge)
# The fuzz targets: clang and its libFuzzer and sanitizer runtimes.
fuzz_packages=(clang-14 libclang-rt-14-dev)
# The toolbox: the full Scilab builds its loader and help (tbx_build_loader,
# tbx_build_help) and its tests run in it, under xvfb-run (xvfb, xauth) for
# its Tk start-up; its help browser opens only beside Scilab's own help
# (scilab-doc); ATOMS unpacks the Windows archive with unzip; gdb wakes the
# Tcl loop of a full Scilab whose exit hangs on it (tests/common/scilab_exit.py).
toolbox_packages=(scilab scilab-doc xvfb xauth unzip gdb)

case "${1:-all}" in
  linux) packages=("${linux_packages[@]}") ;;
  all) packages=("${linux_packages[@]}" "${windows_packages[@]}" "${sweep_packages[@]}" "${fuzz_packages[@]}" "${toolbox_packages[@]}") ;;
  *) echo "usage: $0 [linux|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

needs_i386=false
for p in "${missing[@]}"; do [[ "$p" == *:i386 ]] && needs_i386=true; done

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Run as root:" >&2
  $needs_i386 && echo "  dpkg --add-architecture i386" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
if $needs_i386 && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
