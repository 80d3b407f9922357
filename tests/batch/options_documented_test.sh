#!/usr/bin/env bash
# Every long option mirvolt-convert's --help lists is in the README's
# option table and in the manual page's OPTIONS, so that neither lags
# behind the program.
#
#   options_documented_test.sh SOURCE_DIR CONVERTER_EXE
set -euo pipefail
source_dir=$1 converter=$2

options=$("$converter" --help | grep -oE '(^|[ ,])--[a-z][a-z0-9-]*' | sed 's/^[ ,]//' | sort -u)
[ -n "$options" ] || { echo "FAIL: --help lists no option" >&2; exit 1; }

# The README's table rows of the converter's section; the manual page with
# its escaped hyphens turned back, from OPTIONS to the next section.
readme_rows=$(sed -n '/^## Converting many pictures/,/^## /p' "$source_dir/README.md" | grep '^| `')
man_options=$(sed -n '/^\.SH OPTIONS/,/^\.SH [^O]/p' "$source_dir/packaging/man/mirvolt-convert.1.in" |
  sed 's/\\-/-/g')

missing=0
for option in $options; do
  # "--" alone, --help and --version answer about the program, not a
  # conversion: the table leaves them to the manual page.
  case $option in
  --help | --version) ;;
  *) grep -qE -- "${option}([^a-z0-9-]|$)" <<<"$readme_rows" ||
    { echo "FAIL: $option is not in the README's option table" >&2; missing=1; } ;;
  esac
  grep -qE -- "${option}([^a-z0-9-]|$)" <<<"$man_options" ||
    { echo "FAIL: $option is not in the manual page's OPTIONS" >&2; missing=1; }
done
[ "$missing" = 0 ] && echo "$(wc -w <<<"$options") options documented"
