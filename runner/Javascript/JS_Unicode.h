// The character table of the object runtime: for every Unicode code point its
// general category and its simple uppercase and lowercase mappings, from the
// Unicode character data. Two stages: the code point shifted right by 8 picks a
// block, the block's offset plus the low byte picks the record. Generated at
// build time by tools/unicode from UnicodeData.txt.
#pragma once
#include <cstdint>

// General categories; the order is the table's encoding (Cn, unassigned, is 0).
enum EUnicodeCategory : uint8_t {
    UC_Cn, UC_Lu, UC_Ll, UC_Lt, UC_Lm, UC_Lo, UC_Mn, UC_Mc, UC_Me, UC_Nd,
    UC_Nl, UC_No, UC_Pc, UC_Pd, UC_Ps, UC_Pe, UC_Pi, UC_Pf, UC_Po, UC_Sm,
    UC_Sc, UC_Sk, UC_So, UC_Zs, UC_Zl, UC_Zp, UC_Cc, UC_Cf, UC_Cs, UC_Co,
    UC_Count,
};

// The two-letter names in the order above (the generator reads categories by them).
inline constexpr const char* kUnicodeCategoryNames[UC_Count] = {
    "Cn", "Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Pc", "Pd", "Ps",
    "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co",
};

// One record: the mappings are differences to the code point (0: none).
struct SUnicodeRecord {
    uint8_t category;
    int32_t upperDelta;
    int32_t lowerDelta;
};

constexpr uint32_t kUnicodeLast = 0x10FFFF;
constexpr uint32_t kUnicodeBlockCount = (kUnicodeLast >> 8) + 1;

// The generated stages.
extern const SUnicodeRecord g_UnicodeRecords[];
extern const uint32_t g_UnicodeBlockOffsets[kUnicodeBlockCount];
extern const uint16_t g_UnicodeRecordIndex[];

// Code points above U+10FFFF read record 0, which maps nothing.
inline const SUnicodeRecord& JS_Unicode_Record(uint32_t c) {
    if (c > kUnicodeLast) return g_UnicodeRecords[0];
    return g_UnicodeRecords[g_UnicodeRecordIndex[g_UnicodeBlockOffsets[c >> 8] + (c & 0xFF)]];
}
inline EUnicodeCategory JS_Unicode_Category(uint32_t c) { return static_cast<EUnicodeCategory>(JS_Unicode_Record(c).category); }
// The simple mappings; a code point without one maps to itself.
inline uint32_t JS_Unicode_ToUpper(uint32_t c) { return static_cast<uint32_t>(static_cast<int64_t>(c) + JS_Unicode_Record(c).upperDelta); }
inline uint32_t JS_Unicode_ToLower(uint32_t c) { return static_cast<uint32_t>(static_cast<int64_t>(c) + JS_Unicode_Record(c).lowerDelta); }
