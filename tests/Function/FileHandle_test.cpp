// Binary, text and implicit file handles through the built-in table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileTestSupport.h"

namespace {

using Args = std::initializer_list<SValue>;

// The text handles stay open while the binary ones are opened, yet the binary kind again gets ids
// 1 to 31. Each kind therefore has its own 31 slots, and a 32nd open returns -1.
TEST_F(FileBuiltins, ThirtyOneHandlesOfEachKindThenTheLimit) {
    struct Case {
        const char* kind;
        std::function<double(int)> open;
    } cases[] = {
        {"text", [](int i) { return Real("file_text_open_write", {S(("t" + std::to_string(i)).c_str())}); }},
        {"binary", [](int i) { return Real("file_bin_open", {S(("b" + std::to_string(i)).c_str()), R(1)}); }},
    };
    for (const Case& c : cases) {
        // ASSERT stops the case at the first out-of-sequence id, because the later ids and the
        // limit check depend on it.
        for (int i = 1; i <= 31; ++i) ASSERT_EQ(c.open(i), i) << c.kind;
        // The limit message must not appear before the 32nd open.
        EXPECT_FALSE(Reported("maximum exceeded")) << c.kind;
        EXPECT_EQ(c.open(32), -1) << c.kind;
        EXPECT_TRUE(Reported("Cannot open another file (maximum exceeded).")) << c.kind;
        // The error state is cleared after each kind, so the second kind's Reported check sees
        // only its own messages.
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
    }
    // A closed id is the lowest free one again.
    Call("file_text_close", {R(7)});
    // Text slots 1 to 31 are full apart from 7, so the freed 7 is reused instead of failing.
    EXPECT_EQ(Real("file_text_open_write", {S("again")}), 7);
}

TEST_F(FileBuiltins, BinaryWritesLandInTheContentAndReachTheFileOnClose) {
    struct Case {
        int seek;
        int byte;
        std::string expected;
    } cases[] = {
        {-1, 0, std::string("\1\2\3\4", 4)},               // read only: kept as it was
        {0, 9, std::string("\x09\2\3\4", 4)},              // overwrite in place
        {10, 7, std::string("\1\2\3\4\0\0\0\0\0\0\7", 11)},  // past the end: zeros fill the gap
    };
    for (const Case& c : cases) {
        // The file is rewritten before each case, so one case's write does not leak into the next.
        Put(SaveFile("data.bin"), std::string("\1\2\3\4", 4));
        // Mode 2 keeps the existing four bytes and allows writing. The read-only case shows that
        // closing without a write leaves them as they were.
        const double id = Real("file_bin_open", {S("data.bin"), R(2)});
        // Id 1 is only free again if the previous iteration's close released it.
        ASSERT_EQ(id, 1);
        EXPECT_EQ(Real("file_bin_size", {R(id)}), 4);
        // Reading the first byte returns 1 and advances the position to 1, as the next line
        // checks.
        EXPECT_EQ(Real("file_bin_read_byte", {R(id)}), 1);
        EXPECT_EQ(Real("file_bin_position", {R(id)}), 1);
        // A seek of -1 marks the case with no seek and no write.
        if (c.seek >= 0) {
            Call("file_bin_seek", {R(id), R(c.seek)});
            Call("file_bin_write_byte", {R(id), R(c.byte)});
        }
        Call("file_bin_close", {R(id)});
        // The disk content is checked only after the close, which is when the writes are saved.
        EXPECT_EQ(Get(SaveFile("data.bin")), c.expected) << c.seek;
    }
    // Rewrite empties the file and makes the handle a writing one.
    const double id = Real("file_bin_open", {S("data.bin"), R(0)});
    Call("file_bin_rewrite", {R(id)});
    // 0x141 is stored as the single byte 0x41 ("A"), so only the low 8 bits are kept.
    Call("file_bin_write_byte", {R(id), R(0x141)});
    // A size of 1 shows the rewrite dropped the four original bytes.
    EXPECT_EQ(Real("file_bin_size", {R(id)}), 1);
    Call("file_bin_close", {R(id)});
    EXPECT_EQ(Get(SaveFile("data.bin")), "A");
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(FileBuiltins, BinaryWritesToABundleFileLandInTheSaveArea) {
    struct Case {
        int mode;
        std::string saved;  // the save area's copy after one byte 9 at position 0
    } cases[] = {
        {2, std::string("\x09\2\3", 3)},
        {1, std::string("\x09", 1)},
    };
    for (const Case& c : cases) {
        Put(BundleFile("shipped.bin"), std::string("\1\2\3", 3));
        // Removing the save-area copy makes each case start with only the bundle file present.
        std::filesystem::remove(SaveFile("shipped.bin"));
        // Mode 2 starts from the bundle's three bytes and yields 09 02 03. Mode 1 starts empty and
        // yields the lone 09.
        const double id = Real("file_bin_open", {S("shipped.bin"), R(c.mode)});
        ASSERT_EQ(id, 1) << c.mode;
        Call("file_bin_write_byte", {R(id), R(9)});
        Call("file_bin_close", {R(id)});
        EXPECT_EQ(Get(BundleFile("shipped.bin")), std::string("\1\2\3", 3)) << "the bundle is never written, mode " << c.mode;
        EXPECT_EQ(Get(SaveFile("shipped.bin")), c.saved) << c.mode;
    }
    // Rewriting a handle opened on the bundle's file also saves into the save area.
    std::filesystem::remove(SaveFile("shipped.bin"));
    // The read-mode open falls back to the bundle file, and the rewrite then targets the save
    // area.
    const double id = Real("file_bin_open", {S("shipped.bin"), R(0)});
    Call("file_bin_rewrite", {R(id)});
    Call("file_bin_write_byte", {R(id), R('r')});
    Call("file_bin_close", {R(id)});
    EXPECT_EQ(Get(BundleFile("shipped.bin")), std::string("\1\2\3", 3));
    EXPECT_EQ(Get(SaveFile("shipped.bin")), "r");
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(FileBuiltins, BinaryErrorsAndTheirTexts) {
    Put(SaveFile("r.bin"), "x");
    const double reader = Real("file_bin_open", {S("r.bin"), R(0)});
    const double writer = Real("file_bin_open", {S("w.bin"), R(1)});
    // The reader and writer hold ids 1 and 2. So 5, 9 and 31 are in range but unopened, while 0,
    // 32 and -1 lie outside 1 to 31.
    struct Case {
        const char* name;
        std::vector<SValue> args;
        const char* message;
    } cases[] = {
        {"file_bin_position", {R(0)}, "File is not opened."},
        {"file_bin_size", {R(32)}, "File is not opened."},
        {"file_bin_seek", {R(9), R(0)}, "File is not opened."},
        {"file_bin_read_byte", {R(-1)}, "File is not opened."},
        {"file_bin_write_byte", {R(31), R(1)}, "File is not opened."},
        {"file_bin_close", {R(5)}, "Trying to close unopened file."},
        {"file_bin_rewrite", {R(5)}, "Trying to rewrite unopened file."},
        {"file_bin_read_byte", {R(writer)}, "Error reading byte."},
    };
    for (const Case& c : cases) {
        // Each case starts from a cleared error state, so Reported can only match this call's
        // message.
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        CallBuiltinNamed(c.name, c.args);
        EXPECT_TRUE(Reported(c.message)) << c.name << ": " << LastErrorText();
    }
    // Reading past the end is the read error with 0; writing to a reader does nothing.
    ResetErrorRoad();
    g_ErrorDialogsOn = false;
    // r.bin holds one byte. The first read gives 'x', and the next, past the end, gives 0 along
    // with the read error.
    EXPECT_EQ(Real("file_bin_read_byte", {R(reader)}), 'x');
    EXPECT_EQ(Real("file_bin_read_byte", {R(reader)}), 0);
    EXPECT_TRUE(Reported("Error reading byte."));
    ResetErrorRoad();
    g_ErrorDialogsOn = false;
    Call("file_bin_write_byte", {R(reader), R(65)});
    EXPECT_EQ(LastErrorText(), "");
    // A seek far past the end costs nothing until a write.
    Call("file_bin_seek", {R(reader), R(2000000000)});
    EXPECT_EQ(Real("file_bin_position", {R(reader)}), 2000000000);
    EXPECT_EQ(Real("file_bin_size", {R(reader)}), 1);
    Call("file_bin_close", {R(reader)});
    EXPECT_EQ(Get(SaveFile("r.bin")), "x");
}

TEST_F(FileBuiltins, TextWritesEndLinesWithCrLf) {
    // The subfolder in "sub/out.txt" is accepted at open, and the file is expected under it after
    // the close.
    const double id = Real("file_text_open_write", {S("sub/out.txt")});
    Call("file_text_write_string", {R(id), S("a\nb")});
    Call("file_text_writeln", {R(id)});
    Call("file_text_write_string", {R(id), S("c\r\n")});
    // Each real is followed by a space: 1.5 becomes "1.5 " and 100000000 becomes "1e+08 ".
    Call("file_text_write_real", {R(id), R(1.5)});
    Call("file_text_write_real", {R(id), R(100000000)});
    EXPECT_EQ(Get(SaveFile("sub/out.txt")), "") << "nothing reaches the disk before the close";
    Call("file_text_close", {R(id)});
    EXPECT_EQ(Get(SaveFile("sub/out.txt")), "a\r\nb\r\nc\r\n1.5 1e+08 ");
    EXPECT_EQ(LastErrorText(), "");
}

// One read built-in and what it should give: a string or a real.
struct Step {
    const char* name;
    std::string text;
    double real;
};
Step Str(const char* name, std::string text) { return {name, std::move(text), 0}; }
Step Num(const char* name, double real) { return {name, "", real}; }

TEST_F(FileBuiltins, TextReadsTheirEdgeCases) {
    // The cases below pin down several behaviours. A leading UTF-8 mark is skipped when reading a
    // file but kept when opened from a string. readln returns the rest of the line including its
    // line end. A lone CR counts for eoln but not for readln. Bytes 0xFF are dropped. read_real on
    // "x1" gives 0 and consumes nothing. At the end, readln keeps returning "".
    struct Case {
        const char* label;
        std::string content;
        bool fromString;
        std::vector<Step> steps;
    } cases[] = {
        {"numbers and lines", "12 34\r\nx", false,
         {Num("file_text_read_real", 12), Num("file_text_read_real", 34), Num("file_text_eoln", 1),
          Str("file_text_readln", "\r\n"), Str("file_text_read_string", "x"), Num("file_text_eof", 1)}},
        {"mark skipped", "\xEF\xBB\xBFhi", false, {Str("file_text_read_string", "hi"), Num("file_text_eof", 1)}},
        {"mark only", "\xEF\xBB\xBF", false, {Num("file_text_eof", 1), Str("file_text_readln", "")}},
        {"mark kept from a string", "\xEF\xBB\xBFhi", true, {Str("file_text_read_string", "\xEF\xBB\xBFhi")}},
        {"no line end", "abc", false,
         {Num("file_text_eoln", 0), Str("file_text_readln", "abc"), Num("file_text_eof", 1),
          Str("file_text_readln", ""), Str("file_text_readln", "")}},
        {"lone CR", "a\rb", false,
         {Str("file_text_read_string", "a"), Num("file_text_eoln", 1), Str("file_text_readln", "\rb")}},
        {"0xFF is never stored", "a\xFF" "b\xFF", false, {Str("file_text_read_string", "ab"), Num("file_text_eof", 1)}},
        {"nothing to parse", "x1", false, {Num("file_text_read_real", 0), Str("file_text_read_string", "x1")}},
        {"empty", "", false, {Num("file_text_eof", 1), Num("file_text_eoln", 1), Str("file_text_read_string", "")}},
    };
    for (const Case& c : cases) {
        double id;
        // A string source opens the content directly, with no file in the save area.
        if (c.fromString) {
            id = Real("file_text_open_from_string", {S(c.content.c_str())});
        } else {
            Put(SaveFile("in.txt"), c.content);
            id = Real("file_text_open_read", {S("in.txt")});
        }
        // Each case expects id 1, which holds only if the previous case's close freed it.
        ASSERT_EQ(id, 1) << c.label;
        for (const Step& step : c.steps) {
            SValue r = Call(step.name, {R(id)});
            // A Num step is checked as a real when the result is real. Any other pairing compares
            // the result's text with the step's text.
            if (step.text.empty() && r.Kind() == VALUE_REAL)
                EXPECT_EQ(r.real, step.real) << c.label << ": " << step.name;
            else
                EXPECT_EQ(TextOf(r), step.text) << c.label << ": " << step.name;
        }
        Call("file_text_close", {R(id)});
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(FileBuiltins, TextErrorsAndTheirTexts) {
    const double writer = Real("file_text_open_write", {S("w.txt")});
    Put(SaveFile("r.txt"), "r");
    const double reader = Real("file_text_open_read", {S("r.txt")});
    // The expected texts differ in wording: file_eof uses the "is not opened" form, while the
    // other implicit-file reads use "not opened". The tests pin each exact string.
    struct Case {
        const char* name;
        std::vector<SValue> args;
        const char* message;  // null: no error at all
    } cases[] = {
        {"file_text_read_string", {R(writer)}, "File is not opened for reading."},
        {"file_text_readln", {R(0)}, "File is not opened for reading."},
        {"file_text_eof", {R(32)}, "File is not opened for reading."},
        {"file_text_eoln", {R(9)}, "File is not opened for reading."},
        {"file_text_read_real", {R(-3)}, "File is not opened for reading."},
        {"file_text_write_string", {R(reader), S("x")}, "File not opened for writing."},
        {"file_text_write_real", {R(0), R(1)}, "File not opened for writing."},
        {"file_text_writeln", {R(31)}, "File not opened for writing."},
        {"file_text_close", {R(32)}, "Trying to close text file that has not been opened."},
        {"file_text_close", {R(12)}, nullptr},
        {"file_read_string", {}, "File not opened for reading."},
        {"file_read_real", {}, "File not opened for reading."},
        {"file_readln", {}, "File not opened for reading."},
        {"file_eof", {}, "File is not opened for reading."},
        {"file_write_string", {S("x")}, "File not opened for writing."},
        {"file_write_real", {R(1)}, "File not opened for writing."},
        {"file_writeln", {}, "File not opened for writing."},
    };
    for (const Case& c : cases) {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        CallBuiltinNamed(c.name, c.args);
        // A null message means the call must leave no error at all, as with closing the unopened
        // but in-range id 12. By contrast, id 32 is reported.
        if (c.message)
            EXPECT_TRUE(Reported(c.message)) << c.name << ": " << LastErrorText();
        else
            EXPECT_EQ(LastErrorText(), "") << c.name;
    }
    // Missing files and wrong kinds are logged, not raised.
    LogLines log;
    ResetErrorRoad();
    g_ErrorDialogsOn = false;
    EXPECT_EQ(Real("file_text_open_read", {S("missing.txt")}), -1);
    EXPECT_EQ(log.Count("ERROR!!! :: Failed to open file: missing.txt"), 1);
    // A real passed where a file name is expected gives -1 and its own log line.
    EXPECT_EQ(Real("file_text_open_from_string", {R(5)}), -1);
    EXPECT_EQ(log.Count("ERROR!!! :: wrong type for filename"), 1);
    EXPECT_EQ(Real("file_bin_open", {S("missing.bin"), R(0)}), -1);
    EXPECT_EQ(log.Count("Error opening binary file missing.bin"), 1);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(FileBuiltins, NamesPastThePathLimitOpenNothing) {
    const std::string tooLong(3000, 'n');
    const SValue name = S(tooLong.c_str());
    struct Case {
        const char* builtin;
        std::vector<SValue> args;
        double expected;
    } cases[] = {
        {"file_bin_open", {name, R(0)}, -1},         {"file_bin_open", {name, R(1)}, -1},
        {"file_bin_open", {name, R(2)}, -1},         {"file_text_open_read", {name}, -1},
        {"file_text_open_write", {name}, -1},        {"file_text_open_append", {name}, -1},
        {"file_copy", {S("none"), name}, -1},        {"file_delete", {name}, 0},
    };
    // Every opener and file_copy return -1 for the 3,000-character name, and file_delete returns
    // 0.
    for (const Case& c : cases) EXPECT_EQ(CallBuiltinNamed(c.builtin, c.args).ToReal(), c.expected) << c.builtin;
    // The implicit file stays closed.
    Call("file_open_write", {name});
    Call("file_open_read", {name});
    ResetErrorRoad();
    g_ErrorDialogsOn = false;
    Call("file_writeln", {});
    EXPECT_TRUE(Reported("File not opened for writing."));
    ResetErrorRoad();
    g_ErrorDialogsOn = false;
    // Every slot is still free.
    EXPECT_EQ(Real("file_text_open_write", {S("short.txt")}), 1);
    EXPECT_EQ(Real("file_bin_open", {S("short.bin"), R(1)}), 1);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(FileBuiltins, AppendStartsFromTheBundleCopyAndLeavesTheBundleAlone) {
    Put(BundleFile("log.txt"), "old\r\n");
    // Appending to a name found only in the bundle starts from the bundle's content. The result is
    // saved to the save area, leaving the bundle unchanged.
    const double id = Real("file_text_open_append", {S("log.txt")});
    Call("file_text_write_string", {R(id), S("new")});
    Call("file_text_close", {R(id)});
    EXPECT_EQ(Get(SaveFile("log.txt")), "old\r\nnew");
    EXPECT_EQ(Get(BundleFile("log.txt")), "old\r\n");
    // A bundle file reads through the text handles too.
    const double reader = Real("file_text_open_read", {S("log.txt")});
    // readln returns the first line with its CRLF.
    EXPECT_EQ(TextOf(Call("file_text_readln", {R(reader)})), "old\r\n");
}

TEST_F(FileBuiltins, TheImplicitFileLivesInTheSaveArea) {
    Call("file_open_write", {S("implicit.txt")});
    Call("file_write_string", {S("a")});
    Call("file_write_real", {R(1.5)});
    Call("file_writeln", {});
    Call("file_write_string", {S("7.25 tail")});
    Call("file_close", {});
    // The implicit file writes reals differently from text handles: padded to width with four
    // decimals ("    1.5000"). Its writeln writes a bare "\n" rather than CRLF.
    EXPECT_EQ(Get(SaveFile("implicit.txt")), "a    1.5000\n7.25 tail");
    // The relative name must not have been created in the process's working folder.
    EXPECT_FALSE(std::filesystem::exists("implicit.txt")) << "written into the process's folder";

    Call("file_open_read", {S("implicit.txt")});
    EXPECT_EQ(Text("file_readln", {}), "a    1.5000\n");
    // read_real parses 7.25 and leaves the space before "tail" unread.
    EXPECT_EQ(Real("file_read_real", {}), 7.25);
    EXPECT_EQ(Text("file_read_string", {}), " tail");
    EXPECT_EQ(Real("file_eof", {}), 1);
    // Past the end, read_real gives 0.
    EXPECT_EQ(Real("file_read_real", {}), 0);

    // Reads fall back to the bundle; long lines come in pieces of 1,023 characters.
    Put(BundleFile("long.txt"), std::string(1500, 'x') + "\ny");
    Call("file_open_read", {S("long.txt")});
    // The 1,500 x's are split: read_string returns the first 1,023, and readln returns the
    // remaining 477 plus the line end.
    EXPECT_EQ(Text("file_read_string", {}), std::string(1023, 'x'));
    EXPECT_EQ(Text("file_readln", {}), std::string(477, 'x') + "\n");
    EXPECT_EQ(Text("file_read_string", {}), "y");
    Call("file_close", {});
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(FileBuiltins, CloseAllSavesEveryWriteHandle) {
    const double text = Real("file_text_open_write", {S("t.txt")});
    Call("file_text_write_string", {R(text), S("text")});
    const double binary = Real("file_bin_open", {S("b.bin"), R(1)});
    Call("file_bin_write_byte", {R(binary), R('b')});
    // File_CloseAll saves both the text and binary write handles to disk and frees their slots, as
    // the next check's id 1 shows.
    File_CloseAll();
    EXPECT_EQ(Get(SaveFile("t.txt")), "text");
    EXPECT_EQ(Get(SaveFile("b.bin")), "b");
    // Every slot is free again.
    EXPECT_EQ(Real("file_text_open_write", {S("again.txt")}), 1);
}

}  // namespace
