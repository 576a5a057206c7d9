#!/bin/sh
# Writes a fuzz program's seeds into a fresh corpus folder, then fuzzes from them
# for a bounded number of inputs. Usage: run_fuzz.sh <program> <corpus folder> <runs>
set -eu
program=$1 corpus=$2 runs=$3
# The worlds the programs build once stay until exit: not leaks of an input.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
rm -rf "$corpus"
VN_FUZZ_SEEDS="$corpus" "$program"
# One process and a fixed seed, so a run repeats; the program's own output is muted.
exec "$program" -runs="$runs" -seed=1 -max_len=65536 -rss_limit_mb=2048 -timeout=30 \
  -artifact_prefix="$corpus-" -close_fd_mask=1 -print_final_stats=1 "$corpus"
