#!/usr/bin/env bash
# CI's package step: builds the Debian package, runs the validators on it, installs
# it, starts the installed program as the desktop does under Xvfb
# (tests/e2e/installed_test.py), purges it and checks that nothing of it is left.
# The machine is left as it was: a package that is installed already is not touched.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
package=pc-corvane

need=(lintian desktop-file-utils appstream shared-mime-info man-db)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

deb=$(BUILD_DIR=${BUILD_DIR:-$top/build} "$top/scripts/package.sh" | tail -n 1)
echo "package: $deb"

echo "-- validators"
desktop-file-validate "$top/packaging/org.pccorvane.winkrvn.desktop"
appstreamcli validate --no-net "$top/packaging/org.pccorvane.winkrvn.metainfo.xml"
lintian --fail-on error "$deb"

if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'installed'; then
  echo "check-package: $package is installed on this machine already; not touching it" >&2
  exit 1
fi
# Nothing but the package itself may be installed for the test, so that purging it
# gives the machine back as it was.
others=$(apt-get install -s --no-install-recommends "$deb" 2>/dev/null | awk '/^Inst /{print $2}' | grep -vx "$package" || true)
if [ -n "$others" ]; then
  echo "check-package: installing would also bring in: $others (scripts/install-deps.sh installs them)" >&2
  exit 1
fi

echo "-- install"
purge() { DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "$package" >/dev/null 2>&1 || true; }
trap purge EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
files=$(dpkg -L "$package")
command -v winkrvn prsbuild
man -w WINKRVN prsbuild
grep -q 'application/x-pc-corvane-presentation:\*\.prs' /usr/share/mime/globs2
grep -q '^application/x-pc-corvane-presentation=.*org.pccorvane.winkrvn.desktop' /usr/share/applications/mimeinfo.cache

echo "-- the installed program"
# The system Python, which has the modules the end-to-end tests use (python3-pil).
/usr/bin/python3 "$top/tests/e2e/installed_test.py" -v

echo "-- purge"
trap - EXIT
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "$package" >/dev/null
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'installed'; then
  echo "check-package: $package is still installed" >&2
  exit 1
fi
left=()
while IFS= read -r path; do
  # Directories the package shares with the system (/usr/share/man/man1, ...) stay.
  if [ -e "$path" ] && ! { [ -d "$path" ] && [ "$(dpkg -S "$path" 2>/dev/null)" ]; }; then left+=("$path"); fi
done <<<"$files"
grep -q 'x-pc-corvane' /usr/share/mime/globs2 && left+=("its MIME type in /usr/share/mime")
grep -q 'org.pccorvane.winkrvn' /usr/share/applications/mimeinfo.cache 2>/dev/null && left+=("its entry in mimeinfo.cache")
if ((${#left[@]})); then
  printf 'check-package: left after purge: %s\n' "${left[@]}" >&2
  exit 1
fi
echo "-- nothing of $package is left"
