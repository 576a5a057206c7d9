// A fixture archive built by the archive writer and held in memory the way the
// runner holds the game archive, with its chunks found by tag.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "Base/Base_Reader.h"

struct FixtureArchive {
    std::vector<uint8_t> bytes;
    SArchive archive;

    explicit FixtureArchive(vntools::ArchiveWriter& writer);
    explicit FixtureArchive(std::vector<uint8_t> data, bool generation2 = true, int formatVersion = 17);
    // The first chunk with this tag (walking the container); a chunk of length 0 at offset 0 when absent.
    SChunk Chunk(const std::string& tag) const;
    void Put32(uint32_t offset, uint32_t value);
    uint32_t Get32(uint32_t offset) const;
};

// Collects everything written to the platform log while alive.
struct LogCapture {
    LogCapture();
    ~LogCapture();
    std::string text;
    bool Contains(const std::string& part) const { return text.find(part) != std::string::npos; }
};
