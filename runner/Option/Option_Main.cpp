/*
 * Loads the OPTN chunk into the global game options and applies them. A negative first word
 * selects the current layout, a 64-bit flag word plus fields at fixed offsets, of which only
 * layout 2 is accepted; otherwise the older layout of one 32-bit word per field is read. Both are
 * followed by name/value text pairs: two names set the sleep margin and the starting draw colour,
 * and the rest are kept as constants. Everything is read into a copy and committed only when the
 * whole read succeeded; then the colour callbacks in g_OptionTargets are called if set.
 */
#include "Option/Option_Main.h"

#include <cstdlib>
#include <cstring>

#include "Base/Base_Reader.h"
#include "Devize/Devize_Header.h"
#include "Platform/DebugConsole.h"

SGameOptions g_Options;
int32_t g_SleepMargin = 10;
SOptionTargets g_OptionTargets;

namespace {

constexpr uint64_t Bit(int n) { return uint64_t(1) << n; }

struct SPair {
    const char* name;
    const char* value;
};

// Reads the constant pairs {u32 name, u32 value} at the cursor.
std::vector<SPair> ReadPairs(Base_Reader& r) {
    std::vector<SPair> pairs;
    const uint32_t count = r.U32();
    if (r.Failed()) return pairs;
    // Each pair is two 32-bit offsets, 8 bytes; the product is taken in 64 bits so a huge count
    // cannot wrap past the check.
    if (uint64_t(count) * 8 > r.Remaining()) {
        r.Fail("%u option constants do not fit in the chunk", count);
        return pairs;
    }
    pairs.resize(count);
    for (SPair& p : pairs) {
        // A missing text reads as "" so no text is ever null below.
        const char* name = r.String(r.U32());
        const char* value = r.String(r.U32());
        p.name = name ? name : "";
        p.value = value ? value : "";
    }
    return pairs;
}

const uint8_t* ArchivePointer(Base_Reader& r, uint32_t offset) {
    // Offset 0 means no pointer; an offset at or past the archive's size fails the whole read.
    if (offset == 0) return nullptr;
    if (offset >= r.Archive().size) {
        r.Fail("stored pointer %u lies outside the archive", offset);
        return nullptr;
    }
    return r.Archive().data + offset;
}

void ReadCurrent(Base_Reader& r, SGameOptions& o, int formatVersion, bool generation2) {
    const uint64_t base = r.ChunkStart();
    // The first 8 bytes are the marker and layout words already read; the 64-bit flag word follows
    // them.
    r.Seek(base + 8);
    const uint64_t f = r.U64();
    o.scale = r.I32();
    o.windowColour = r.U32();
    o.number24 = r.U32();
    o.number28 = r.U32();
    o.number32 = r.U32();
    o.number36 = r.U32();
    o.number40 = r.U32();
    r.Seek(base + 52);
    o.archivePointer = ArchivePointer(r, r.U32());
    o.flag56 = r.U32() != 0 ? 1 : 0;
    o.fullScreen = f & Bit(0);
    o.flagBit1 = f & Bit(1);
    o.newAudio = f & Bit(2);
    o.flagBit3 = f & Bit(3);
    o.showCursor = f & Bit(4);
    o.flagBit5 = f & Bit(5);
    o.flagBit6 = f & Bit(6);
    o.changeDisplayMode = f & Bit(7);
    o.flagBit8 = f & Bit(8);
    for (int k = 0; k < 6; ++k) o.keyFlags[k] = f & Bit(9 + k);
    o.flagBit15 = f & Bit(15);
    o.flagBit16 = f & Bit(16);
    o.flagBit17 = f & Bit(17);
    o.flagBit18 = f & Bit(18);
    for (int k = 0; k < 3; ++k) o.errorFlags[k] = f & Bit(20 + k);
    // Before format version 5 this flag keeps the value copied from g_Options.
    if (formatVersion > 4) o.flagBit23 = f & Bit(23);
    o.flagBit24 = f & Bit(24);
    o.flagBit25 = f & Bit(25);
    // Generation-2 archives always get the collision tree and rounded boxes, whatever the bits
    // say.
    o.collisionTree = generation2 || (f & Bit(26));
    o.roundBoundingBoxes = generation2 || (f & Bit(27));
    o.flagBit28 = f & Bit(28);
    // Leaves the cursor after the fixed block, where the constant pairs start.
    r.Seek(base + 60);
}

void ReadOlder(Base_Reader& r, SGameOptions& o, int formatVersion) {
    const uint64_t base = r.ChunkStart();
    auto word = [&](uint32_t position) {
        r.Seek(base + position);
        return r.I32();
    };
    // Every flag in this layout is a whole 32-bit word, true when non-zero.
    auto flag = [&](uint32_t position) { return word(position) != 0; };
    o.fullScreen = flag(0);
    o.flagBit1 = flag(4);
    o.newAudio = flag(8);
    o.flagBit3 = flag(12);
    o.showCursor = flag(16);
    o.scale = word(20);
    o.flagBit5 = flag(24);
    o.flagBit6 = flag(28);
    o.windowColour = uint32_t(word(32));
    o.changeDisplayMode = flag(36);
    o.number24 = uint32_t(word(40));
    o.number28 = uint32_t(word(44));
    o.number32 = uint32_t(word(48));
    o.flagBit8 = flag(52);
    o.number36 = uint32_t(word(56));
    for (int k = 0; k < 6; ++k) o.keyFlags[k] = flag(60 + 4 * uint32_t(k));
    o.number40 = uint32_t(word(84));
    o.flagBit15 = flag(88);
    o.flagBit16 = flag(92);
    o.archivePointer = ArchivePointer(r, uint32_t(word(104)));
    o.flagBit17 = flag(108);
    o.flag56 = flag(112) ? 1 : 0;
    o.flagBit18 = flag(116);
    for (int k = 0; k < 3; ++k) o.errorFlags[k] = flag(124 + 4 * uint32_t(k));
    if (formatVersion > 4) o.flagBit23 = flag(136);
    // collisionTree, roundBoundingBoxes and flagBit28 are not read in this layout and keep their
    // values.
    o.flagBit24 = false;
    o.flagBit25 = false;
    r.Seek(base + 140);
}

}  // namespace

void Option_Reset() {
    SGameOptions& o = g_Options;
    o.fullScreen = false;
    o.flagBit1 = false;
    o.flagBit3 = false;
    o.showCursor = true;
    o.scale = 100;
    o.windowColour = 0xFFFFFF;
    o.flagBit5 = o.flagBit6 = false;
    o.changeDisplayMode = false;
    o.number24 = o.number28 = o.number32 = 0;
    o.flagBit8 = false;
    o.number36 = 0;
    for (bool& k : o.keyFlags) k = true;
    o.number40 = 0;
    o.flagBit15 = false;
    o.flagBit16 = true;
    o.flagBit17 = false;
    o.flag56 = 255;
    o.flagBit18 = true;
    for (bool& e : o.errorFlags) e = false;
    o.constants.clear();
    // Error dialogs are switched back on only when that target has been set.
    if (g_OptionTargets.EnableErrorDialogs) g_OptionTargets.EnableErrorDialogs();
}

bool Option_Load(const SChunk& chunk, bool* corrupt) {
    // corrupt is set only for a failed read; an unknown layout answers false with corrupt still
    // false.
    if (corrupt) *corrupt = false;
    Base_Reader r(chunk, "OPTN");
    const int32_t marker = r.I32();
    const int32_t layout = r.I32();
    const int formatVersion = r.Archive().formatVersion;
    // Every value is read into a copy first, so a corrupt chunk applies nothing.
    SGameOptions o = g_Options;
    // A non-negative first word, or a failed first read, selects the older layout.
    if (!r.Failed() && marker < 0) {
        if (layout != 2) {
            g_pSilentConsole->Output("OPTN layout %d is not known: the default options stay\n", layout);
            return false;
        }
        ReadCurrent(r, o, formatVersion, r.Archive().generation2);
    } else {
        ReadOlder(r, o, formatVersion);
    }
    const std::vector<SPair> pairs = ReadPairs(r);
    if (r.Failed()) {
        r.Report();
        if (corrupt) *corrupt = true;
        return false;
    }

    // Running in a window overrides the archive's full-screen setting.
    if (g_InAWindow) o.fullScreen = false;
    o.constants.clear();
    int32_t sleepMargin = g_SleepMargin;
    bool drawColourGiven = false;
    for (const SPair& p : pairs) {
        if (strcmp(p.name, "@@SleepMargin") == 0) {
            // atoi gives 0 for a non-numeric text; a later pair of the same name wins.
            sleepMargin = atoi(p.value);
        } else if (strcmp(p.name, "@@DrawColour") == 0) {
            // Base 0 accepts decimal, 0x hex or leading-0 octal, e.g. "0xFF0000".
            o.startDrawColour = uint32_t(strtoul(p.value, nullptr, 0));
            drawColourGiven = true;
        } else {
            // Other names, VersionMajor and VersionMinor included, are kept in file order,
            // duplicates too.
            o.constants.push_back(SOptionConstant{p.name, p.value});
            if (strcmp(p.name, "VersionMajor") == 0) o.versionMajor = atoi(p.value);
            else if (strcmp(p.name, "VersionMinor") == 0) o.versionMinor = atoi(p.value);
        }
    }
    // The targets are told only after options and sleep margin are committed; the draw colour only
    // when a pair gave it.
    g_Options = std::move(o);
    g_SleepMargin = sleepMargin;
    if (g_OptionTargets.SetWindowColour) g_OptionTargets.SetWindowColour(g_Options.windowColour);
    if (drawColourGiven && g_OptionTargets.SetDrawColour) g_OptionTargets.SetDrawColour(g_Options.startDrawColour);
    return true;
}
