#!/usr/bin/env bash
# End to end: the program names a serial device that exists but that its user may not
# open, with the group that gives access. The device is a simulator's pseudo-terminal,
# mapped to COM1 and made unreadable for the user the program runs as: the test's own user
# (mode 000), or, run as root, the user nobody (the terminal then belongs to the group
# dialout with mode 0660, as udev leaves a USB adapter). Skipped (77) as root without
# setpriv. Off-screen, on loopback, for three seconds.
# Usage: port_permission_e2e.sh PROGRAM ZELK_DEVSIM
set -uo pipefail
program=${1:?usage: port_permission_e2e.sh PROGRAM ZELK_DEVSIM}
devsim=${2:?usage: port_permission_e2e.sh PROGRAM ZELK_DEVSIM}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/norvi-permission.XXXXXX")
devsim_pid=
cleanup() {
    [ -n "$devsim_pid" ] && { kill "$devsim_pid" 2>/dev/null; wait "$devsim_pid" 2>/dev/null; }
    rm -rf "$scratch"
}
trap cleanup EXIT

as=()
group=
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || { echo "skipped: running as root without setpriv"; exit 77; }
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    "${as[@]}" test -x "$program" || { echo "skipped: nobody cannot run $program"; exit 77; }
    getent group dialout >/dev/null && group=dialout
fi

"$devsim" --pty >"$scratch/devsim.out" 2>"$scratch/devsim.err" &
devsim_pid=$!
for _ in $(seq 100); do
    [ -s "$scratch/devsim.out" ] && break
    sleep 0.05
done
pty=$(head -n 1 "$scratch/devsim.out")
[ -n "$pty" ] || { echo "zelk-devsim printed no path"; cat "$scratch/devsim.err"; exit 1; }
if [ -n "$group" ]; then
    chgrp "$group" "$pty" && chmod 0660 "$pty"
else
    chmod 000 "$pty"
fi

mkdir -p "$scratch/program" "$scratch/home" "$scratch/run"
chmod 0777 "$scratch" "$scratch/program" "$scratch/home"
chmod 0700 "$scratch/run"
[ ${#as[@]} -gt 0 ] && chown nobody "$scratch/run"
# Qt's own worker threads synchronise inside Qt, which a ThreadSanitizer build of the
# program cannot see: races reported within Qt's libraries are not the program's.
printf 'race:libQt6Core.so\nrace:libQt6Gui.so\nrace:libQt6Widgets.so\n' >"$scratch/tsan.supp"
"${as[@]}" env -i PATH="$PATH" HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen NORVI_PORT_MAP="1=$pty" \
    TSAN_OPTIONS="${TSAN_OPTIONS:-} suppressions=$scratch/tsan.supp" ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
    "$program" --net-broadcast 127.0.0.1 --net-local 127.0.0.1 --program-dir "$scratch/program" \
    --quit-after 3 >"$scratch/out" 2>"$scratch/err"
status=$?
cat "$scratch/err"
[ $status -eq 0 ] || { echo "the program ended with $status"; exit 1; }

expected="NorviOscillograph: COM1: No permission to open $pty"
[ "$(grep -c "^$expected" "$scratch/err")" -eq 1 ] || { echo "not told once: $expected"; exit 1; }
if [ -n "$group" ]; then
    grep -q "add your user to the group $group (sudo usermod -aG $group \$USER), then log out and in again" \
        "$scratch/err" || { echo "the advice does not name the group $group"; exit 1; }
fi
echo "the refused device was named: $pty"
