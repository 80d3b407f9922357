# Shared by the installation checks: a private scratch folder removed at the
# end, failure reporting, and the list of files an installation must hold.
set -euo pipefail

scratch=$(mktemp -d "${TMPDIR:-/tmp}/mirvolt-install-test-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# Programs the checks start keep their settings here, never in a user's own.
export XDG_CONFIG_HOME="$scratch/config"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Every regular file and link below folder $1, as paths relative to it, sorted.
files_below() {
  (cd "$1" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
}

# The sample pictures that are installed, and copied for `make run`.
samples="RINGS.BMP RINGS.HIR SUNSET.BMP SUNSET.FLI SUNSET.KOA TILES.BMP TILES.PIC"

# The files an installation holds below its prefix. $1: the source folder,
# $2: "yes" when the batch converter is built.
expected_files() {
  local source=$1 converter=$2
  {
    echo bin/mirvolt
    if [ "$converter" = yes ]; then echo bin/mirvolt-convert; fi
    echo share/applications/mirvolt.desktop
    echo share/mime/packages/mirvolt.xml
    echo share/icons/hicolor/64x64/apps/mirvolt.png
    echo share/icons/hicolor/256x256/apps/mirvolt.png
    echo share/man/man1/mirvolt.1
    echo share/man/man1/mirvolt-convert.1
    # The sample pictures, by name: not the script that made them, nor
    # anything else that lies in samples/.
    for sample in $samples; do echo "share/mirvolt/samples/$sample"; done
  } | LC_ALL=C sort
}

# Fails unless executable $1 is stripped: no symbol table and no debugging
# information, only what the dynamic linker needs.
expect_stripped() {
  local sections
  sections=$(readelf -S --wide "$1") || fail "readelf cannot read $1"
  if grep -qE '\.symtab|\.debug_' <<<"$sections"; then
    fail "$1 is not stripped: $(grep -oE '\.(symtab|debug_[a-z_]+)' <<<"$sections" | tr '\n' ' ')"
  fi
}

# Stages an installation of build folder $1 with prefix $2 under folder $3,
# as `make install DESTDIR=$3 PREFIX=$2` does.
stage_install() {
  DESTDIR="$3" cmake --install "$1" --prefix "$2" >"$scratch/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$scratch/install.log")"
}
