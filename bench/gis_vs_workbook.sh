#!/usr/bin/env bash
# The same generated records through the export run to a workbook and to each GIS format, side by side:
# time in milliseconds and the peak memory in MiB, the best of three runs.
#   bench/gis_vs_workbook.sh [RECORDS] [BUILD_DIR]
set -euo pipefail
records=${1:-10000}
build=${2:-$(cd "$(dirname "$0")/.." && pwd)/build}
bench=$build/bin/bench_export
[ -x "$bench" ] || bench=$(find "$build" -name bench_export -type f -perm -u+x | head -1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-10s %8s %10s %10s\n' format records ms MiB
for target in xlsx:export.xlsx gis:export.gpkg gis:export.geojson gis:export.kml gis:export.gpx \
              gis:export.shp gis:export.csv; do
  kind=${target%%:*}
  name=${target#*:}
  best_ms=""
  best_kb=""
  for _ in 1 2 3; do
    rm -f "$work"/export.*
    out=$( { /usr/bin/time -f '%M' "$bench" "$kind" "$records" "$work/$name" 2>"$work/time"; } )
    kb=$(tail -1 "$work/time")
    if [ -z "$best_ms" ] || [ "$out" -lt "$best_ms" ]; then best_ms=$out; fi
    if [ -z "$best_kb" ] || [ "$kb" -lt "$best_kb" ]; then best_kb=$kb; fi
  done
  printf '%-10s %8s %10s %10s\n' "${name#export.}" "$records" "$best_ms" "$((best_kb / 1024))"
done
