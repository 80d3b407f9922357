#!/usr/bin/env bash
# An installation staged in a temporary folder, as `make install DESTDIR=...`
# makes it: exactly the expected files, the stripped executables copied byte
# for byte, a desktop entry that validates, manual pages that render without
# warnings, icons of the right sizes, and the installed program's --help and
# --version.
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

# The executables are the build's stripped copies byte for byte: the stored
# pictures appended to mirvolt must survive the installation (the logo test
# sees them on the screen).
cmp "$built_mirvolt" "$root/bin/mirvolt" || fail "installed mirvolt differs from the built one"
expect_stripped "$root/bin/mirvolt"
if [ "$converter" = yes ]; then
  cmp "$built_converter" "$root/bin/mirvolt-convert" ||
    fail "installed mirvolt-convert differs from the built one"
  expect_stripped "$root/bin/mirvolt-convert"
fi
[ -x "$root/bin/mirvolt" ] || fail "installed mirvolt is not executable"

# The desktop entry.
desktop="$root/share/applications/mirvolt.desktop"
desktop-file-validate "$desktop" >"$scratch/validate.txt" 2>&1 ||
  fail "desktop-file-validate refuses the entry: $(cat "$scratch/validate.txt")"
[ ! -s "$scratch/validate.txt" ] || fail "desktop-file-validate warns: $(cat "$scratch/validate.txt")"
for line in 'Type=Application' 'Exec=mirvolt %f' 'Icon=mirvolt' 'Terminal=false' \
  'Categories=Graphics;2DGraphics;RasterGraphics;'; do
  grep -qxF "$line" "$desktop" || fail "the desktop entry lacks '$line'"
done
# File managers offer the program for every picture kind it reads.
mime_types=$(sed -n 's/^MimeType=//p' "$desktop")
for type in image/bmp image/png image/jpeg image/gif image/x-c64-koala image/x-c64-art-studio \
  image/x-c64-fli image/x-c64-hires; do
  [[ ";$mime_types" == *";$type;"* ]] || fail "the desktop entry's MimeType lacks $type"
done

# The Commodore kinds' MIME description: update-mime-database takes it into
# a staged database, where each extension, in any case, has its type.
mime="$scratch/mime"
mkdir -p "$mime/packages"
cp "$root/share/mime/packages/mirvolt.xml" "$mime/packages/"
# The staged folder is the only data folder, so there is no note that it
# lies outside the search path.
XDG_DATA_HOME="$scratch" XDG_DATA_DIRS="$scratch" update-mime-database "$mime" >"$scratch/mime.txt" 2>&1 ||
  fail "update-mime-database refuses the description: $(cat "$scratch/mime.txt")"
[ ! -s "$scratch/mime.txt" ] || fail "update-mime-database warns: $(cat "$scratch/mime.txt")"
for pair in image/x-c64-koala:koa image/x-c64-koala:kla image/x-c64-art-studio:pic \
  image/x-c64-art-studio:ocp image/x-c64-art-studio:mpic image/x-c64-fli:fli \
  image/x-c64-hires:hir image/x-c64-hires:hbm; do
  grep -qF ":${pair%%:*}:*.${pair#*:}" "$mime/globs2" ||
    fail "the staged MIME database has no ${pair%%:*} for *.${pair#*:}"
  [[ " $mime_types" == *"${pair%%:*};"* ]] || fail "the desktop entry does not list ${pair%%:*}"
done
[ -f "$mime/image/x-c64-koala.xml" ] || fail "the staged MIME database has no image/x-c64-koala"
# Beside the desktop's own database, where other kinds share some of the
# extensions (FLIC animations are *.fli too), the samples still get the
# Commodore types, as a file manager asks for them.
shared="$scratch/shared/mime"
mkdir -p "$shared/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$root/share/mime/packages/mirvolt.xml" \
  "$shared/packages/"
XDG_DATA_HOME="$scratch/shared" XDG_DATA_DIRS="$scratch/shared" update-mime-database "$shared" >/dev/null 2>&1 ||
  fail "update-mime-database refuses the description beside the desktop's"
mkdir "$scratch/typed"
for case in image/x-c64-koala:SUNSET.KOA:SUNSET.KOA image/x-c64-koala:SUNSET.KOA:sunset.kla \
  image/x-c64-fli:SUNSET.FLI:SUNSET.FLI image/x-c64-fli:SUNSET.FLI:sunset.fli \
  image/x-c64-hires:RINGS.HIR:RINGS.HIR image/x-c64-art-studio:TILES.PIC:TILES.PIC; do
  IFS=: read -r expected sample name <<<"$case"
  cp "$source_dir/samples/$sample" "$scratch/typed/$name"
  type=$(XDG_DATA_HOME="$scratch/shared" XDG_DATA_DIRS="$scratch/shared" \
    gio info -a standard::content-type "$scratch/typed/$name" 2>/dev/null |
    sed -n 's/^ *standard::content-type: //p')
  [ "$type" = "$expected" ] || fail "$name is typed '$type' beside the desktop's database, not $expected"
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

# Every exit status of the converter has its entry, a stopped run's too, and
# the page says how a name that starts with "-" is given.
exit_status=$(sed -n '/^EXIT STATUS/,/^[A-Z]/p' <<<"$convert_page")
for status in 0 1 2 129 130 131 143; do
  grep -qE "^ +$status( |$)" <<<"$exit_status" ||
    fail "mirvolt-convert.1 does not describe exit status $status"
done
grep -qF -- 'mirvolt-convert -- -' <<<"$convert_page" ||
  fail "mirvolt-convert.1 does not say how to give a name starting with -"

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

# A picture or folder is something to open; options it does not know, two
# names, or an empty one are refused.
for arguments in '-h' '--versio' '--help --version' '--version extra' 'A.BMP B.BMP' '-' ''; do
  read -ra words <<<"$arguments"
  if [ -z "$arguments" ]; then words=(''); fi
  code=$(run_installed "${words[@]}")
  [ "$code" = 2 ] || fail "mirvolt '$arguments' exits with $code, not 2"
  [ ! -s "$scratch/out.txt" ] || fail "mirvolt '$arguments' wrote to stdout"
  grep -q '^Usage: mirvolt' "$scratch/err.txt" || fail "mirvolt '$arguments' printed no usage on stderr"
done

echo "installation checks passed"
