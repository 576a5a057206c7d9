/*
 * Checks the MD5, SHA-1 and CRC-32 routines against fixed digests. Each input is hashed in one
 * call and, if short, again in uneven pieces, and the hex text from MD5_ToHex and SHA1_ToHex is
 * compared. Further cases hit the padding boundary around one 64-byte block, the SHA-1 context's
 * refusal of input after Result, and the complemented CRC-32 output with and without a prior table
 * build.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/Support_Digest.h"

namespace {

// With piece 0 the whole input goes in one Update; otherwise it is cut into piece-sized chunks
// with a shorter last one, so 26 bytes at 7 go in as 7, 7, 7 and 5.
std::string MD5Of(const std::string& bytes, size_t piece = 0) {
    MD5Context c;
    c.Init();
    if (piece == 0) {
        c.Update(bytes.data(), bytes.size());
    } else {
        for (size_t at = 0; at < bytes.size(); at += piece)
            c.Update(bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    c.Final();
    // Room for 32 hex digits plus the terminating NUL.
    char hex[33];
    MD5_ToHex(c, hex);
    return hex;
}

std::string SHA1Of(const std::string& bytes, size_t piece = 0) {
    SHA1Context c;
    c.Reset();
    if (piece == 0) {
        c.Input(bytes.data(), bytes.size());
    } else {
        for (size_t at = 0; at < bytes.size(); at += piece)
            c.Input(bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    // Result returning 1 marks a finished digest, and every hash built here is expected to
    // succeed.
    EXPECT_EQ(c.Result(), 1);
    // 40 hex digits for SHA-1's 20 bytes, plus the NUL.
    char hex[41];
    SHA1_ToHex(c, hex);
    return hex;
}

struct Vector {
    std::string input;
    const char* md5;
    const char* sha1;
};

// Built once on first call and kept as a function static, so the million-byte input is made only
// once per run.
const std::vector<Vector>& Vectors() {
    static const std::vector<Vector> vectors = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"a", "0cc175b9c0f1b6a831c399e269772661", "86f7e437faa5a7fce15d1ddcb9eaeaea377667b8"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b",
         "32d10c7b8cf96570ca04ce37f2a19d84240d3a89"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a", "50abf5706a150990a08b2c5ea40fa0e585554732"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21", "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    return vectors;
}

}  // namespace

TEST(Digest, MD5AndSHA1MatchThePublishedVectors) {
    for (const Vector& v : Vectors()) {
        std::string label = v.input.substr(0, 20);
        EXPECT_EQ(MD5Of(v.input), v.md5) << label;
        EXPECT_EQ(SHA1Of(v.input), v.sha1) << label;
        // Feeding the same bytes in odd pieces, across block edges, changes nothing.
        if (v.input.size() < 1000) {
            // Neither 7 nor 13 divides 64, so chunk ends fall at shifting offsets inside each
            // 64-byte block.
            EXPECT_EQ(MD5Of(v.input, 7), v.md5) << label;
            EXPECT_EQ(SHA1Of(v.input, 13), v.sha1) << label;
        }
    }
}

TEST(Digest, PaddingEdgesAroundOneBlock) {
    // 55, 56, 63, 64 and 65 bytes put the length into this or the next block.
    const struct {
        size_t n;
        const char* md5;
        const char* sha1;
    } cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65", "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {56, "3b0c8ac703f828b04c6c197006d17218", "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
        {63, "b06521f39153d618550606be297466d5", "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
        {64, "014842d480b571495a4a0363793f7367", "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
        {65, "c743a45e0d2e6a95cb859adae0248435", "11655326c708d70319be2610e8a57d9a5b959d3b"},
    };
    // Padding adds one 0x80 byte and an 8-byte length, so 55 bytes fill exactly one 64-byte block
    // (55+1+8), 56 already need a second, and 64 and 65 push the padding into a block of its own.
    for (const auto& c : cases) {
        std::string input(c.n, 'a');
        EXPECT_EQ(MD5Of(input), c.md5) << c.n;
        EXPECT_EQ(SHA1Of(input), c.sha1) << c.n;
    }
}

TEST(Digest, SHA1InputAfterResultCorruptsTheContext) {
    SHA1Context c;
    c.Reset();
    c.Input("abc", 3);
    ASSERT_EQ(c.Result(), 1);
    EXPECT_EQ(c.Result(), 1);  // asking again keeps the digest
    c.Input("", 0);            // nothing to absorb is no misuse
    EXPECT_EQ(c.Result(), 1);
    // A non-empty Input after Result leaves the context reporting 0 from then on.
    c.Input("d", 1);
    EXPECT_EQ(c.Result(), 0);
    // Reset clears that failed state, and Result on the fresh empty context returns 1 again.
    c.Reset();
    EXPECT_EQ(c.Result(), 1);
}

TEST(Digest, CRC32IsTheComplementOfTheStandardCRC) {
    CRC32_InitTable();
    // Standard CRC-32 ends by inverting its register, so expecting ~0xCBF43926, the complement of
    // the usual check value for "123456789", means these functions return the register without
    // that inversion.
    EXPECT_EQ(CRC32_Calc("abc", 3), 0xCADBBE3Du);
    EXPECT_EQ(CRC32_Calc("123456789", 9), ~0xCBF43926u);
    EXPECT_EQ(CRC32_CalcString("123456789"), ~0xCBF43926u);
    // Zero or negative lengths and an empty or null string consume no bytes, so the result is the
    // all-ones start value.
    EXPECT_EQ(CRC32_Calc("abc", 0), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Calc("abc", -5), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_CalcString(""), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_CalcString(nullptr), 0xFFFFFFFFu);
    const unsigned char zero = 0;
    // A single zero byte still changes the register, unlike the empty inputs above.
    EXPECT_EQ(CRC32_Calc(&zero, 1), ~0xD202EF8Du);
}

TEST(Digest, CRC32WorksBeforeTheTableIsBuiltByStartUp) {
    // No CRC32_InitTable call precedes this one, yet it must give the same value as after the
    // build, so CRC32_Calc has to work whether or not the table was built first.
    EXPECT_EQ(CRC32_Calc("abc", 3), 0xCADBBE3Du);
}
