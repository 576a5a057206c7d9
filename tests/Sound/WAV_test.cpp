/*
 * Builds RIFF/WAVE images in memory from little-endian writers (Put16 and Put32 feed Chunk, Chunk
 * feeds Fmt, and both feed Riff), then hands them to ALUT_LoadWAVMemory and ALUT_ParseWAV. The
 * tests check a loaded buffer's format and size and that the parsed data pointer lies inside the
 * caller's bytes. They also check that malformed or cut images are refused without reading past
 * their end, and that ALUT_Init and ALUT_Exit pair up. The last test mutates one seed image
 * thousands of times with a fixed pseudo-random sequence, so every run is the same.
 */
#include <cstring>
#include <string>

#include "SoundFixture.h"

namespace {

// Low byte first, as RIFF stores every integer.
void Put16(std::string& s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}
// Least significant byte first: 1000 becomes E8 03 00 00.
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}
// The size field counts only the payload, not the pad byte, so "abc" writes size 3 but adds 12
// bytes in all (4 id, 4 size, 3 payload, 1 pad); passing pad = false lets a test write an unpadded
// odd chunk.
std::string Chunk(const char* id, const std::string& payload, bool pad = true) {
    std::string c(id, 4);
    Put32(c, uint32_t(payload.size()));
    c += payload;
    if (pad && (payload.size() & 1)) c += '\0';
    return c;
}
// The 16-byte PCM format body: tag, channels, rate, byte rate, block align, bits, then `extra`
// filler bytes for a longer fmt chunk; stereo 16-bit at 44100 gives byte rate 176400 and block
// align 4.
std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t extra = 0) {
    std::string f;
    Put16(f, tag);
    Put16(f, channels);
    Put32(f, rate);
    Put32(f, rate * channels * bits / 8);
    Put16(f, uint16_t(channels * bits / 8));
    Put16(f, bits);
    f += std::string(extra, 'x');
    return Chunk("fmt ", f);
}
// The RIFF size counts the "WAVE" tag plus every chunk after it, but not the first eight bytes.
std::string Riff(const std::string& chunks) {
    std::string r = "RIFF";
    Put32(r, uint32_t(4 + chunks.size()));
    return r + "WAVE" + chunks;
}
// Eight bytes, even in length, so a data chunk of them needs no pad and, written last, ends
// exactly at the image's end.
const std::string kSamples = std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8);

}  // namespace

using WAV = PumpContext;

TEST_F(WAV, LoadsPcmAndPointsIntoTheImage) {
    struct Case {
        const char* name;
        std::string image;
        int32_t bits, channels, rate;
    } cases[] = {
        {"mono 16", Riff(Fmt(1, 1, 22050, 16) + Chunk("data", kSamples)), 16, 1, 22050},
        {"stereo 8", Riff(Fmt(1, 2, 8000, 8) + Chunk("data", kSamples)), 8, 2, 8000},
        {"LIST between", Riff(Fmt(1, 2, 44100, 16) + Chunk("LIST", "INFOabcd") + Chunk("data", kSamples)), 16, 2, 44100},
        {"odd chunk padded", Riff(Fmt(1, 1, 11025, 8) + Chunk("junk", "abc") + Chunk("data", kSamples)), 8, 1, 11025},
        {"empty chunk", Riff(Chunk("fact", "") + Fmt(1, 1, 8000, 16) + Chunk("data", kSamples)), 16, 1, 8000},
        {"long fmt", Riff(Fmt(1, 1, 8000, 16, 2) + Chunk("data", kSamples)), 16, 1, 8000},
    };
    for (const Case& c : cases) {
        const int32_t buffer = ALUT_LoadWAVMemory(c.image.data(), c.image.size());
        ASSERT_NE(buffer, 0) << c.name;
        int32_t bits = 0, channels = 0, rate = 0, size = 0;
        alGetBufferi(buffer, AL_BITS, &bits);
        alGetBufferi(buffer, AL_CHANNELS, &channels);
        alGetBufferi(buffer, AL_FREQUENCY, &rate);
        alGetBufferi(buffer, AL_SIZE, &size);
        EXPECT_EQ(bits, c.bits) << c.name;
        EXPECT_EQ(channels, c.channels) << c.name;
        EXPECT_EQ(rate, c.rate) << c.name;
        // Every case's data chunk holds kSamples, so the buffer size is always 8 bytes whatever
        // the format.
        EXPECT_EQ(size, 8) << c.name;
        SWaveImage wave;
        ASSERT_TRUE(ALUT_ParseWAV(c.image.data(), c.image.size(), &wave));
        // Data is the last chunk and unpadded, so its payload starts 8 bytes before the image's
        // end; this proves the parser points into the image rather than into a copy.
        EXPECT_EQ(wave.data, reinterpret_cast<const uint8_t*>(c.image.data()) + c.image.size() - 8) << c.name;
    }
}

TEST_F(WAV, RefusesWhatItCannotPlayOrTrust) {
    const std::string good = Riff(Fmt(1, 1, 8000, 16) + Chunk("data", kSamples));
    // Written by hand so the data size field can claim 1000 bytes while only 8 follow.
    std::string longData = Riff(Fmt(1, 1, 8000, 16));
    longData += "data";
    Put32(longData, 1000);  // more than the image holds
    longData += kSamples;
    std::string hugeChunk = Riff(Fmt(1, 1, 8000, 16));
    hugeChunk += "LIST";
    // A LIST size this large cannot fit in the image, so skipping that chunk would land far beyond
    // the bytes.
    Put32(hugeChunk, 0xFFFFFFF0u);
    hugeChunk += Chunk("data", kSamples);
    struct Case {
        const char* name;
        std::string image;
    } cases[] = {
        {"24-bit", Riff(Fmt(1, 1, 8000, 24) + Chunk("data", std::string(6, '\0')))},
        {"3 channels", Riff(Fmt(1, 3, 8000, 16) + Chunk("data", std::string(6, '\0')))},
        {"not PCM", Riff(Fmt(3, 1, 8000, 32) + Chunk("data", kSamples))},
        {"data before fmt", Riff(Chunk("data", kSamples) + Fmt(1, 1, 8000, 16))},
        {"no fmt", Riff(Chunk("data", kSamples))},
        {"short fmt", Riff(Chunk("fmt ", std::string(14, '\1')) + Chunk("data", kSamples))},
        {"no data", Riff(Fmt(1, 1, 8000, 16))},
        {"data past the end", longData},
        {"chunk past the end", hugeChunk},
        {"odd data size for 16-bit", Riff(Fmt(1, 1, 8000, 16) + Chunk("data", "abc"))},
        {"not RIFF", "RIFX" + good.substr(4)},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12)},
        {"tiny", "RIF"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        // A copy of exactly the image's size, so a read past it is a sanitizer report.
        std::vector<uint8_t> exact(c.image.begin(), c.image.end());
        EXPECT_EQ(ALUT_LoadWAVMemory(exact.data(), exact.size()), 0) << c.name;
    }
    // A null image with a nonzero size must be refused, not read.
    EXPECT_EQ(ALUT_LoadWAVMemory(nullptr, 100), 0);
    // Every cut of a good image is refused without reading past the cut.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        // Each prefix is copied to its exact length, so reading past the cut goes beyond the
        // vector.
        std::vector<uint8_t> head(good.begin(), good.begin() + long(cut));
        EXPECT_EQ(ALUT_LoadWAVMemory(head.data(), head.size()), 0) << cut;
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR) << "refusals leave no error behind";
}

// Exit before any Init fails; an Init with only one of argc and argv fails; a second Init fails
// and keeps the first context; Exit clears the current context and a second Exit fails; a real
// argc/argv pair starts and stops again. The output is set to Pump for the test and set back to
// SDL at its end.
TEST(ALUT, InitOnceUntilExit) {
    ALC_SetOutput(EALCOutput::Pump);
    EXPECT_FALSE(ALUT_Exit());
    EXPECT_FALSE(ALUT_Init(nullptr, "one pointer"));
    ASSERT_TRUE(ALUT_Init(nullptr, nullptr));
    ALCcontext* first = alcGetCurrentContext();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(ALUT_Init(nullptr, nullptr));
    EXPECT_EQ(alcGetCurrentContext(), first) << "the second start changed nothing";
    EXPECT_TRUE(ALUT_Exit());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(ALUT_Exit());
    int argc = 1;
    const char* argv[] = {"runner"};
    EXPECT_TRUE(ALUT_Init(&argc, argv));
    EXPECT_TRUE(ALUT_Exit());
    ALC_SetOutput(EALCOutput::SDL);
}

// Mutated images (bytes changed, lengths garbled, cut short) load or are
// refused; a loaded one lies inside its image. Copies of exact size let the
// sanitizer build catch any read past the end.
TEST_F(WAV, MutatedImagesStayInsideTheirBytes) {
    // The seed holds a LIST chunk, an odd-sized chunk with its pad byte, and 16 bytes of data.
    const std::string seed =
        Riff(Fmt(1, 2, 44100, 16) + Chunk("LIST", "INFOisft") + Chunk("odd ", "x") + Chunk("data", kSamples + kSamples));
    uint32_t r = 12345;
    // A linear congruential step; the fixed seed in r makes all 3000 rounds repeat exactly between
    // runs.
    auto next = [&r] { return r = r * 1664525u + 1013904223u; };
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> image(seed.begin(), seed.end());
        const int edits = 1 + int(next() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = next() % image.size();
            // The top byte of the next value becomes the new byte, so each round makes one to four
            // single-byte changes.
            image[at] = uint8_t(next() >> 24);
        }
        // About a third of rounds also cut the image to a shorter random length, from 0 up to one
        // byte short.
        if (next() % 3 == 0) image.resize(next() % image.size());
        std::vector<uint8_t> exact(image);
        SWaveImage wave;
        if (ALUT_ParseWAV(exact.data(), exact.size(), &wave)) {
            ASSERT_GE(wave.data, exact.data()) << round;
            // Data and size together must stay within the exact copy, whatever the mutation.
            ASSERT_LE(wave.data + wave.size, exact.data() + exact.size()) << round;
        }
        int32_t buffer = ALUT_LoadWAVMemory(exact.data(), exact.size());
        // Mutated images that still load are deleted, so buffers do not pile up over the rounds.
        if (buffer) alDeleteBuffers(1, &buffer);
    }
}
