/*
 * Makes a zlib stream of count zero bytes by handing one shared megabyte of zeros to deflate again
 * and again, and draining its output through a 64 KiB buffer.
 */
#include "ZlibFixture.h"

#include <zlib.h>

#include <algorithm>

std::vector<uint8_t> DeflateZeros(int64_t count) {
    z_stream z{};
    deflateInit(&z, Z_BEST_SPEED);
    static const std::vector<uint8_t> zeros(1 << 20, 0);
    std::vector<uint8_t> out;
    uint8_t piece[1 << 16];
    int64_t left = count;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        const int64_t take = std::min<int64_t>(left, int64_t(zeros.size()));
        z.next_in = const_cast<Bytef*>(zeros.data());
        z.avail_in = uInt(take);
        left -= take;
        // Finishing only after the last piece is handed over; a count of 0 finishes at once.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = piece;
            z.avail_out = sizeof piece;
            status = deflate(&z, flush);
            // A full buffer means more output may wait, so the loop drains again.
            out.insert(out.end(), piece, piece + (sizeof piece - z.avail_out));
        } while (z.avail_out == 0);
        if (flush == Z_NO_FLUSH) status = Z_OK;
    }
    deflateEnd(&z);
    return out;
}
