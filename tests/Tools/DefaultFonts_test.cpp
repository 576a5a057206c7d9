// The generator of the built-in fonts gives the same bytes on every run: two
// fresh runs and the build's own output agree byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {
// The temporary folder is shared by every test program running on the
// machine (two checkouts' suites at once): the process id keeps one run's
// files from being overwritten or removed by another's.
std::string TempFile(const std::string& name) {
    return testing::TempDir() + std::to_string(getpid()) + "_" + name;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(DefaultFontGenerator, GivesTheSameBytesOnEveryRun) {
    std::string outputs[2], pngs[2];
    for (int run = 0; run < 2; ++run) {
        const std::string source = TempFile("fonts_" + std::to_string(run) + ".cpp"), png = TempFile("fonts_" + std::to_string(run) + ".png");
        const std::string command = std::string("\"") + VN_MAKE_DEFAULT_FONTS + "\" \"" + VN_FONT_FACE + "\" \"" + source + "\" \"" + png + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        outputs[run] = ReadAll(source);
        pngs[run] = ReadAll(png);
        std::remove(source.c_str());
        std::remove(png.c_str());
    }
    ASSERT_GT(outputs[0].size(), 256u * 128u * 4u);
    EXPECT_TRUE(outputs[0] == outputs[1]);
    EXPECT_TRUE(pngs[0] == pngs[1]);
    EXPECT_EQ(pngs[0].compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    EXPECT_TRUE(outputs[0] == ReadAll(VN_DEFAULT_FONTS_SOURCE)) << "the build's fonts are the ones a fresh run makes";
}

TEST(DefaultFontGenerator, RefusesAFaceItCannotOpen) {
    const std::string out = TempFile("fonts_missing.cpp");
    const std::string command = std::string("\"") + VN_MAKE_DEFAULT_FONTS + "\" /nonexistent.ttf \"" + out + "\" 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_TRUE(ReadAll(out).empty()) << "no half-written source";
}
