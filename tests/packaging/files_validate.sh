#!/usr/bin/env bash
# The desktop entry, the AppStream metainfo, the man pages and the completion
# script as their own tools read them (any warning fails), and both naming
# every command the tool has.
set -euo pipefail
packaging=$1
cli=$2
validate_desktop_file=$3
appstreamcli=$4
"$validate_desktop_file" "$packaging/linux/com.quorvadent.korvanite.desktop"
"$appstreamcli" validate --no-net --pedantic "$packaging/linux/com.quorvadent.korvanite.metainfo.xml"
# The metainfo names the desktop entry it describes and the adapter it serves.
grep -q '<launchable type="desktop-id">com.quorvadent.korvanite.desktop</launchable>' \
  "$packaging/linux/com.quorvadent.korvanite.metainfo.xml"
grep -q '<modalias>usb:v0403p6001\*</modalias>' "$packaging/linux/com.quorvadent.korvanite.metainfo.xml"
for page in "$packaging"/man/*.1; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$page: $warnings"
    exit 1
  fi
done
bash -n "$packaging/bash-completion/korvanite-cli"

tool_commands=$("$cli" --help | sed -n 's/^  \([a-z][a-z-]*\).*/\1/p' | sort)
completed=$(bash -c 'source "$1"; COMP_WORDS=(korvanite-cli ""); COMP_CWORD=1; _korvanite_cli
  printf "%s\n" "${COMPREPLY[@]}"' _ "$packaging/bash-completion/korvanite-cli" | grep -v '^-' | grep -vx help | sort)
if [ "$tool_commands" != "$completed" ]; then
  echo "completion offers [$(echo $completed)], the tool has [$(echo $tool_commands)]"
  exit 1
fi
page_text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$packaging/man/korvanite-cli.1" 2>/dev/null)
for command in $tool_commands; do
  grep -qE "^       $command( |$)" <<<"$page_text" || { echo "korvanite-cli(1) does not describe $command"; exit 1; }
done
echo "desktop entry, man pages and completion are clean and name: $(echo $tool_commands)"
