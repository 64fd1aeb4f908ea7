# Shared by the operator checks under Xvfb (sourced, not run): a copy of the built
# program folder in a work folder, Xvfb on the display given, the program started,
# and the helpers that drive its shown windows.
#   source tests/entry/xvfb_comune.sh BUILD_DIR DISPLAY_NUMBER
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
num=${2:?display number}
num=${num#:} # ":93" or "93"
work=$(mktemp -d)
cp -r "$build/program" "$work/program"
export DISPLAY=:$num
Xvfb "$DISPLAY" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
"$work/program/jol2010" >"$work/program.log" 2>&1 &
prog=$!
trap 'kill $prog $xvfb 2>/dev/null || true' EXIT
sleep 2
fail() { echo "FAIL: $*"; import -window root "$work/fail.png" 2>/dev/null || true; echo "see $work"; exit 1; }
shot() { import -window root "$work/$1.png" 2>/dev/null || true; }

# A shown window by its caption, waited for a few seconds; "" when there is none.
finestra() {
    local w="" i
    for ((i = 0; i < ${2:-50}; i++)); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
        [ -n "$w" ] && break
        sleep 0.1
    done
    echo "$w"
}
# A click at a point of a window found by its caption (the desktop has no window
# manager), then a pause; $5 names another button than the left one.
clic() {
    local w
    w=$(finestra "$1")
    [ -n "$w" ] || fail "no window '$1'"
    xdotool mousemove --window "$w" "$2" "$3" click "${5:-1}"
    sleep "${4:-0.8}"
}
tasti() { xdotool type --delay 80 "$1"; }

# The main window: a new archive $1 of 2010, which it opens.
nuovoArchivio() {
    clic "JOL-2010" 85 370
    tasti "$1"; xdotool key Return; sleep 0.8
    xdotool key ctrl+a; tasti 2010; xdotool key Return; sleep 0.8
    [ -f "$work/program/Dati/$1.Q40" ] || fail "archive not created"
}
