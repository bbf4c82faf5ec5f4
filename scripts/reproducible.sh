#!/usr/bin/env bash
# Builds the Debian package of the committed HEAD twice, from clean clones in two folders with
# different paths and names, one after the other, and checks that the .deb files are identical
# byte for byte. Tests are off in both builds (nocheck): they put nothing into the package.
# Usage: scripts/reproducible.sh [FOLDER]   (the two builds are left in FOLDER)
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing dpkg-dev debhelper fakeroot help2man

out=${1:-$(mktemp -d /tmp/quarn-reproducible.XXXXXX)}
first="$out/one/quarn"
second="$out/second-build/a/longer/path/quarn-source"
rm -rf "$out/one" "$out/second-build"
for tree in "$first" "$second"; do
    mkdir -p "$(dirname "$tree")"
    git clone -q "$PWD" "$tree"
    start=$SECONDS
    (cd "$tree" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
        dpkg-buildpackage -us -uc -b >"$tree.log" 2>&1) ||
        { echo "FAIL build in $tree, see $tree.log"; exit 1; }
    echo "built in $tree: $((SECONDS - start)) s"
done

fail=0
for deb in "$(dirname "$first")"/*.deb; do
    name=$(basename "$deb")
    if cmp -s "$deb" "$(dirname "$second")/$name"; then
        echo "identical: $name $(sha256sum <"$deb" | cut -c1-16)"
    else
        echo "FAIL differ: $name (diffoscope shows where)"; fail=1
    fi
done
exit $fail
