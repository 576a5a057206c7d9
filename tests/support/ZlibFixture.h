// zlib streams for the tests of the inflating readers.
#pragma once
#include <cstdint>
#include <vector>

// A zlib stream of count zero bytes, made piece by piece so that a stream of
// hundreds of megabytes of output costs a few hundred kilobytes to hold.
std::vector<uint8_t> DeflateZeros(int64_t count);
