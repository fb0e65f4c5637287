#!/usr/bin/env bash
# testing/windows/finder_window_test.sh FINDER_EXE [SCREENSHOT]: drives the
# Windows program under Wine as a person would, on the X display named by
# DISPLAY (scripts/test-windows starts Xvfb and the Wine session): a search
# of a keyword that the unreachable service cannot answer lists "无数据", and
# 导出结果 writes those GBK bytes through the real save dialog. SCREENSHOT,
# when given, receives a picture of the window after the search.
# Without a window manager Wine draws no frame: the X window is the client
# area, so control positions are the window's layout coordinates.
set -euo pipefail
exe=$1
shot=${2:-}
[ -n "${DISPLAY:-}" ] || { echo "no X display" >&2; exit 77; }

scratch=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
# The program makes its own folder the current one and offers it in the save
# dialog, so a copy in the scratch folder exports there.
cp "$exe" "$scratch/finder.exe"
wine "$scratch/finder.exe" </dev/null >/dev/null 2>&1 &
pid=$!

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# The first shown window of finder.exe whose title is $1 ("" for any).
window_titled() {
  local w
  for w in $(xdotool search --onlyvisible --classname '^finder\.exe$' \
    2>/dev/null); do
    local g
    g=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')
    [ "$g" = 1x1 ] && continue
    if [ -z "$1" ] || [ "$(xdotool getwindowname "$w")" = "$1" ]; then
      echo "$w"
      return 0
    fi
  done
  return 1
}
wait_for() {
  local w
  for _ in $(seq 600); do
    if w=$(window_titled "$1"); then
      echo "$w"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
click() {  # window x y
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

main=$(wait_for "") || fail "the window did not appear"
eval "$(xdotool getwindowgeometry --shell "$main")"
if [ "$WIDTH" != 374 ] || [ "$HEIGHT" != 432 ]; then
  fail "client area ${WIDTH}x$HEIGHT, expected 374x432 (380x457 outer)"
fi

# The keyword box has the focus; 搜索 at (304, 8), 64 x 24.
sleep 1
click "$main" 100 20
xdotool type --delay 50 abc
click "$main" 336 20
# The search blocks the window until the exchange gives up; the click on
# 导出结果 (320, 136, 24 x 176) waits in the queue behind it.
sleep 2
[ -n "$shot" ] && import -window root -crop "${WIDTH}x$HEIGHT+$X+$Y" "$shot"
click "$main" 332 224
wait_for "另存为" >/dev/null || fail "the save dialog did not appear"
sleep 1
xdotool type --delay 50 'result'
xdotool key Return
wait_for "信息：" >/dev/null || fail "no message box after the export"
sleep 0.5
xdotool key Return

want=$(printf '\xCE\xDE\xCA\xFD\xBE\xDD')  # 无数据 in GBK
[ -f "$scratch/result.txt" ] || fail "no result.txt: $(ls "$scratch")"
got=$(cat "$scratch/result.txt")
[ "$got" = "$want" ] ||
  fail "result.txt holds $(od -An -tx1 "$scratch/result.txt")"
echo "PASS: 无数据 exported as GBK through the save dialog"
