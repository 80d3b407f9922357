#!/usr/bin/env bash
# An installation staged in a temporary folder, as `make install DESTDIR=...`
# makes it: exactly the expected files, the executable copied byte for byte,
# a desktop entry that validates, manual pages that render without warnings,
# icons of the right sizes, and the installed program's --help and --version.
#
#   install_test.sh SOURCE_DIR BUILD_DIR MIRVOLT_EXE CONVERTER_EXE|none
source "$(dirname "$0")/install_support.sh"

source_dir=$1 build_dir=$2 built_mirvolt=$3 built_converter=$4
converter=no
if [ "$built_converter" != none ]; then converter=yes; fi

stage="$scratch/stage"
stage_install "$build_dir" /usr/local "$stage"
root="$stage/usr/local"

# Exactly the expected files, nothing missing and nothing more.
diff -u <(expected_files "$source_dir" "$converter") <(files_below "$stage" | sed 's|^usr/local/||') ||
  fail "the installed files differ from the expected list (- expected, + installed)"
for sample in RINGS.BMP SUNSET.BMP TILES.BMP; do
  [ -f "$root/share/mirvolt/samples/$sample" ] || fail "sample $sample is not installed"
done

# The executables are the built files byte for byte: the stored pictures
# appended to mirvolt must survive the installation.
cmp "$built_mirvolt" "$root/bin/mirvolt" || fail "installed mirvolt differs from the built one"
if [ "$converter" = yes ]; then
  cmp "$built_converter" "$root/bin/mirvolt-convert" ||
    fail "installed mirvolt-convert differs from the built one"
fi
[ -x "$root/bin/mirvolt" ] || fail "installed mirvolt is not executable"

# The desktop entry.
desktop="$root/share/applications/mirvolt.desktop"
desktop-file-validate "$desktop" >"$scratch/validate.txt" 2>&1 ||
  fail "desktop-file-validate refuses the entry: $(cat "$scratch/validate.txt")"
[ ! -s "$scratch/validate.txt" ] || fail "desktop-file-validate warns: $(cat "$scratch/validate.txt")"
for line in 'Type=Application' 'Exec=mirvolt' 'Icon=mirvolt' 'Terminal=false' \
  'Categories=Graphics;2DGraphics;RasterGraphics;'; do
  grep -qxF "$line" "$desktop" || fail "the desktop entry lacks '$line'"
done
grep -qE '^Name=.+' "$desktop" || fail "the desktop entry has no Name"
grep -qE '^Comment=.+' "$desktop" || fail "the desktop entry has no Comment"

# The manual pages render without a single warning, and man shows them.
for page in mirvolt mirvolt-convert; do
  file="$root/share/man/man1/$page.1"
  groff -man -ww -z "$file" >"$scratch/groff.txt" 2>&1 || fail "groff fails on $page.1"
  [ ! -s "$scratch/groff.txt" ] || fail "groff warns on $page.1: $(cat "$scratch/groff.txt")"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" >"$scratch/man.txt" 2>"$scratch/man.err" ||
    fail "man -l fails on $page.1: $(cat "$scratch/man.err")"
  [ ! -s "$scratch/man.err" ] || fail "man -l warns on $page.1: $(cat "$scratch/man.err")"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES 'EXIT STATUS' EXAMPLES; do
    grep -q "^$section" "$scratch/man.txt" || fail "$page.1 has no $section section"
  done
done
# Every option of both programs is described in its page.
mirvolt_page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$root/share/man/man1/mirvolt.1" 2>/dev/null)
convert_page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$root/share/man/man1/mirvolt-convert.1" 2>/dev/null)
for option in --help --version; do
  grep -qF -- "$option" <<<"$mirvolt_page" || fail "mirvolt.1 does not describe $option"
done
for option in '-t, --treatment color|grey|bw' '-f, --format koala|fli' '--fli-offset' \
  '-o, --output' '--force' '-j, --jobs' '--fit' '--dither none|ordered|error' '-q, --quiet' \
  '-h, --help' '--version' '--quality classic|best' '--palette classic|pepto|colodore' \
  '--fit, --no-fit' '--classic'; do
  grep -qF -- "$option" <<<"$convert_page" || fail "mirvolt-convert.1 does not describe $option"
done

# Icons: PNG pictures of 64 x 64 and 256 x 256 pixels.
for size in 64 256; do
  icon="$root/share/icons/hicolor/${size}x${size}/apps/mirvolt.png"
  signature=$(od -An -tx1 -N8 "$icon" | tr -d ' \n')
  [ "$signature" = 89504e470d0a1a0a ] || fail "$icon is not a PNG picture"
  read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$icon")
  [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
    fail "$icon is $width x $height, not $size x $size"
done

# The installed program, started from another folder without any display,
# answers --version and --help at once and refuses anything else.
run_installed() {
  local code=0
  (cd "$scratch" && env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/mirvolt" "$@") \
    >"$scratch/out.txt" 2>"$scratch/err.txt" || code=$?
  echo "$code"
}
[ "$(run_installed --version)" = 0 ] || fail "mirvolt --version does not exit with 0"
[ "$(wc -l <"$scratch/out.txt")" = 1 ] || fail "mirvolt --version prints more than one line"
grep -qxE 'mirvolt [0-9]+(\.[0-9]+)+' "$scratch/out.txt" ||
  fail "mirvolt --version printed '$(cat "$scratch/out.txt")'"
[ ! -s "$scratch/err.txt" ] || fail "mirvolt --version wrote to stderr: $(cat "$scratch/err.txt")"

[ "$(run_installed --help)" = 0 ] || fail "mirvolt --help does not exit with 0"
grep -q '^Usage: mirvolt' "$scratch/out.txt" || fail "mirvolt --help printed no usage"
[ ! -s "$scratch/err.txt" ] || fail "mirvolt --help wrote to stderr: $(cat "$scratch/err.txt")"

for arguments in '-h' '--versio' '--help --version' '--version extra' 'SUNSET.BMP' '-' ''; do
  read -ra words <<<"$arguments"
  if [ -z "$arguments" ]; then words=(''); fi
  code=$(run_installed "${words[@]}")
  [ "$code" = 2 ] || fail "mirvolt '$arguments' exits with $code, not 2"
  [ ! -s "$scratch/out.txt" ] || fail "mirvolt '$arguments' wrote to stdout"
  grep -q '^Usage: mirvolt' "$scratch/err.txt" || fail "mirvolt '$arguments' printed no usage on stderr"
done

echo "installation checks passed"
