#!/usr/bin/env bash
# Builds the Debian package from a clean clone of the committed HEAD, checks it with lintian,
# installs it with apt-get, tries the installed Quarn as an unprivileged user, and purges it,
# checking that nothing of the package is left. Needs root (or sudo) for apt-get.
# Usage: scripts/package.sh [FOLDER]  (the package files are left in FOLDER, else a temporary one)
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing dpkg-dev debhelper fakeroot lintian help2man
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

out=${1:-$(mktemp -d /tmp/quarn-package.XXXXXX)}
mkdir -p "$out"
rm -rf "$out/quarn" "$out"/quarn_* "$out"/quarn-dbgsym_*
git clone -q "$PWD" "$out/quarn"
# apt reads the package as its own user.
chmod 755 "$out"

step() { printf '\n== %s (%ss)\n' "$1" "$SECONDS"; }

step "dpkg-buildpackage"
# Through ccache when there is one: a build in the same FOLDER as before hits (the folder is in
# every compile line), and the cache stays the user's, though debhelper sets another HOME.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="$out/quarn"
              CCACHE_DIR="$(ccache -k cache_dir)")
fi
# QUARN_PACKAGE_OPTIONS adds to DEB_BUILD_OPTIONS: nocheck where the tests ran already.
(cd "$out/quarn" &&
    env "${launcher[@]}" DEB_BUILD_OPTIONS="${QUARN_PACKAGE_OPTIONS:-} parallel=$(nproc)" \
        dpkg-buildpackage -us -uc -b)
deb=$(ls "$out"/quarn_*_"$(dpkg --print-architecture)".deb)

step "lintian"
# Errors and warnings fail; information and pedantic tags are shown, each explained in
# debian/quarn.lintian-overrides or the README.
root=()
[ "$(id -u)" -ne 0 ] || root=(--allow-root)
lintian "${root[@]}" --pedantic --display-info --show-overrides --fail-on error,warning "$out"/quarn_*.changes

# What the system holds with Quarn's name before the install, not the package's to remove.
quarn_named() {
    find /usr /etc /var/lib /opt -name '*quarn*' -not -path '/var/lib/apt/*' 2>/dev/null | sort
}
quarn_named >"$out/before"

step "apt-get install"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    -o DPkg::Lock::Timeout=300 "$deb"
dpkg-query -L quarn | sort >"$out/files"

fail=0
user_home=$(mktemp -d /tmp/quarn-user.XXXXXX)
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$user_home"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
as_user() { "${as_user[@]}" env -u DISPLAY -u WAYLAND_DISPLAY HOME="$user_home" "$@"; }

step "quarn --print as $("${as_user[@]}" id -un)"
if lines=$(as_user quarn --print) && [ "$(wc -l <<<"$lines")" -eq 2 ]; then
    echo "$lines"
else
    echo "FAIL quarn --print: '$lines'"; fail=1
fi

step "validators"
app=io.github.quarn.Quarn
as_user cmake -D KIND=desktop -D TOOL="$(command -v desktop-file-validate)" \
    -D FILE=/usr/share/applications/$app.desktop -D WORK="$user_home" \
    -P tests/packaging/validate.cmake || fail=1
as_user cmake -D KIND=appstream -D TOOL="$(command -v appstreamcli)" \
    -D FILE=/usr/share/metainfo/$app.metainfo.xml -P tests/packaging/validate.cmake || fail=1

step "desktop test against /usr/bin/quarn"
bash tests/desktop/installed.sh /usr/bin/quarn || fail=1
rm -rf "$user_home"

step "apt-get purge"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq \
    -o DPkg::Lock::Timeout=300 quarn
if dpkg-query -W -f='${Status}\n' quarn 2>/dev/null | grep -qv '^unknown ok not-installed$'; then
    echo "FAIL dpkg still knows quarn: $(dpkg-query -W -f='${Status}' quarn)"; fail=1
fi
# Every file the package had is gone; folders may stay when other packages use them.
while read -r path; do
    if [ -e "$path" ] && [ ! -d "$path" ]; then
        echo "FAIL left behind: $path"; fail=1
    fi
done <"$out/files"
left=$(quarn_named | comm -13 "$out/before" -)
[ -z "$left" ] || { echo "FAIL left behind:"; echo "$left"; fail=1; }

step "done, status $fail"
exit $fail
