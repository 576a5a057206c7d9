/*
 * Tests the digest built-ins on three sources: strings encoded as UTF-8 or as 16-bit units, files
 * found by name, and byte ranges of buffers. Each result is compared as a lowercase hex string,
 * and an empty string stands for "nothing to digest". The fixture runs the base setup first, then
 * registers the digest and buffer functions. TearDown frees the buffers before the base teardown
 * runs, so a buffer made by TenBytes in one test is gone by the next.
 */
#include <filesystem>
#include <cstdio>
#include <string>

#include "IO/iPad/LoadSave.h"
#include "Buffer/Buffer_Manager.h"
#include "Function/Function_Digest.h"
#include "ImageFixture.h"
#include "StringCall.h"

namespace {

// Adds buffer support to the built-in call fixture, so the buffer_md5 and buffer_sha1 ids created
// by TenBytes can be resolved.
class DigestBuiltins : public BuiltinCalls {
protected:
    // The base setup runs before the digest and buffer functions are registered on top of it.
    void SetUp() override {
        BuiltinCalls::SetUp();
        RegisterDigestFunctions();
        InitBufferFunctions();
    }
    // Teardown runs in the reverse order of SetUp: buffers are released while the base fixture
    // still exists.
    void TearDown() override {
        Buffer_FreeAll();
        BuiltinCalls::TearDown();
    }
    // A buffer of the kind holding the bytes 0..9.
    static int TenBytes(int kind) {
        int id = Buffer_Create(10, kind, 1);
        unsigned char bytes[10];
        for (int i = 0; i < 10; ++i) bytes[i] = static_cast<unsigned char>(i);
        // EXPECT_TRUE records a failed write but does not stop the helper, so the id is still
        // returned to the caller.
        EXPECT_TRUE(Buffer_Get(id)->WriteBytes(bytes, sizeof bytes));
        return id;
    }
};

// The ASSERT_NE returns only from this void helper, so a failed open ends the helper but not the
// test. The "wb" mode stores the bytes unchanged.
void WriteFile(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

}  // namespace

// Each case names a built-in, its input text and the expected hex digest.
TEST_F(DigestBuiltins, StringDigests) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    } cases[] = {
        {"md5_string_utf8", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"md5_string_utf8", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"md5_string_utf8", "\xC3\xA9", "66ddcd97cfdeabb2f6fb8a999b4bc76f"},
        {"sha1_string_utf8", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        // 16-bit little-endian units: abc is 61 00 62 00 63 00.
        {"md5_string_unicode", "abc", "ce1473cf80c6b3fda8e3dfc006adc315"},
        {"sha1_string_unicode", "abc", "9f04f41a848514162050e3d68c1a7abb441dc2b5"},
        // Above 0xFFFF: the low 16 bits, then the high 16 bits.
        {"md5_string_unicode", "\xC3\xA9\xF0\x9F\x98\x80", "c24e3831d1c04a6fb9bbb5af7f877167"},
        {"sha1_string_unicode", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    };
    // On a failure, the built-in name and the input are streamed after the comparison to identify
    // the case.
    for (const Case& c : cases) EXPECT_EQ(Text(c.name, {S(c.text)}), c.expected) << c.name << " " << c.text;
}

// both.txt has "abc" in the save area and other text in the bundle. It is expected to hash like
// bundle.txt's "abc", so the save-area copy is the one digested.
TEST_F(DigestBuiltins, FileDigestsLookInTheSaveAreaThenTheBundle) {
    TempFolder save;
    TempFolder bundle;
    LoadSave_SetDirectories(save.path.c_str(), bundle.path.c_str());
    WriteFile(save.path + "/both.txt", "abc");
    WriteFile(bundle.path + "/both.txt", "something else");
    WriteFile(bundle.path + "/bundle.txt", "abc");
    // Longer than one read, so the save-area file is digested in pieces.
    WriteFile(save.path + "/long.bin", std::string(1000000, 'a'));

    EXPECT_EQ(Text("md5_file", {S("both.txt")}), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Text("md5_file", {S("bundle.txt")}), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Text("sha1_file", {S("bundle.txt")}), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // long.bin holds 1,000,000 bytes of 'a'.
    EXPECT_EQ(Text("md5_file", {S("long.bin")}), "7707d6ae4e027c70eea2a935c2296f21");
    EXPECT_EQ(Text("sha1_file", {S("long.bin")}), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(Text("md5_file", {S("missing.txt")}), "");
    EXPECT_EQ(Text("sha1_file", {S("missing.txt")}), "");
    // A save-area path past a thousand characters is still found and read.
    std::string deep;
    // Six components of 200 letters plus a slash each give 1,206 characters. Adding "deep.txt"
    // makes 1,214.
    for (int i = 0; i < 6; ++i) deep += std::string(200, char('a' + i)) + "/";
    std::filesystem::create_directories(save.path + "/" + deep);
    deep += "deep.txt";
    WriteFile(save.path + "/" + deep, "abc");
    EXPECT_EQ(Text("md5_file", {S(deep.c_str())}), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Text("sha1_file", {S(deep.c_str())}), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // Past the path limit there is no file to digest.
    EXPECT_EQ(Text("md5_file", {S(std::string(2100, 'x').c_str())}), "");
    // None of the lookups above, including the over-long name, left an error text.
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(DigestBuiltins, BufferRanges) {
    int fixed = TenBytes(BUFFER_KIND_FIXED);
    int wrap = TenBytes(BUFFER_KIND_WRAP);
    // Offset 0 with length -1 digests all ten bytes, 0 to 9.
    EXPECT_EQ(Text("buffer_md5", {R(fixed), R(0), R(-1)}), "c56bd5480f6e5413cb62a0ad9666613a");
    EXPECT_EQ(Text("buffer_sha1", {R(fixed), R(0), R(-1)}), "494179714a6cd627239dfededf2de9ef994caf03");
    // Offset 2 with length 3 digests bytes 2, 3 and 4.
    EXPECT_EQ(Text("buffer_sha1", {R(fixed), R(2), R(3)}), "6f74e8562462dc98c09e9934311f327788817395");
    // Other buffers clamp the offset into the block and clip the range at its end.
    EXPECT_EQ(Text("buffer_md5", {R(fixed), R(99), R(5)}), "5e732a1878be2342dbfeff5fe3ca5aa3");
    EXPECT_EQ(Text("buffer_md5", {R(fixed), R(-4), R(100)}), "c56bd5480f6e5413cb62a0ad9666613a");
    // A wrap buffer takes the offset modulo its size and goes round past the end:
    // offset -12 is byte 8, then 14 bytes 8 9 0..9 0 1.
    EXPECT_EQ(Text("buffer_md5", {R(wrap), R(-12), R(14)}), "64f68576a03df53fdf3ef5b736094f7d");
    EXPECT_EQ(LastErrorText(), "");
}

// No buffer was created in this test, so id 7 does not resolve. With g_VMErrorsSuppressed set, the
// error is flagged in g_VMErrorRaised instead of stopping the test, and the call yields an
// undefined value.
TEST_F(DigestBuiltins, BadBufferIdIsTheBufferError) {
    g_VMErrorsSuppressed = true;
    SValue r = Call("buffer_md5", {R(7), R(0), R(-1)});
    EXPECT_TRUE(g_VMErrorRaised);
    EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
}

// The save area is searched even when the relative name alone exceeds a thousand characters.
TEST_F(DigestBuiltins, FileDigestsReachSavePathsPastAThousandCharacters) {
    TempFolder save;
    TempFolder bundle;
    LoadSave_SetDirectories(save.path.c_str(), bundle.path.c_str());
    std::string name;
    for (int i = 0; i < 6; ++i) name += std::string(200, char('a' + i)) + "/";
    name += "deep.txt";
    // Only the directory part is created: the substring ends before the last slash, which drops
    // "deep.txt".
    std::filesystem::create_directories(save.path + "/" + name.substr(0, name.rfind('/')));
    WriteFile(save.path + "/" + name, "abc");
    EXPECT_EQ(Text("md5_file", {S(name.c_str())}), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Text("sha1_file", {S(name.c_str())}), "a9993e364706816aba3e25717850c26c9cd0d89d");
}
