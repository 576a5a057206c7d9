// The one limit on what a zlib inflate in the runner may produce.
#pragma once
#include <cstdint>

// Every road that inflates untrusted bytes (buffer_decompress, compressed
// blocks of memory streams, ZIP entries) fails a stream whose output would
// pass this many bytes, rather than let a few kilobytes of input claim
// gigabytes of memory.
constexpr int64_t kInflateOutputLimit = int64_t(256) << 20;  // 256 MiB

// The limit in force: kInflateOutputLimit unless lowered, so the cap can be
// tried with a few megabytes instead of hundreds.
int64_t Inflate_OutputLimit();
void Inflate_SetOutputLimit(int64_t limit);
