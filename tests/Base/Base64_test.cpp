/*
 * Checks the Base64 encoder and decoder against known texts: padding of short final groups, where
 * decoding stops, the decoder's capacity and its optional terminator, and a round trip over every
 * byte value. Encode sizes its buffer at four characters per started three-byte group plus one,
 * then returns the text up to the first zero byte, so the expected results only match if the
 * encoder writes a terminator after its output.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Base/Base64.h"

namespace {

std::string Encode(const std::string& bytes) {
    // Example: "Many" is 4 bytes, two started groups, so 4 * 2 + 1 = 9 slots, eight characters and
    // the terminator.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '?');
    Base64Encode(bytes.data(), bytes.size(), out.data());
    return std::string(out.c_str());
}

TEST(Base64, EncodesGroupsWithPadding) {
    struct Case {
        std::string in, out;
    } cases[] = {{"", ""}, {"M", "TQ=="}, {"Ma", "TWE="}, {"Man", "TWFu"}, {"Many", "TWFueQ=="}, {"\xff\xfe\xfd", "//79"}};
    for (const Case& c : cases) EXPECT_EQ(Encode(c.in), c.out) << c.in;
}

TEST(Base64, DecodesAndStopsAtPaddingOrForeignCharacter) {
    struct Case {
        const char* text;
        std::string bytes;
        int32_t length;  // Base64DecodedLength
    } cases[] = {{"TWFu", "Man", 3}, {"TWE=", "Ma", 2}, {"TQ==", "M", 1}, {"TWFuTWFu", "ManMan", 6},
                 {"TW Fu", "M", 3}, {"", "", 0}, {"T", "", 0}};
    for (const Case& c : cases) {
        uint8_t out[16];
        memset(out, 0xAA, sizeof out);
        // The whole 16-byte array is the capacity and no terminator is asked for, so the returned
        // count alone decides how many bytes are compared.
        const int32_t n = Base64Decode(c.text, sizeof out, out, false);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.bytes) << c.text;
        // The length comes from the text, not from what decoding produced: "TW Fu" decodes only
        // "M" before the space yet counts as 3, and a lone "T" counts as 0.
        EXPECT_EQ(Base64DecodedLength(c.text), c.length) << c.text;
    }
}

TEST(Base64, CapacityAndTerminator) {
    uint8_t out[8];
    memset(out, 0xAA, sizeof out);
    EXPECT_EQ(Base64Decode("TWFu", 2, out, true), 2);
    EXPECT_EQ(out[0], 'M');
    EXPECT_EQ(out[1], 'a');
    EXPECT_EQ(out[2], 0xAA);  // nothing past the capacity, no terminator

    memset(out, 0xAA, sizeof out);
    // With room to spare, the terminator follows the two decoded bytes.
    EXPECT_EQ(Base64Decode("TWE=", 8, out, true), 2);
    EXPECT_EQ(out[2], 0);

    // The final group keeps the last byte for the terminator.
    memset(out, 0xAA, sizeof out);
    EXPECT_EQ(Base64Decode("TWE=", 2, out, true), 1);
    EXPECT_EQ(out[1], 0xAA);
}

TEST(Base64, RoundTripsEveryByte) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    // Lengths 0, 37, 74, 111, 148, 185 and 222 give remainders 0, 1 and 2 modulo three, so every
    // padding case is covered; 259 is past 256 and stops the loop.
    for (size_t length = 0; length <= bytes.size(); length += 37) {
        const std::string text = Encode(bytes.substr(0, length));
        // One spare byte beyond the expected length, so a decoder writing too much still stays
        // inside the string.
        std::string back(length + 1, '\0');
        EXPECT_EQ(Base64Decode(text.c_str(), static_cast<int32_t>(back.size()), reinterpret_cast<uint8_t*>(back.data()), false),
                  static_cast<int32_t>(length));
        EXPECT_EQ(back.substr(0, length), bytes.substr(0, length));
        EXPECT_EQ(Base64DecodedLength(text.c_str()), static_cast<int32_t>(length));
    }
}

}  // namespace
