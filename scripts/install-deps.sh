#!/usr/bin/env bash
# Debian 12 packages the build, the tests and the simulator need; the
# second line: icons, packaging checks (lintian, appstreamcli, python3 for
# reading the tool's CSV back), the .deb and the screenshot script.
set -euo pipefail
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
as_root apt-get update -qq
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  build-essential cmake ninja-build pkg-config \
  qt6-base-dev qt6-serialport-dev qt6-base-dev-tools libasound2-dev \
  libftdi1-dev libgtest-dev libgmock-dev libbenchmark-dev umockdev libumockdev-dev \
  clang libclang-rt-14-dev srecord xvfb xauth \
  librsvg2-bin desktop-file-utils man-db dpkg-dev x11-utils xdotool lintian appstream python3 >/dev/null
