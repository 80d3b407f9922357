#!/usr/bin/env bash
# `make run` starts the program in the build folder's copy of the samples,
# never in the tracked samples/: the copy holds each sample picture as it is
# in the source tree, and the program's working folder is the copy. The run
# is made with a stand-in for the program that names its working folder, in
# a stand-in build folder with a copy of the real build's samples.
#
#   run_folder_test.sh SOURCE_DIR BUILD_DIR
source "$(dirname "$0")/install_support.sh"

source_dir=$(readlink -f "$1") build_dir=$(readlink -f "$2")

for sample in $samples; do
  cmp "$source_dir/samples/$sample" "$build_dir/samples/$sample" ||
    fail "the build folder's samples/$sample is not a copy of the sample"
done

fake="$scratch/build"
mkdir -p "$fake"
cp -r "$build_dir/samples" "$fake/samples"
cat >"$fake/mirvolt" <<SCRIPT
#!/bin/sh
pwd -P > "$scratch/where"
SCRIPT
chmod +x "$fake/mirvolt"
# The Makefile takes the build folder relative to the source folder; the
# build and its set-up are taken as done.
relative=$(realpath --relative-to="$source_dir" "$fake")
make -s -C "$source_dir" -o build -o deps run BUILD="$relative" >"$scratch/make.log" 2>&1 ||
  fail "make run failed: $(cat "$scratch/make.log")"
[ "$(cat "$scratch/where")" = "$fake/samples" ] ||
  fail "make run started the program in $(cat "$scratch/where"), not in BUILD/samples"
echo "make run starts in BUILD/samples"
