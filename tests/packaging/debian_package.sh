#!/usr/bin/env bash
# Builds the .deb with CPack, checks it with lintian (an error or a warning
# fails), its dependencies and post-install step, unpacks it into a scratch
# root and runs the unpacked korvanite-cli.
set -euo pipefail
build=$1
lintian=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
deb=$(ls "$out"/*.deb)
echo "$(basename "$deb"): $(du -h "$deb" | cut -f1)"

# The pedantic findings are shown, not enforced: judge them when they change.
"$lintian" --pedantic --tag-display-limit 0 "$deb" || true
"$lintian" --fail-on error,warning "$deb"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libqt6core6 libqt6widgets6 libqt6serialport6 libasound2 libftdi1-2; do
  grep -q "\b$package\b" <<<"$depends" || { echo "missing dependency $package"; exit 1; }
done
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Recommends: $recommends"
grep -q "\budev\b" <<<"$recommends" || { echo "udev is not recommended"; exit 1; }
if grep -q "\budev\b" <<<"$depends"; then echo "udev is a dependency"; exit 1; fi
description=$(dpkg-deb -f "$deb" Description)
if grep -q ';' <<<"$description"; then echo "list separators in the description"; exit 1; fi

dpkg-deb -e "$deb" "$out/control"
[ -x "$out/control/postinst" ] && grep -q 'udevadm control --reload-rules' "$out/control/postinst"

dpkg-deb -x "$deb" "$out/root"
[ -f "$out/root/usr/lib/udev/rules.d/60-korvanite-adapters.rules" ]
"$out/root/usr/bin/korvanite-cli" --version --verbose | tee /dev/stderr | grep -qx 'result=OK'
