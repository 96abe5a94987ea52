#!/usr/bin/env bash
# Applications a minute of the automatic walk at the fast pace with the list
# read on the page (main/locate = 1), on every form of the list's item links
# of the practice centre's shapes, whole runs of the program as a user starts
# it: bench/shaperates.sh [minutes per run, 2 unless told]. Build first with
# scripts/build.
set -uo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-2}"
printf '%-10s %22s\n' "links" "applications a minute"
for links in query path relative extra script; do
    summary=$(bench/soak.sh "$minutes" 1 1 "$links" | grep "^applications")
    rate=$(sed -E 's/.*: ([0-9.]+) a minute.*/\1/' <<<"$summary")
    printf '%-10s %22s   (load %s)\n' "$links" "${rate:-?}" "$(cut -d' ' -f1 /proc/loadavg)"
done
