#!/usr/bin/env bash
# The Debian package, built once: its Depends field names the package of
# every shared library the executables link, and unpacked it holds the very
# files of an installation; its batch converter converts a sample as the
# build folder's does.
#
#   package_test.sh SOURCE_DIR BUILD_DIR CONVERTER_EXE|none
source "$(dirname "$0")/install_support.sh"

source_dir=$1 build_dir=$2 built_converter=$3

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$scratch/package" \
  >"$scratch/cpack.log" 2>&1 || fail "cpack failed: $(cat "$scratch/cpack.log")"
debs=("$scratch"/package/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

dpkg-deb -x "$deb" "$scratch/unpacked"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# The package names of Depends, one a line, without versions; alternatives
# count each.
depends_names=$(sed 's/([^)]*)//g; s/|/,/g' <<<"$depends" | tr ',' '\n' | awk 'NF { print $1 }')

# The package that holds a library file, found through its path as the
# dynamic linker resolved it (on a merged /usr either spelling may be the
# one dpkg knows).
package_of() {
  local path=$1 real candidates=()
  real=$(readlink -f "$path")
  candidates=("$path" "$real" "/usr$path" "${path#/usr}" "/usr$real" "${real#/usr}")
  for candidate in "${candidates[@]}"; do
    if owner=$(dpkg-query -S "$candidate" 2>/dev/null); then
      echo "${owner%%:*}"
      return 0
    fi
  done
  return 1
}

# Every shared library that an executable of the package names as needed
# comes from a package that Depends names.
linked=0
for executable in "$scratch"/unpacked/usr/bin/*; do
  name=$(basename "$executable")
  # A statically linked program needs no library, and ldd says so with an
  # error status.
  ldd "$executable" >"$scratch/ldd.txt" 2>&1 || true
  while read -r library; do
    # ldd shows a library as "name => path", the dynamic loader by its path.
    path=$(awk -v lib="$library" '($1 == lib && $2 == "=>") { print $3 }
      (substr($1, 1, 1) == "/" && substr($1, length($1) - length(lib)) == "/" lib) { print $1 }' \
      "$scratch/ldd.txt" | head -n 1)
    [ -n "$path" ] && [ -f "$path" ] || fail "$name needs $library, which the linker does not find"
    owner=$(package_of "$path") || fail "no package holds $path, which $name links"
    linked=$((linked + 1))
    grep -qxF "$owner" <<<"$depends_names" ||
      fail "Depends lacks $owner, the package of $library that $name links"
  done < <(readelf -d "$executable" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
done
[ "$linked" -gt 0 ] || fail "the executables name no shared library"
grep -qxF libsdl2-2.0-0 <<<"$depends_names" || fail "Depends does not name SDL2"

# Its programs are stripped.
for executable in "$scratch"/unpacked/usr/bin/*; do expect_stripped "$executable"; done

# The same files, byte for byte, as an installation into /usr/local.
stage_install "$build_dir" /usr/local "$scratch/stage"
diff -u <(files_below "$scratch/stage/usr/local") <(files_below "$scratch/unpacked/usr") ||
  fail "the package's files differ from the installed ones (- installed, + package)"
while read -r file; do
  cmp "$scratch/stage/usr/local/$file" "$scratch/unpacked/usr/$file" ||
    fail "$file differs between the package and the installation"
done < <(files_below "$scratch/stage/usr/local")
converter=no
if [ "$built_converter" != none ]; then converter=yes; fi
diff -u <(expected_files "$source_dir" "$converter") <(files_below "$scratch/unpacked/usr") ||
  fail "the package's files differ from the expected list (- expected, + package)"

# The packaged converter writes what the build folder's writes.
if [ "$converter" = yes ]; then
  for run in packaged built; do
    mkdir -p "$scratch/$run"
    cp "$source_dir/samples/SUNSET.BMP" "$scratch/$run/"
  done
  "$scratch/unpacked/usr/bin/mirvolt-convert" "$scratch/packaged/SUNSET.BMP" >/dev/null ||
    fail "the packaged mirvolt-convert failed"
  "$built_converter" "$scratch/built/SUNSET.BMP" >/dev/null || fail "the built mirvolt-convert failed"
  diff -r "$scratch/packaged" "$scratch/built" || fail "the packaged converter writes other files"
  [ "$(files_below "$scratch/packaged" | wc -l)" -ge 2 ] || fail "the converter wrote no file"
else
  echo "mirvolt-convert is not built: the packaged converter is not compared"
fi

echo "package checks passed"
