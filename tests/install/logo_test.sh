#!/usr/bin/env bash
# The installed program, started from a folder of its own on a display of
# its own, shows its logo in the corner of the main screen: the stored
# picture travels inside the installed executable (no fallback file is
# installed or lies in that folder). The window is compared, screen pixel by
# screen pixel, with the large icon, which the build makes from the same
# picture independently.
#
#   logo_test.sh SOURCE_DIR BUILD_DIR
source "$(dirname "$0")/install_support.sh"

source_dir=$1 build_dir=$2
stage_install "$build_dir" /usr/local "$scratch/stage"
root="$scratch/stage/usr/local"
for fallback in LOGO.map KV.map; do
  if [ -n "$(find "$scratch/stage" -iname "$fallback")" ]; then fail "$fallback is installed"; fi
done

# A display of its own, so that tests can run side by side: a number at
# random from a wide range rather than the lowest free one, which a server
# of another test that is just ending could still remove the socket of. A
# number in use makes Xvfb end at once, and another is tried. The server
# never resets when its last client leaves, so that no later connection of
# the program meets a server starting over.
xvfb=
program=
cleanup() {
  if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
display_number=
for _ in $(seq 8); do
  wanted=$((100 + RANDOM % 29900))
  : >"$scratch/display"
  Xvfb ":$wanted" -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset \
    3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
  xvfb=$!
  # Xvfb writes the number once it accepts connections.
  for _ in $(seq 100); do
    if [ -s "$scratch/display" ] || ! kill -0 "$xvfb" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if [ -s "$scratch/display" ]; then
    display_number=$(head -1 "$scratch/display")
    break
  fi
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=
done
[ -n "$display_number" ] || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
export DISPLAY=":$display_number"

mkdir -p "$scratch/elsewhere"
(cd "$scratch/elsewhere" && TMPDIR="$scratch" \
  exec "$root/bin/mirvolt" >"$scratch/out.txt" 2>"$scratch/err.txt") &
program=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^MIRVOLT$' | head -1) ||
  fail "no MIRVOLT window appeared: $(cat "$scratch/err.txt")"

# The logo as the large icon holds it: the 71 x 68 picture in 3 x 3 blocks
# at (21, 26).
icon="$root/share/icons/hicolor/256x256/apps/mirvolt.png"
convert "$icon" -crop 213x204+21+26 +repage -sample 71x68 -alpha off "$scratch/expected.png" ||
  fail "cannot read the icon $icon"

# The main screen comes after the splash; look until the corner shows the
# logo, for at most 20 seconds.
shown=no
for _ in $(seq 40); do
  sleep 0.5
  xwd -silent -id "$window" >"$scratch/window.xwd" 2>/dev/null || continue
  convert xwd:"$scratch/window.xwd" "$scratch/window.png" 2>/dev/null || continue
  read -r width height < <(identify -format '%w %h\n' "$scratch/window.png")
  scale=$((width / 640))
  [ "$scale" -ge 1 ] && [ $((640 * scale)) = "$width" ] && [ $((480 * scale)) = "$height" ] ||
    fail "the window is $width x $height, not a whole multiple of 640 x 480"
  # One sample at the centre of every screen pixel.
  convert "$scratch/window.png" -filter point -sample 640x480 "$scratch/screen.png"
  convert "$scratch/screen.png" -crop 71x68+552+380 +repage -alpha off "$scratch/corner.png"
  differing=$(compare -metric AE "$scratch/expected.png" "$scratch/corner.png" null: 2>&1) || true
  if [ "$differing" = 0 ]; then
    shown=yes
    break
  fi
done
[ "$shown" = yes ] || {
  cp "$scratch/screen.png" "${TMPDIR:-/tmp}/mirvolt-logo-test-screen.png" 2>/dev/null || true
  fail "the corner at (552, 380) does not show the logo ($differing pixels differ;" \
    "screen saved as ${TMPDIR:-/tmp}/mirvolt-logo-test-screen.png)"
}

# Alt-Q ends the program normally.
xdotool mousemove --window "$window" 10 10 key alt+q
code=0
wait "$program" || code=$?
program=
[ "$code" = 0 ] || fail "mirvolt ended with $code: $(cat "$scratch/err.txt")"
echo "the installed mirvolt shows its logo (window scale $scale)"
