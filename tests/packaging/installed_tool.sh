#!/usr/bin/env bash
# Installs the build into a scratch root as a package would (prefix /usr),
# then runs the installed korvanite-cli: --version, and doctor with the
# per-user folders an installed tool uses.
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'chmod -R u+w "$root"; rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

for file in usr/bin/Korvanite usr/bin/korvanite-cli \
    usr/share/applications/com.quorvadent.korvanite.desktop \
    usr/share/metainfo/com.quorvadent.korvanite.metainfo.xml \
    usr/share/doc/korvanite/copyright usr/share/doc/korvanite/changelog.gz \
    usr/share/icons/hicolor/scalable/apps/korvanite.svg \
    usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/korvanite.png \
    usr/lib/udev/rules.d/60-korvanite-adapters.rules \
    usr/share/man/man1/Korvanite.1.gz usr/share/man/man1/korvanite-cli.1.gz \
    usr/share/bash-completion/completions/korvanite-cli; do
  [ -f "$root/$file" ] || { echo "not installed: /$file"; exit 1; }
done

cli="$root/usr/bin/korvanite-cli"
version=$("$cli" --version --verbose)
echo "$version"
grep -qx 'version=V[0-9][0-9]\.[0-9][0-9].*' <<<"$version"
grep -qx 'result=OK' <<<"$version"

# The installed tool's folder is not the user's to write: its settings and
# log go to the per-user folders. Root may write anywhere, so as root the
# check runs as an unprivileged user.
home="$root/home"
mkdir -p "$home"
chmod 755 "$root"
chmod a-w "$root/usr/bin"
run=(env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$home")
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$home"
  run=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${run[@]}")
fi
set +e
report=$("${run[@]}" "$cli" doctor)
status=$?
set -e
echo "$report"
case $status in
  0) [ "$(tail -n1 <<<"$report")" = "result=OK" ] ;;
  1) grep -qx 'result=FAIL' <<<"$report" && grep -q '^code=' <<<"$report" ;;
  *) echo "doctor exited with $status"; exit 1 ;;
esac
grep -q "\] settings folder: $home/.config/Korvanite" <<<"$report"
grep -q "\] log folder: $home/.cache/Korvanite/" <<<"$report"
grep -q "\] Dataset folder: $home/Documents/Dataset/" <<<"$report"

# Run as root (as users of other flashing tools often do with sudo), the
# installed tool still works in the per-user folders and writes nothing
# beside its programs, where removing the package would leave it behind.
if [ "$(id -u)" -eq 0 ]; then
  roothome="$root/roothome"
  mkdir -p "$roothome"
  chmod u+w "$root/usr/bin"
  marker="$root/marker"
  touch "$marker"
  sleep 1
  rootrun=(env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME HOME="$roothome")
  set +e
  rootreport=$("${rootrun[@]}" "$cli" doctor)
  "${rootrun[@]}" "$cli" hex "$root/none.hex" >/dev/null 2>&1
  set -e
  grep -q "^settings_file=$roothome/.config/Korvanite/Korvanite.ini$" <<<"$rootreport"
  grep -q "^temp_folder=$roothome/.cache/Korvanite/$" <<<"$rootreport"
  written=$(find "$root/usr" -newer "$marker")
  if [ -n "$written" ]; then
    echo "a root run wrote under /usr:"
    echo "$written"
    exit 1
  fi
fi
