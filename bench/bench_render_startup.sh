#!/usr/bin/env bash
# Start-up of the program to its first presented frame and to the set-up of a simulated
# device, off-screen, as --timing reports them; RUNS runs (default 5), each figure printed
# per run and as the median.
#
#   bench/bench_render_startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/norvi-startup.XXXXXX")
devsim_pid=
cleanup() {
    [ -n "$devsim_pid" ] && kill "$devsim_pid" 2>/dev/null && wait "$devsim_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

printf '{"screens":[{"name":"bench","x":0,"y":0,"width":1280,"height":800,"logicalDpi":96}]}\n' > "$scratch/screen.json"
frames=()
devices=()
for run in $(seq "$runs"); do
    rm -rf "$scratch/program" "$scratch/devsim.out"
    mkdir "$scratch/program"
    # Mapped through a link that goes with the simulator: a reopen never reaches another terminal.
    "$build/bin/zelk-devsim" --pty --link "$scratch/com1" > "$scratch/devsim.out" 2> /dev/null &
    devsim_pid=$!
    for _ in $(seq 100); do [ -s "$scratch/devsim.out" ] && break; sleep 0.05; done
    port=$(head -n 1 "$scratch/devsim.out")
    report=$(QT_QPA_PLATFORM="offscreen:configfile=$scratch/screen.json" \
        "$build/bin/NorviOscillograph" --port-map "1=$port" --net-broadcast 127.0.0.1 --net-local 127.0.0.1 \
        --program-dir "$scratch/program" --quit-after 2 --timing 2>&1)
    kill "$devsim_pid"
    wait "$devsim_pid" 2>/dev/null || true
    devsim_pid=
    frame=$(sed -n 's/^timing: first frame presented \([0-9]*\) ms.*/\1/p' <<< "$report")
    device=$(sed -n 's/^timing: device set up \([0-9]*\) ms.*/\1/p' <<< "$report")
    echo "run $run: first frame ${frame:-?} ms, device set up ${device:-?} ms"
    frames+=("${frame:-0}")
    devices+=("${device:-0}")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
echo "median: first frame $(median "${frames[@]}") ms, device set up $(median "${devices[@]}") ms"
