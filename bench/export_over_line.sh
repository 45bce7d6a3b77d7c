#!/usr/bin/env bash
# A full `lumora export` of a generated newer-firmware database from the virtual instrument paced at a
# serial line's speed, against the image download alone.
#   bench/export_over_line.sh [BUILD_DIR] [MEASUREMENTS] [BAUD]
set -euo pipefail
build=${1:-build}
records=${2:-2000}
baud=${3:-19200}
bin=$build/bin
work=$(mktemp -d)
trap 'kill $sim 2>/dev/null || true; rm -rf "$work"' EXIT

echo "== image download alone"
"$bin/bench_download" "$bin/lumora-devsim" "$records" "$baud" | tee "$work/download"
download=$(sed -n 's/^download \([0-9.]*\) s.*/\1/p' "$work/download")

"$bin/lumora-devsim" --model 2600 --generate "$records" --baud "$baud" >"$work/sim" 2>&1 &
sim=$!
for _ in $(seq 50); do grep -q '^port: ' "$work/sim" && break; sleep 0.1; done
port=$(sed -n 's/^port: //p' "$work/sim")
echo "== lumora export (workbook)"
start=$(date +%s.%N)
"$bin/lumora" export --port "$port" --baud "$baud" --output "$work/export.xlsx" 2>/dev/null
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" -v d="$download" \
  'BEGIN { printf "export %.2f s, download alone %.2f s, ratio %.2f\n", e - s, d, (e - s) / d }'
