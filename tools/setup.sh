#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Everything it and the package tools print goes to standard error, so that
# `make run > x.lst` holds the listing alone.
set -euo pipefail
exec 1>&2
packages=(g++ cmake make libgtest-dev libgmock-dev libcerf-dev libbenchmark-dev)
# pkg-config: the test of a program built against the installed library.
packages+=(pkgconf)
# groff: the test that the manual page reads without a warning.
packages+=(groff-base)
# The deck fuzzer: clang 14 with its libFuzzer and sanitizer runtimes; GNU
# time, which measures the peak memory of the program in the tests.
packages+=(clang-14 libclang-rt-14-dev time)
# gnuplot draws the chart of --plot (a tool run by that option alone); its tests run it.
packages+=(gnuplot-nox)
# The Python module (pybind11 against Debian's own interpreter), its tests
# (pytest) and the example that draws curves with matplotlib.
packages+=(python3 python3-dev pybind11-dev python3-numpy python3-pytest python3-matplotlib)
# Table.to_pandas() of the Python module, and its tests.
packages+=(python3-pandas)
# Coverage maps: rasters (rasterio over GDAL), geodesics and coordinate
# systems (pyproj), a network of transmitters on Dask.
packages+=(gdal-bin python3-gdal python3-rasterio python3-pyproj python3-dask python3-distributed)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get install -y --no-install-recommends "${missing[@]}" ||
  { $sudo apt-get update && $sudo apt-get install -y --no-install-recommends "${missing[@]}"; }
