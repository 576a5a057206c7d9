// RegExp objects over PCRE: construction and flags, exec and test with
// lastIndex, match, replace in both forms with the dollar patterns, search and
// split by pattern; byte offsets throughout; searches that PCRE stops end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ErrorCapture.h"
#include "JSMethodCall.h"
#include "Javascript/JS_RegExp.h"

namespace {

// Wraps a number as a real SValue so the case tables can pass positions, limits and lastIndex
// values.
SValue Num(double d) { return SValue::Real(d); }

// A null flags pointer leaves the flags argument out, so the constructor sees one argument rather
// than an undefined second one. On a construction error the tests read the result as undefined and
// the error through Thrown().
SValue NewRegExp(const char* pattern, const char* flags = nullptr) {
    std::vector<SValue> args{JSWorld::Str(pattern)};
    if (flags) args.push_back(JSWorld::Str(flags));
    SValue result;
    JS_RegExp_Construct(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    return result;
}

// The this is a String object made from the text, so each method must convert its this to text
// before working on it.
SValue StringMethod(const char* name, const char* text, std::vector<SValue> args) {
    return CallMethod(g_JSStringPrototype, name, StringObject(text), std::move(args));
}

// Only the object pointer is passed as this, so the value must hold an object; the tests pass
// values made by NewRegExp.
SValue RegExpMethod(const SValue& regexp, const char* name, std::vector<SValue> args) {
    return CallMethod(g_JSRegExpPrototype, name, regexp.pObj, std::move(args));
}

// A native function recording the arguments of its calls and answering "<n>"
// for the n-th call.
std::vector<std::vector<std::string>> g_replacerCalls;
// The this of the latest Replacer call, turned back into a script object so a test can compare it
// with the global object.
CScriptObject* g_replacerThis = nullptr;
// The number in the answer is the size of g_replacerCalls after the push, so a test must clear the
// vector before each replace for the first answer to be <1>.
void Replacer(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    std::vector<std::string> texts;
    for (int i = 0; i < argc; ++i) texts.push_back(JSWorld::Text(args[i]));
    g_replacerCalls.push_back(texts);
    g_replacerThis = JS_Self(self);
    result.SetString(("<" + std::to_string(g_replacerCalls.size()) + ">").c_str());
}

}  // namespace

// The four flag strings cover a repeated flag, an unknown letter, an unknown letter after valid
// ones and an upper-case letter; each throws and gives undefined, and ClearThrown lets the next
// case start with no error.
TEST_F(JSWorld, RegExpConstructionAndFlags) {
    for (const char* flags : {"gg", "x", "gix", "G"}) {
        SValue r = NewRegExp("a", flags);
        EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << flags;
        EXPECT_EQ(Thrown(), "SyntaxError: malformed flags in RegExp") << flags;
        ClearThrown();
    }
    // All three flags in an order other than the one toString writes; each flag property reads
    // true.
    SValue mig = NewRegExp("a.c", "mig");
    ASSERT_EQ(mig.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Text(Get(mig.pObj, "multiline")), "true");
    EXPECT_EQ(Text(Get(mig.pObj, "ignoreCase")), "true");
    EXPECT_EQ(Text(Get(mig.pObj, "global")), "true");
    // The attribute flags of lastIndex are compared here, not its value.
    EXPECT_EQ(Get(mig.pObj, "lastIndex").flags, 4u);
    EXPECT_EQ(mig.pObj->prototype, g_JSRegExpPrototype);

    // toString writes the flags in the order g, i, m whatever order they were given in, so mg
    // gives gm and the copy of mig below gives gim.
    EXPECT_EQ(Text(RegExpMethod(NewRegExp("a.c", "mg"), "toString", {})), "/a.c/gm");
    EXPECT_EQ(Text(RegExpMethod(NewRegExp("x"), "toString", {})), "/x/");

    // Another RegExp as the pattern: its source and flags, and no flags argument.
    SValue copy = CallMethod(Global(), "RegExp", Global(), {mig});
    ASSERT_EQ(copy.Kind(), VALUE_OBJECT);
    EXPECT_NE(copy.pObj, mig.pObj) << "always a new object";
    // The copy keeps the source and all three flags of mig.
    EXPECT_EQ(Text(RegExpMethod(copy, "toString", {})), "/a.c/gim");
    // A flags argument next to a RegExp pattern throws a TypeError instead of replacing the copied
    // flags.
    CallMethod(Global(), "RegExp", Global(), {mig, Str("g")});
    EXPECT_EQ(Thrown(), "TypeError: flags is not undefined at RegExp construction");
    ClearThrown();

    // PCRE's own text is the message of the SyntaxError.
    EXPECT_EQ(NewRegExp("(a").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Thrown(), "SyntaxError: missing )");
    ClearThrown();

    // Methods on something that is not a RegExp.
    CallMethod(g_JSRegExpPrototype, "exec", g_JSRegExpPrototype, {Str("a")});
    // The prototype object is not a RegExp instance, so exec refuses it with a TypeError.
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
}

// exec writes lastIndex after each match even without g, but only a global regexp starts its next
// search there; test reads lastIndex and never writes it.
TEST_F(JSWorld, ExecSetsLastIndexAndTestLeavesIt) {
    SValue once = NewRegExp("b");
    SValue first = RegExpMethod(once, "exec", {Str("abcb")});
    // The match of b at byte 1 ends at byte 2, so lastIndex becomes 2.
    EXPECT_EQ(Get(once.pObj, "lastIndex").real, 2) << "set even when not global";
    EXPECT_EQ(Get(first.pObj, "index").real, 1);
    SValue second = RegExpMethod(once, "exec", {Str("abcb")});
    EXPECT_EQ(Get(second.pObj, "index").real, 1) << "a non-global search starts at 0";

    // With g the first exec finds b at 1 and leaves lastIndex 2, the second starts there and finds
    // b at 3, and the third starts at 4, finds nothing, answers null and sets lastIndex back to 0.
    SValue global = NewRegExp("b", "g");
    EXPECT_EQ(Get(RegExpMethod(global, "exec", {Str("abcb")}).pObj, "index").real, 1);
    EXPECT_EQ(Get(RegExpMethod(global, "exec", {Str("abcb")}).pObj, "index").real, 3);
    SValue failed = RegExpMethod(global, "exec", {Str("abcb")});
    EXPECT_EQ(failed.Kind(), VALUE_NULL);
    EXPECT_EQ(Get(global.pObj, "lastIndex").real, 0) << "a failed global exec starts over";

    // The array holds the whole match then each group, with index the start of the match (1 in
    // xab) and input the whole subject.
    SValue groups = RegExpMethod(NewRegExp("(a)b"), "exec", {Str("xab")});
    EXPECT_EQ(Elements(groups), (std::vector<std::string>{"ab", "a"}));
    EXPECT_EQ(Get(groups.pObj, "index").real, 1);
    EXPECT_EQ(Text(Get(groups.pObj, "input")), "xab");
    EXPECT_EQ(Get(groups.pObj, "length").real, 2);
    // A group after the last one the match reported reads undefined.
    EXPECT_EQ(Elements(RegExpMethod(NewRegExp("(a)|(b)"), "exec", {Str("a")})),
              (std::vector<std::string>{"a", "a", "undefined"}));

    // Starting at lastIndex 1, test finds c at 2 and still leaves lastIndex at 1.
    SValue tester = NewRegExp("c", "g");
    JS_Put(tester.pObj, Num(1), "lastIndex", false);
    EXPECT_EQ(Text(RegExpMethod(tester, "test", {Str("abc")})), "true");
    EXPECT_EQ(Get(tester.pObj, "lastIndex").real, 1) << "test never changes lastIndex";
    JS_Put(tester.pObj, Num(7), "lastIndex", false);
    EXPECT_EQ(Text(RegExpMethod(tester, "test", {Str("abc")})), "false") << "a start beyond the subject fails";
}

TEST_F(JSWorld, ManyCaptureGroupsFitTheOffsetVector) {
    // 40 groups: more than a fixed vector of 100 offsets holds.
    std::string pattern, subject;
    // Each (.) captures one character; the subject runs A to Z then A to N, so 40 characters match
    // the 40 groups exactly and character 39 is N.
    for (int i = 0; i < 40; ++i) {
        pattern += "(.)";
        subject += static_cast<char>('A' + i % 26);
    }
    SValue regexp = NewRegExp(pattern.c_str());
    std::vector<std::string> elements = Elements(RegExpMethod(regexp, "exec", {Str(subject.c_str())}));
    // 41 elements: the whole match and one per group.
    ASSERT_EQ(elements.size(), 41u);
    EXPECT_EQ(elements[0], subject);
    EXPECT_EQ(elements[40], std::string(1, subject[39]));
    // The match is the whole subject, so $40$39$1 turns it into characters 39, 38 and 0, that is
    // N, M and A, using two-digit references above 9.
    const std::string expected{subject[39], subject[38], subject[0]};
    EXPECT_EQ(Text(StringMethod("replace", subject.c_str(), {regexp, Str("$40$39$1")})), expected);
}

TEST_F(JSWorld, MatchGlobalAndNot) {
    // With g, match gathers the text of every match into one array; each digit of a1b22 matches on
    // its own.
    EXPECT_EQ(Elements(StringMethod("match", "a1b22", {NewRegExp("\\d", "g")})),
              (std::vector<std::string>{"1", "2", "2"}));
    // No match at all gives null, not an empty array.
    EXPECT_EQ(StringMethod("match", "abc", {NewRegExp("\\d", "g")}).Kind(), VALUE_NULL);
    // x* matches empty at 0, 1 and 2 in ab; three empty strings show the search moves on by one
    // after each empty match, the one at the end of the subject included.
    EXPECT_EQ(Elements(StringMethod("match", "ab", {NewRegExp("x*", "g")})), (std::vector<std::string>{"", "", ""}));
    // Without g, match gives the same array as exec, groups included.
    SValue once = StringMethod("match", "xab", {NewRegExp("(a)b")});
    EXPECT_EQ(Elements(once), (std::vector<std::string>{"ab", "a"}));
    // A text argument becomes a pattern.
    EXPECT_EQ(Elements(StringMethod("match", "a.c", {Str(".")})), (std::vector<std::string>{"a"}));
}

TEST_F(JSWorld, ReplaceExpandsDollarPatterns) {
    std::string elevenGroups, hundredOne(101, 'a');
    // elevenGroups is (a)(b)...(k), eleven one-character groups, so a two-digit reference can name
    // group 10 or 11; hundredOne is 101 copies of a.
    for (char c = 'a'; c <= 'k'; ++c) elevenGroups += std::string("(") + c + ")";
    struct Case {
        const char* subject;
        SValue search;
        const char* replacement;
        std::string expected;
    };
    // $0 stays literal because groups start at 1; $9 beyond the two groups expands to nothing, so
    // abc gives c; $10 with two groups reads as $1 then 0, giving a0c, while with eleven groups
    // $11 and $10 are groups k and j; $`|$' puts a and c around the bar, giving aa|cc; $$ gives
    // one dollar; $x and a final lone $ stay as written; a global x* puts - at each of the four
    // empty matches in aaa; of 101 occurrences 100 become b and the last a stays.
    const Case cases[] = {
        {"abc", NewRegExp("x", "g"), "y", "abc"},
        {"aXbXc", NewRegExp("X", "g"), "[$&]", "a[X]b[X]c"},
        {"abc", NewRegExp("b"), "<$0>", "a<b>c"},
        {"abc", NewRegExp("(a)(b)"), "$9", "c"},
        {"abc", NewRegExp("(a)(b)"), "$2$1", "bac"},
        {"abc", NewRegExp("b"), "$`|$'", "aa|cc"},
        {"abc", NewRegExp("b"), "$$", "a$c"},
        {"abc", NewRegExp("b"), "$x$", "a$x$c"},
        {"aaa", NewRegExp("x*", "g"), "-", "-a-a-a-"},
        {"abcdefghijk", NewRegExp(elevenGroups.c_str()), "$11$10$1", "kja"},
        {"abc", NewRegExp("(a)(b)"), "$10", "a0c"},
        {hundredOne.c_str(), NewRegExp("a", "g"), "b", std::string(100, 'b') + "a"},
        {"a.b.c", Str("."), "$&$&$1$'", "a..$1b.cb.c"},
        {"abc", Str("x"), "y", "abc"},
        {"abc", Str("bc"), "$`", "aa"},
        {"", Str(""), "x", ""},
    };
    // The text-search rows replace only the first occurrence and have no groups, so in a.b.c $1
    // stays literal: a, then .., then $1, then b.c twice. A search text that is absent leaves the
    // subject; an empty search in an empty subject gives the empty string.
    for (const Case& c : cases) {
        const SValue result = StringMethod("replace", c.subject, {c.search, Str(c.replacement)});
        EXPECT_EQ(Text(result), c.expected) << c.subject << " / " << c.replacement;
    }
}

TEST_F(JSWorld, PlainReplaceGrowsPastAnyFixedBuffer) {
    // 40,000 bytes before the occurrence, written twice by the replacement. The
    // this is an object whose toString gives the text (a String object would
    // define a property per character).
    static const std::string subject = std::string(40000, 'a') + "!";
    // A plain object is the this; replace gets its text by calling its toString.
    CScriptObject* self = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    self->AddObjectProperty("toString", JS_NewFunction([](SValue& r, CInstance*, CInstance*, int, SValue*) {
        r.SetString(subject.c_str());
    }, 0), 6);
    // $`$` writes the 40,000 a's before ! twice in place of !, after the original 40,000, so
    // 40,000 + 80,000 gives 120,000 a's.
    const SValue result = CallMethod(g_JSStringPrototype, "replace", self, {Str("!"), Str("$`$`")});
    EXPECT_EQ(Text(result), std::string(120000, 'a'));
}

TEST_F(JSWorld, ReplaceByFunction) {
    SValue function = Obj(JS_NewFunction(Replacer, 0));
    g_replacerCalls.clear();
    // For each global match the function gets the match, both groups, the byte offset and the
    // subject; the offsets 1 and 3 show as text because Replacer records each argument's text.
    SValue result = StringMethod("replace", "xa1b2", {NewRegExp("([a-z])(\\d)", "g"), function});
    EXPECT_EQ(Text(result), "x<1><2>");
    ASSERT_EQ(g_replacerCalls.size(), 2u);
    EXPECT_EQ(g_replacerCalls[0], (std::vector<std::string>{"a1", "a", "1", "1", "xa1b2"}));
    EXPECT_EQ(g_replacerCalls[1], (std::vector<std::string>{"b2", "b", "2", "3", "xa1b2"}));
    EXPECT_EQ(g_replacerThis, Global()) << "called with the global scope object as this";

    // A text search has no groups, so the function gets only the match, the offset and the
    // subject.
    g_replacerCalls.clear();
    // The offset 2 counts both bytes of the leading character, not its single UTF-16 unit.
    result = StringMethod("replace", "\xC3\xB1" "ab", {Str("ab"), function});
    EXPECT_EQ(Text(result), "\xC3\xB1<1>");
    ASSERT_EQ(g_replacerCalls.size(), 1u);
    EXPECT_EQ(g_replacerCalls[0], (std::vector<std::string>{"ab", "2", "\xC3\xB1" "ab"})) << "a byte offset";
}

TEST_F(JSWorld, SearchGivesByteOffsets) {
    EXPECT_EQ(StringMethod("search", "\xC3\xB1" "ab", {NewRegExp("a")}).real, 2) << "one more than the UTF-16 index";
    EXPECT_EQ(StringMethod("search", "abc", {NewRegExp("x")}).real, -1);
    // A text argument is compiled as a pattern, so the escaped plus matches the literal + at 1.
    EXPECT_EQ(StringMethod("search", "a+b", {Str("\\+")}).real, 1);
    SValue global = NewRegExp("b", "g");
    // search starts at 0 even on a global regexp with lastIndex 2, and finds b at 1.
    JS_Put(global.pObj, Num(2), "lastIndex", false);
    EXPECT_EQ(StringMethod("search", "abc", {global}).real, 1) << "search ignores lastIndex";
    EXPECT_EQ(Get(global.pObj, "lastIndex").real, 2) << "and keeps it";
    // An invalid text pattern throws a SyntaxError, and search answers -1.
    EXPECT_EQ(StringMethod("search", "abc", {Str("(")}).real, -1);
    EXPECT_EQ(Thrown(), "SyntaxError: missing )");
}

TEST_F(JSWorld, SplitByPattern) {
    struct Case {
        const char* subject;
        SValue pattern;
        std::vector<SValue> more;
        std::vector<std::string> expected;
    };
    // Groups of each match are put into the result between pieces, and the limit counts them too,
    // so limit 2 with a group stops at a and 1; limit 0 gives nothing; an empty subject gives one
    // empty piece unless the pattern matches there empty; x* splits abc between every character;
    // the comma pattern also takes the spaces after it.
    const Case cases[] = {
        {"a1b2c", NewRegExp("(\\d)"), {}, {"a", "1", "b", "2", "c"}},
        {"a1b2c", NewRegExp("\\d"), {Num(2)}, {"a", "b"}},
        {"a1b2c", NewRegExp("(\\d)"), {Num(2)}, {"a", "1"}},
        {"a1b", NewRegExp("\\d"), {Num(0)}, {}},
        {"", NewRegExp("x"), {}, {""}},
        {"", NewRegExp("x*"), {}, {}},
        {"abc", NewRegExp("x*"), {}, {"a", "b", "c"}},
        {"a, b,c", NewRegExp(",\\s*"), {}, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        // The pattern comes first, then the extra arguments such as the limit.
        std::vector<SValue> args{c.pattern};
        args.insert(args.end(), c.more.begin(), c.more.end());
        EXPECT_EQ(Elements(StringMethod("split", c.subject, args)), c.expected) << c.subject;
    }
}

TEST_F(JSWorld, SearchesThatPcreStopsEndWithTheirLine) {
    // Collects the log lines written during the test so the error line of each stopped search can
    // be counted.
    LogLines log;
    // Exponential backtracking runs into the match limit.
    const std::string subject = std::string(40, 'a') + "!";
    SValue regexp = NewRegExp("(a+)+$", "g");
    // test answers false for a stopped search and writes one error line.
    EXPECT_EQ(Text(RegExpMethod(regexp, "test", {Str(subject.c_str())})), "false");
    EXPECT_EQ(log.Count("unkown error"), 1);
    // replace leaves the subject as it was and writes a second line with the same text.
    EXPECT_EQ(Text(StringMethod("replace", subject.c_str(), {regexp, Str("x")})), subject);
    EXPECT_EQ(log.Count("unkown error"), 2) << "the replace search ends at the error";
    // search answers -1 and writes a line counted under another text, so that count starts at 1.
    EXPECT_EQ(StringMethod("search", subject.c_str(), {regexp}).real, -1);
    EXPECT_EQ(log.Count("unknown error"), 1);
    // split gives the whole subject as one piece, as when nothing matches.
    EXPECT_EQ(Elements(StringMethod("split", subject.c_str(), {regexp})), (std::vector<std::string>{subject}));
}

TEST_F(JSWorld, MatchesStayWithinTheSearchedText) {
    // \K in a lookbehind reports, for the second match, a start before where
    // the search began (inside the first match).
    EXPECT_EQ(Text(StringMethod("replace", "aaa", {NewRegExp("(?<=\\Ka)a", "g"), Str("$&")})), "aaa");
    EXPECT_EQ(Text(StringMethod("replace", "aaa", {NewRegExp("(?<=\\Ka)a", "g"), Str("<$&>")})), "<aa><a>");
    // split uses the same bounds: an empty piece before the first match, one between 2 and 2, and
    // one after 3.
    EXPECT_EQ(Elements(StringMethod("split", "aaa", {NewRegExp("(?<=\\Ka)a")})),
              (std::vector<std::string>{"", "", ""}));
}
