#!/usr/bin/env bash
# Every mirvolt-convert example of the README and of the manual page, run
# as written, each in a fresh copy of samples/ with the built converter
# first on PATH: each ends with status 0 and names nothing as refused.
#
#   examples_test.sh SOURCE_DIR CONVERTER_EXE
set -euo pipefail
source_dir=$1 converter=$2

scratch=$(mktemp -d "${TMPDIR:-/tmp}/mirvolt-examples-test-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The program under its installed name, alone in a folder of its own.
mkdir "$scratch/bin" "$scratch/tmp"
ln -s "$(readlink -f "$converter")" "$scratch/bin/mirvolt-convert"

# README: the indented command lines of the converter's section, without
# the synopsis, up to the section on spreading a collection over several
# machines, whose commands need those machines (its own test runs them here). Manual page: the lines between .EX and .EE, with the roff
# escapes it uses turned back into the characters they stand for.
readme_examples() {
  sed -n '/^## Converting many pictures/,/^## \|^### Past one machine/p' "$source_dir/README.md" |
    grep -E '^    (mirvolt-convert|find|cd) ' | grep -vF '[OPTION]' | sed 's/^    //'
}
man_examples() {
  sed -n '/^\.EX$/,/^\.EE$/{/^\.E[XE]$/d;p}' "$source_dir/packaging/man/mirvolt-convert.1.in" |
    sed "s/\\\\-/-/g; s/\\\\(aq/'/g"
}

[ -n "$(readme_examples)" ] || fail "no example found in README.md"
[ -n "$(man_examples)" ] || fail "no example found in mirvolt-convert.1.in"
count=0
while IFS= read -r example; do
  count=$((count + 1))
  folder="$scratch/run$count"
  cp -r "$source_dir/samples" "$folder"
  touch "$folder.copied"
  code=0
  (cd "$folder" && PATH="$scratch/bin:$PATH" TMPDIR="$scratch/tmp" \
    bash -o pipefail -c "$example") >"$scratch/out" 2>"$scratch/err" || code=$?
  [ "$code" = 0 ] || fail "'$example' exits with $code: $(cat "$scratch/err")"
  if grep -v 'exists, kept (--force replaces it)$' "$scratch/err" | grep -q .; then
    fail "'$example' refuses: $(cat "$scratch/err")"
  fi
  # Each example writes something new, or says which outputs it kept.
  new=$(cd "$folder" && find . -newer "$folder.copied" -type f | wc -l)
  [ "$new" -gt 0 ] || [ -s "$scratch/err" ] || fail "'$example' wrote nothing"
  echo "ok: $example ($new files written)"
done < <(readme_examples; man_examples)
echo "$count examples work on the samples"
