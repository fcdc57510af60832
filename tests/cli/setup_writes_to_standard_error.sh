#!/usr/bin/env bash
# tools/setup.sh on a machine where a package is missing, through stand-ins
# for dpkg-query, apt-get, sudo and id first on PATH (a user who is not
# root): it asks apt-get, through sudo, to install the missing package, and
# everything said on the way goes to standard error, none to standard output.
# Usage: setup_writes_to_standard_error.sh SETUP_SH
set -euo pipefail
setup=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin=$work/bin
mkdir "$bin"

# Every package is installed but gnuplot-nox (the last argument is the package).
cat > "$bin/dpkg-query" <<'STANDIN'
#!/bin/sh
for package; do :; done
[ "$package" = gnuplot-nox ] && exit 1
printf 'install ok installed'
STANDIN
# apt-get prints its progress on standard output, as the real one does.
cat > "$bin/apt-get" <<STANDIN
#!/bin/sh
echo "\$*" >> "$work/apt-get"
echo "Reading package lists... Done"
echo "Setting up gnuplot-nox"
STANDIN
cat > "$bin/sudo" <<STANDIN
#!/bin/sh
echo sudo >> "$work/sudo"
exec "\$@"
STANDIN
printf '#!/bin/sh\necho 1000\n' > "$bin/id"
chmod +x "$bin"/*

PATH="$bin:$PATH" "$setup" > "$work/out" 2> "$work/err"

status=0
fail() { echo "$1"; status=1; }
[ -s "$work/out" ] && fail "standard output is not empty: $(head -c 300 "$work/out")"
grep -q "installing: gnuplot-nox" "$work/err" || fail "standard error does not name the package"
grep -q "Setting up gnuplot-nox" "$work/err" || fail "apt-get's progress is not on standard error"
grep -qx "install -y --no-install-recommends gnuplot-nox" "$work/apt-get" 2>/dev/null ||
  fail "apt-get was not asked to install gnuplot-nox alone"
[ -s "$work/sudo" ] || fail "apt-get was not run through sudo"
[ $status -eq 0 ] && echo "standard output empty; $(wc -l < "$work/err") lines on standard error"
exit $status
