#!/usr/bin/env bash
# Soak run: two copies of the program, off-screen, for MINUTES (default 10): one on a
# simulated device behind a pseudo-terminal, one on a simulated bridge on loopback, while
# a loop for each keeps hurting its device:
#   serial:  kill and restart, hang-up, stall (stopped for 15 s), junk (a device that
#            corrupts every 4th frame and loses every 13th byte, for 20 s)
#   network: bridge moved to another address, data connection dropped, stall
# After each fault the loop waits until acquisition is back (the device's counters, which
# zelk-devsim prints every second, show new requests and new sample bytes) and records
# how long that took. Every minute it prints, per copy, CPU (share of one core over the
# minute), RSS, open descriptors and threads. At the end it checks the goals: RSS growth
# below 2 MB from the first minute on, no descriptor growth, CPU below 10 % of a core,
# acquisition back after every fault; the exit code is 1 when one was missed.
#
#   bench/soak.sh [MINUTES] [BUILD_DIR]
#
# Everything stays on loopback, on a /24 of 127.0.0.0/8 chosen from the process id, which
# the bridge answers alone. The serial copy maps COM1 through a symbolic link in the
# scratch folder that is removed whenever the device is gone, so that it can never open a
# terminal that another process was given in the meantime.
set -euo pipefail
minutes=${1:-10}
build=${2:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/$build/bin"
for exe in NorviOscillograph zelk-devsim; do
    [ -x "$bin/$exe" ] || { echo "soak: $bin/$exe is missing (./norvi build)" >&2; exit 2; }
done
[[ "$minutes" =~ ^[1-9][0-9]*$ ]] || { echo "soak: MINUTES must be a whole number" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/norvi-soak.XXXXXX")
net="127.$(( ($$ >> 8) % 200 + 20 )).$(( $$ % 250 + 2 ))"
hz=$(getconf CLK_TCK)
lifetime=$(( minutes * 60 + 30 ))  # of each program; --quit-after then closes it normally
children=()
cleanup() {
    local pid
    # The fault loops first, so that they start no device any more; then their devices.
    for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${children[@]}" $(cat "$scratch"/*.pid 2>/dev/null); do
        kill -CONT "$pid" 2>/dev/null || true
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${children[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT

# ---- devices -------------------------------------------------------------------------

# start_device NAME ARGS...: starts zelk-devsim with ARGS and a counters line every
# second; sets device_pid (also kept in $scratch/NAME.pid) and device_line (its first
# output line) and logs into $scratch/NAME.N.err, whose path it leaves in $scratch/NAME.log.
# Each device also ends by itself shortly after the run, should nothing stop it.
start_device() {
    local name=$1 n
    shift
    n=$(( $(cat "$scratch/$name.count" 2>/dev/null || echo 0) + 1 ))
    echo "$n" > "$scratch/$name.count"
    local out="$scratch/$name.$n.out" err="$scratch/$name.$n.err"
    "$bin/zelk-devsim" "$@" --report-every 1000 --close-after $(( (lifetime + 60) * 1000 )) > "$out" 2> "$err" &
    device_pid=$!
    echo "$device_pid" > "$scratch/$name.pid"
    for _ in $(seq 100); do
        [ -s "$out" ] && break
        kill -0 "$device_pid" 2>/dev/null || { cat "$err" >&2; echo "soak: zelk-devsim ended" >&2; exit 1; }
        sleep 0.1
    done
    device_line=$(head -n 1 "$out")
    echo "$err" > "$scratch/$name.log"
}

stop_device() {
    kill -CONT "$1" 2>/dev/null || true
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# counters NAME: "REQUESTS SAMPLE_BYTES" from the device's last counters line.
counters() {
    local line
    line=$(grep 'counters:' "$(cat "$scratch/$1.log")" 2>/dev/null | tail -n 1)
    [ -n "$line" ] || { echo "0 0"; return; }
    local serial packet samples
    serial=$(sed -E 's/.* ([0-9]+) serial requests.*/\1/' <<< "$line")
    packet=$(sed -E 's/.* ([0-9]+) packet requests.*/\1/' <<< "$line")
    samples=$(sed -E 's/.* ([0-9]+) sample bytes.*/\1/' <<< "$line")
    echo "$((serial + packet)) $samples"
}

# wait_for_acquisition NAME LIMIT: true once the device got new requests and sent new
# samples over three seconds, within LIMIT seconds; sets waited to the seconds it took.
# (No command substitution around it: a subshell would outlive its loop when killed.)
wait_for_acquisition() {
    local name=$1 limit=$2 start=$SECONDS before after
    while [ $((SECONDS - start)) -lt "$limit" ]; do
        read -r -a before <<< "$(counters "$name")"
        sleep 3
        read -r -a after <<< "$(counters "$name")"
        if [ "${after[0]}" -gt "${before[0]}" ] && [ "${after[1]}" -gt "${before[1]}" ]; then
            waited=$((SECONDS - start))
            return 0
        fi
    done
    waited=$limit
    return 1
}

# ---- the programs --------------------------------------------------------------------

printf '{"screens":[{"name":"soak","x":0,"y":0,"width":1280,"height":800,"logicalDpi":96}]}\n' \
    > "$scratch/screen.json"

# start_program NAME ARGS...: the program off-screen with its own program directory.
start_program() {
    local name=$1
    shift
    mkdir -p "$scratch/$name-program"
    QT_QPA_PLATFORM="offscreen:configfile=$scratch/screen.json" \
        "$bin/NorviOscillograph" --program-dir "$scratch/$name-program" --net-local "$net.1" \
        --quit-after "$lifetime" "$@" > "$scratch/$name-program.log" 2>&1 &
    program_pid=$!
    children+=("$program_pid")
}

# Serial: COM1 is the link; discovery goes to an address where nothing listens.
com1="$scratch/com1"
start_device serial --pty --model Zelk-81 --signal 1=sine:2 --signal 2=square:1
ln -sfn "$device_line" "$com1"
start_program serial --port-map "1=$com1" --net-broadcast "$net.254"
serial_program=$program_pid

# Network: no serial port at all; discovery to the address the bridge hears on.
bridge_args=(--bridge --hear-broadcast "$net.255" --model Zelk-81 --signal 1=sine:2)
start_device network "${bridge_args[@]}" --bind "$net.2"
NORVI_PORT_MAP="" start_program network --net-broadcast "$net.255"
network_program=$program_pid

# ---- the fault loops -----------------------------------------------------------------

# record NAME FAULT SECONDS RESULT: one line of the fault log.
record() { printf '%s %s %s %s\n' "$1" "$2" "$3" "$4" >> "$scratch/faults"; }

# fault_loop NAME FAULTS...: injects the faults in turn until the run's end, each after
# the acquisition is back and has run for 10 s.
fault_loop() {
    local name=$1 end=$(( SECONDS + minutes * 60 - 20 )) i=0
    shift
    local faults=("$@")
    wait_for_acquisition "$name" 120 || record "$name" start "$waited" missed
    while [ $SECONDS -lt $end ]; do
        sleep 10
        local fault=${faults[$((i % ${#faults[@]}))]}
        i=$((i + 1))
        "fault_$fault" "$name"
        if wait_for_acquisition "$name" 120; then
            record "$name" "$fault" "$waited" back
        else
            record "$name" "$fault" "$waited" missed
        fi
    done
}

fault_restart() {
    local pid
    pid=$(cat "$scratch/$1.pid")
    [ "$1" = serial ] && rm -f "$com1"  # nothing may be opened while the device is gone
    stop_device "$pid"
    sleep 3
    if [ "$1" = serial ]; then
        start_device serial --pty --model Zelk-81 --signal 1=sine:2 --signal 2=square:1
        ln -sfn "$device_line" "$com1"
    else
        start_device network "${bridge_args[@]}" --bind "$net.$(cat "$scratch/network.at" 2>/dev/null || echo 2)"
    fi
}

fault_hangup() { kill -USR1 "$(cat "$scratch/$1.pid")"; }  # a bridge drops its data connection

fault_stall() {
    local pid
    pid=$(cat "$scratch/$1.pid")
    kill -STOP "$pid"
    sleep 15
    kill -CONT "$pid"
}

fault_junk() {
    local pid
    pid=$(cat "$scratch/serial.pid")
    rm -f "$com1"
    stop_device "$pid"
    start_device serial --pty --model Zelk-81 --signal 1=sine:2 --corrupt-every 4 --drop-every 13
    ln -sfn "$device_line" "$com1"
    sleep 20
    fault_restart serial
}

# The bridge moves: it goes away and comes back on the next address of the subnet.
fault_moved() {
    local pid at
    pid=$(cat "$scratch/network.pid")
    stop_device "$pid"
    at=$(( ($(cat "$scratch/network.at" 2>/dev/null || echo 2) - 1) % 250 + 2 ))  # 2 to 251
    echo "$at" > "$scratch/network.at"
    sleep 3
    start_device network "${bridge_args[@]}" --bind "$net.$at"
}

fault_loop serial restart hangup stall junk &
loops=($!)
fault_loop network moved hangup stall &
loops+=($!)
children+=("${loops[@]}")

# ---- figures per minute --------------------------------------------------------------

# sample PID: "CPU_TICKS RSS_KB FDS THREADS".
sample() {
    local stat ticks rss threads fds
    stat=$(cat "/proc/$1/stat") || return 1
    stat=${stat##*) }
    read -r -a fields <<< "$stat"
    ticks=$(( fields[11] + fields[12] ))  # utime and stime
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$1/status")
    threads=$(awk '/^Threads:/ {print $2}' "/proc/$1/status")
    fds=$(find "/proc/$1/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)
    echo "$ticks $rss $fds $threads"
}

echo "soak: $minutes minutes, serial copy pid $serial_program, network copy pid $network_program, subnet $net.0/24"
printf '%6s  %-8s %7s %9s %5s %8s   %-8s %7s %9s %5s %8s\n' minute serial cpu% "rss MB" fds threads \
    network cpu% "rss MB" fds threads
declare -A first last prev_ticks max_cpu
for copy in serial network; do max_cpu[$copy]=0; done
read -r prev_ticks[serial] _ <<< "$(sample "$serial_program")"
read -r prev_ticks[network] _ <<< "$(sample "$network_program")"
for minute in $(seq "$minutes"); do
    sleep 60
    row=()
    for copy in serial network; do
        pid=$serial_program
        [ "$copy" = network ] && pid=$network_program
        if ! read -r ticks rss fds threads <<< "$(sample "$pid")"; then
            echo "soak: the $copy copy ended early; its log:" >&2
            tail -n 20 "$scratch/$copy-program.log" >&2
            exit 1
        fi
        cpu=$(( (ticks - prev_ticks[$copy]) * 1000 / (60 * hz) ))  # tenths of a per cent
        prev_ticks[$copy]=$ticks
        [ "$cpu" -gt "${max_cpu[$copy]}" ] && max_cpu[$copy]=$cpu
        [ "$minute" = 1 ] && first[$copy]="$rss $fds"
        last[$copy]="$rss $fds"
        row+=("$(printf '%-8s %5d.%d %9.1f %5d %8d' "" $((cpu / 10)) $((cpu % 10)) "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" \
            "$fds" "$threads")")
    done
    printf '%6d  %s   %s\n' "$minute" "${row[0]}" "${row[1]}"
done

# ---- goals ---------------------------------------------------------------------------

# A fault still waiting for acquisition at the end is not counted.
kill "${loops[@]}" 2>/dev/null || true
wait "${loops[@]}" 2>/dev/null || true

missed=0
goal() {  # goal TEXT OK
    if [ "$2" = 1 ]; then echo "  met:    $1"; else echo "  MISSED: $1"; missed=1; fi
}
echo "faults (copy, fault, seconds until acquisition was back):"
sort -s -k1,1 "$scratch/faults" 2>/dev/null | sed 's/^/  /' || true
echo "goals:"
for copy in serial network; do
    read -r rss0 fds0 <<< "${first[$copy]}"
    read -r rss1 fds1 <<< "${last[$copy]}"
    growth=$(( rss1 - rss0 ))
    goal "$copy: RSS growth from minute 1 to $minutes below 2 MB ($growth kB)" $(( growth < 2048 ))
    goal "$copy: no descriptor growth ($fds0 to $fds1)" $(( fds1 <= fds0 ))
    goal "$copy: CPU below 10 % of a core (highest minute $((max_cpu[$copy] / 10)).$((max_cpu[$copy] % 10)) %)" \
        $(( max_cpu[$copy] < 100 ))
    faults=$(grep -c "^$copy " "$scratch/faults" 2>/dev/null || true)
    misses=$(grep -c "^$copy .* missed$" "$scratch/faults" 2>/dev/null || true)
    goal "$copy: acquisition back after every fault ($((faults - misses)) of $faults)" $(( faults > 0 && misses == 0 ))
done
exit "$missed"
