#!/usr/bin/env bash
# Builds the .deb with CPack, checks its dependencies and post-install step,
# unpacks it into a scratch root and runs the unpacked korvanite-cli.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
deb=$(ls "$out"/*.deb)
echo "$(basename "$deb"): $(du -h "$deb" | cut -f1)"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libqt6core6 libqt6widgets6 libqt6serialport6 libasound2 libftdi1-2 udev; do
  grep -q "\b$package\b" <<<"$depends" || { echo "missing dependency $package"; exit 1; }
done

dpkg-deb -e "$deb" "$out/control"
[ -x "$out/control/postinst" ] && grep -q 'udevadm control --reload-rules' "$out/control/postinst"

dpkg-deb -x "$deb" "$out/root"
[ -f "$out/root/usr/lib/udev/rules.d/60-korvanite-adapters.rules" ]
"$out/root/usr/bin/korvanite-cli" --version | tee /dev/stderr | grep -qx 'result=OK'
