#!/usr/bin/env bash
# CPU use of the whole program in three cases, each as CPU-seconds per second of the
# program (utime + stime from /proc/PID/stat over SECONDS, default 20, after a warm-up of
# WARMUP seconds, default 20):
#   none    no device at all (an empty port map), after the start-up search has ended;
#   paused  a simulated Zelk-81 (zelk-devsim on a pseudo-terminal) connected, its eight
#           channels shown from a capture file that the program loads paused;
#   live8   the same device streaming eight channels, drawn every tick.
# On the X server of DISPLAY when it is set, else off-screen. The program directory holds
# the model's settings file with "remember settings" on and the capture file, which the
# program loads when it has identified the device. The screenshot of the last case is kept
# when SHOT is given.
#
#   bench/measure_program_cpu.sh [BUILD_DIR] [SECONDS] [WARMUP] [SHOT] [CASES...]
set -euo pipefail
build=${1:-build}
seconds=${2:-20}
warmup=${3:-20}
shot=${4:-}
shift $(( $# < 4 ? $# : 4 ))
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(none paused live8)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/norvi-cpu.XXXXXX")
devsim_pid=
program_pid=
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
    [ -n "$devsim_pid" ] && kill "$devsim_pid" 2>/dev/null && wait "$devsim_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

# le32 VALUE...: each value as four little-endian bytes.
le32() {
    for v in "$@"; do
        v=$(( v & 0xFFFFFFFF ))
        printf "\\x$(printf %02x $((v & 255)))\\x$(printf %02x $((v >> 8 & 255)))"
        printf "\\x$(printf %02x $((v >> 16 & 255)))\\x$(printf %02x $((v >> 24 & 255)))"
    done
}
# zeros N: N zero bytes.
zeros() { head -c "$1" /dev/zero; }
# nine VALUES...: a per-channel block of nine int32, the ones not given 0.
nine() {
    local values=("$@")
    while [ ${#values[@]} -lt 9 ]; do values+=(0); done
    le32 "${values[@]}"
}

# capture FILE RUN: a capture file of eight channels, live (RUN -1) or paused (RUN 0),
# every channel shown at 200 mV per division with its zero line a little above the one
# before; empty rings.
capture() {
    local file=$1 run=$2 ring=8388608
    local model=$(( 0x38 | 0x31 << 8 | 0x53 << 16 | 0x20 << 24 ))  # "8", "1", "S", " " of "Zelk-81S  "
    {
        le32 $((0x20101018))
        le32 8 0 1 0 0 0 "$run" 0 0 255 50 0 0 1 100000000 "$model" $((0x12345678)) 0; zeros $((4 * 81))
        le32 $((0xAABBCCDD))
        le32 0 0 0 1600; zeros $((4 * 96))
        le32 32 32 0 0; zeros $((4 * 21))
        nine                                                 # ChannelSpare
        nine -1 -1 -1 -1 -1 -1 -1 -1                         # ChannelShown
        nine                                                 # TriggerEnable
        nine 1600 1600 1600 1600 1600 1600 1600 1600         # DipNumber
        nine 200 200 200 200 200 200 200 200                 # HeightExtent (mV)
        nine                                                 # FactorIndex
        nine 100 105 110 115 120 125 130 135                 # ChannelOffset
        nine; nine; nine; nine; nine; nine                   # positions and ring mark 1
        printf '\227\227\227\227\227\227\227\227\227'        # TriggerLevel 151
        printf '\377\377\377\377\377\377\377\377\377'        # TriggerEdge rising
        zeros 9                                              # TriggerFound
    } > "$file"
    [ "$(stat -c %s "$file")" -eq 1399 ] || { echo "capture header is not 1399 bytes" >&2; exit 1; }
    truncate -s $((1399 + 8 * ring)) "$file"
    printf 'vsvs' >> "$file"
}

# The simulated device, once for the cases that need it, mapped through a link in the
# scratch folder that goes with it (a reopen never reaches another process's terminal).
start_device() {
    [ -n "$devsim_pid" ] && return 0
    "$build/bin/zelk-devsim" --pty --link "$scratch/tty1" --model Zelk-81 \
        --signal 1=sine:2 --signal 2=square:3 --signal 3=triangle:4 --signal 4=sine:5 \
        --signal 5=square:1 --signal 6=triangle:2 --signal 7=sine:3 --signal 8=noise:1 \
        > "$scratch/devsim.out" 2> "$scratch/devsim.err" &
    devsim_pid=$!
    for _ in $(seq 100); do [ -s "$scratch/devsim.out" ] && break; sleep 0.05; done
    [ -s "$scratch/devsim.out" ] || { echo "zelk-devsim printed no path" >&2; exit 1; }
}

printf '{"screens":[{"name":"bench","x":0,"y":0,"width":1280,"height":800,"logicalDpi":96}]}\n' > "$scratch/screen.json"
if [ -n "${DISPLAY:-}" ]; then platform=xcb; else platform="offscreen:configfile=$scratch/screen.json"; fi

# utime + stime of the program in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$program_pid/stat"; }

# run_case NAME: one program run, printing its CPU-seconds per second.
run_case() {
    local name=$1 program="$scratch/program-$1" map
    mkdir -p "$program"
    # Zelk-81S.cfg: the 1032-byte settings block; language 1 (English), "remember settings" on.
    { le32 1; zeros $((532 - 4)); le32 1; zeros $((1032 - 536)); } > "$program/Zelk-81S.cfg"
    case "$name" in
        none) map= ;;
        paused) start_device; map="1=$scratch/tty1"; capture "$program/Zelk-81S.osc" 0 ;;
        live8) start_device; map="1=$scratch/tty1"; capture "$program/Zelk-81S.osc" -1 ;;
        *) echo "unknown case $name" >&2; exit 2 ;;
    esac
    NORVI_PORT_MAP="$map" QT_QPA_PLATFORM="$platform" \
        "$build/bin/NorviOscillograph" --net-broadcast 127.0.0.1 --net-local 127.0.0.1 \
        --program-dir "$program" --screenshot "$scratch/shot.png" --quit-after $((warmup + seconds + 2)) \
        > "$scratch/program.out" 2>&1 &
    program_pid=$!
    sleep "$warmup"
    local before after start end hz
    before=$(cpu_ticks)
    start=$(date +%s.%N)
    sleep "$seconds"
    after=$(cpu_ticks)
    end=$(date +%s.%N)
    hz=$(getconf CLK_TCK)
    wait "$program_pid" || true
    program_pid=
    awk -v n="$name" -v t=$((after - before)) -v hz="$hz" -v s="$start" -v e="$end" \
        'BEGIN { printf "%-7s %.3f CPU-s/s (%.2f s over %.1f s)\n", n, t / hz / (e - s), t / hz, e - s }'
}

if [ -n "${DISPLAY:-}" ]; then echo "program CPU on the X server $DISPLAY:"; else echo "program CPU off-screen:"; fi
for c in "${cases[@]}"; do run_case "$c"; done
if [ -n "$shot" ]; then cp "$scratch/shot.png" "$shot" && echo "screenshot: $shot"; fi
