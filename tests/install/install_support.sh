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
    # Sample pictures of the kinds the program reads, not the scripts that
    # made them.
    (cd "$source/samples" && find . -maxdepth 1 -type f -printf '%P\n') |
      grep -iE '\.(bmp|png|jpe?g|gif|koa|kla|pic|ocp|mpic|fli|hir|hbm)$' |
      sed 's|^|share/mirvolt/samples/|'
  } | LC_ALL=C sort
}

# Stages an installation of build folder $1 with prefix $2 under folder $3,
# as `make install DESTDIR=$3 PREFIX=$2` does.
stage_install() {
  DESTDIR="$3" cmake --install "$1" --prefix "$2" >"$scratch/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$scratch/install.log")"
}
