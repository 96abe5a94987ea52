#!/usr/bin/env bash
# Applications a minute of the automatic walk on the practice centre, whole
# runs of the program as a user starts it: the grid walk (main/locate = 0) and
# the walk by the list's items (main/locate = 1), each at the written and the
# fast pace, one after another: bench/walkrates.sh [minutes per run, 3 unless told].
# Each run has an X server of its own (bench/soak.sh). Build first with scripts/build.
set -uo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-3}"
declare -A rate
for locate in 0 1; do
    for fast in 0 1; do
        summary=$(bench/soak.sh "$minutes" "$locate" "$fast" | tee >(cat >&2) | grep "^applications")
        rate[$locate$fast]=$(sed -E 's/.*: ([0-9.]+) a minute.*/\1/' <<<"$summary")
    done
done
printf '\n%-22s %14s %14s\n' "walk" "written pace" "fast pace"
printf '%-22s %14s %14s\n' "grid (locate=0)" "${rate[00]:-?}" "${rate[01]:-?}"
printf '%-22s %14s %14s\n' "list (locate=1)" "${rate[10]:-?}" "${rate[11]:-?}"
echo "(applications a minute, $minutes minutes each)"
