/*
 * Holds a test archive image in an owned byte vector with an SArchive pointing into it, finds
 * chunks by tag, patches 32-bit words in place, and sends platform log text to the live
 * LogCapture.
 */
#include "ArchiveFixture.h"

#include <cstring>

#include "Platform/DebugConsole.h"

FixtureArchive::FixtureArchive(vntools::ArchiveWriter& writer) : bytes(writer.Finish()) {
    // archive.data points into bytes, so bytes must not be resized afterwards.
    archive.data = bytes.data();
    archive.size = bytes.size();
    archive.generation2 = writer.Options().generation2;
    archive.formatVersion = writer.Options().formatVersion;
}

FixtureArchive::FixtureArchive(std::vector<uint8_t> data, bool generation2, int formatVersion) : bytes(std::move(data)) {
    archive.data = bytes.data();
    archive.size = bytes.size();
    archive.generation2 = generation2;
    archive.formatVersion = formatVersion;
}

SChunk FixtureArchive::Chunk(const std::string& tag) const {
    // Skips the 8-byte container header; for example, a chunk at 8 with length 16 has data at 16
    // and the next header at 32.
    size_t offset = 8;
    while (offset + 8 <= bytes.size()) {
        uint32_t length;
        memcpy(&length, &bytes[offset + 4], 4);
        if (memcmp(&bytes[offset], tag.data(), 4) == 0) return SChunk{&archive, uint32_t(offset + 8), length};
        offset += 8 + size_t(length);
    }
    return SChunk{&archive, 0, 0};
}

// at(offset + 3) checks the word's last byte, so an overrun throws before writing.
void FixtureArchive::Put32(uint32_t offset, uint32_t value) { memcpy(&bytes.at(offset + 3) - 3, &value, 4); }

uint32_t FixtureArchive::Get32(uint32_t offset) const {
    uint32_t v;
    memcpy(&v, &bytes.at(offset + 3) - 3, 4);
    return v;
}

namespace {
LogCapture* s_capture;
void Sink(const char* text) {
    if (s_capture) s_capture->text += text;
}
}  // namespace

LogCapture::LogCapture() {
    // Only one capture can be live at a time.
    s_capture = this;
    Platform_SetLogSink(Sink);
}

LogCapture::~LogCapture() {
    s_capture = nullptr;
    Platform_SetLogSink(nullptr);
}
