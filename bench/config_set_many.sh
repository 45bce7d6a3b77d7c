#!/usr/bin/env bash
# `lumora config set`, `config list` and `config show` against a settings file that already holds many
# interface configurations.
#   bench/config_set_many.sh [BUILD_DIR] [CONFIGURATIONS]
set -euo pipefail
build=${1:-build}
count=${2:-200}
lumora=$build/bin/lumora
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LUMORA_SETTINGS_DIR=$work

{
  echo '[Software]'
  for i in $(seq -w 1 "$count"); do
    key="Tessaly%20GmbH\\Lumora\\DeviceConfig\\Config%20$i"
    printf '%s\\Baud=dword:00004b00\n%s\\DataBits=dword:00000008\n%s\\Parity=dword:00000000\n' "$key" "$key" "$key"
    printf '%s\\Port=dword:00000001\n%s\\PortName=\n%s\\Protocol=dword:00000000\n' "$key" "$key" "$key"
    printf '%s\\ReadTimeout=dword:00001388\n%s\\StopBits=dword:00000001\n' "$key" "$key"
    printf '%s\\Termination=dword:0000000d\n' "$key"
  done
} >"$work/HKEY_CURRENT_USER.ini"

run() {
  local start end
  start=$(date +%s.%N)
  "$lumora" "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" -v what="$*" 'BEGIN { printf "%-40s %.3f s\n", what, e - s }'
}
run config list
run config show "Config $(printf '%0*d' ${#count} 1)"
run config set "Config $(printf '%0*d' ${#count} 1)" --baud 9600
run config set "New one"
echo "configurations stored: $("$lumora" config list | tail -n +2 | wc -l)"
