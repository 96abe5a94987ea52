#!/usr/bin/env bash
# Applications a minute of the automatic walk on the practice centre, whole
# runs of the program as a user starts it: the grid walk (main/locate = 0) and
# the walk by the list's items (main/locate = 1), each at the written and the
# fast pace, one after another: bench/walkrates.sh [minutes per run, 3 unless told].
# Each run has an X server of its own (bench/soak.sh). Build first with scripts/build.
set -uo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-3}"
declare -A rate load
# The machine may be shared: each figure carries the one-minute load average
# at its end, so a busy run can be told apart.
for locate in 0 1; do
    for fast in 0 1; do
        summary=$(bench/soak.sh "$minutes" "$locate" "$fast" | tee >(cat >&2) | grep "^applications")
        rate[$locate$fast]=$(sed -E 's/.*: ([0-9.]+) a minute.*/\1/' <<<"$summary")
        load[$locate$fast]=$(cut -d' ' -f1 /proc/loadavg)
    done
done
figure() { echo "${rate[$1]:-?} (load ${load[$1]:-?})"; }
printf '\n%-22s %22s %22s\n' "walk" "written pace" "fast pace"
printf '%-22s %22s %22s\n' "grid (locate=0)" "$(figure 00)" "$(figure 01)"
printf '%-22s %22s %22s\n' "list (locate=1)" "$(figure 10)" "$(figure 11)"
echo "(applications a minute, $minutes minutes each; one-minute load average at the end of each run)"
