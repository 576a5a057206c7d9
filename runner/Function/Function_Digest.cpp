/*
 * Computes MD5 and SHA-1 hex digests for script built-ins, from a string's UTF-8 bytes, from its
 * code points as 16-bit little-endian units, or from a file's bytes. MD5Digest and SHA1Digest
 * expose the same construct, Add and Finish steps, so each source template is instantiated once
 * per algorithm. Buffer digests are forwarded to the buffer's own MD5 and SHA1 methods.
 */
#include "Function/Function_Digest.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <cstring>
#include <vector>

#include "IO/iPad/LoadSave.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Platform/MemoryManager.h"
#include "Platform/UTF8.h"
#include "Support/Support_Digest.h"

namespace {

// The two digests behind one face, so every source of bytes is written once.
struct MD5Digest {
    MD5Context context;
    MD5Digest() { context.Init(); }
    void Add(const void* bytes, size_t length) { context.Update(bytes, length); }
    void Finish(SValue& result) {
        char hex[33];
        // Final must run before the context is turned into hex. The 33 bytes hold 32 hex digits
        // and the terminator.
        context.Final();
        MD5_ToHex(context, hex);
        result.SetString(hex);
    }
};

struct SHA1Digest {
    SHA1Context context;
    SHA1Digest() { context.Reset(); }
    void Add(const void* bytes, size_t length) { context.Input(bytes, length); }
    void Finish(SValue& result) {
        char hex[41] = "";
        // If Result fails, the empty hex text is returned. The 41 bytes hold 40 digits and the
        // terminator.
        if (context.Result()) SHA1_ToHex(context, hex);
        result.SetString(hex);
    }
};

template <class Digest>
void DigestUTF8(SValue& result, const char* text) {
    Digest digest;
    // The terminator is not hashed.
    digest.Add(text, strlen(text));
    digest.Finish(result);
}

// Each code point as 16-bit little-endian units: one below 0x10000, else its low
// then its high 16 bits.
template <class Digest>
void DigestUnicode(SValue& result, const char* text) {
    std::vector<uint8_t> units;
    for (const char* p = text; *p;) {
        // For example, 'A' (0x41) gives the bytes 41 00, and U+1F600 gives 00 F6 01 00.
        uint32_t c = UTF8_GetChar(&p);
        units.push_back(uint8_t(c));
        units.push_back(uint8_t(c >> 8));
        if (c >= 0x10000) {
            units.push_back(uint8_t(c >> 16));
            units.push_back(uint8_t(c >> 24));
        }
    }
    Digest digest;
    digest.Add(units.data(), units.size());
    digest.Finish(result);
}

// The file from the save area, else the bundle; the empty string when it is in
// neither.
template <class Digest>
void DigestFile(SValue& result, const char* name) {
    Digest digest;
    // The save area wins. If a saved file exists but cannot be opened, the bundle is not tried and
    // the result is the empty string.
    if (LoadSave_SaveFileExists(name)) {
        const std::string path = LoadSave_SavePath(name);
        FILE* file = path.empty() ? nullptr : fopen(path.c_str(), "rb");
        if (file) {
            uint8_t chunk[2048];
            size_t got;
            while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) digest.Add(chunk, got);
            fclose(file);
            digest.Finish(result);
            return;
        }
    } else if (LoadSave_BundleFileExists(name)) {
        size_t size = 0;
        uint8_t* data = LoadSave_ReadBundleFile(name, &size);
        if (data) {
            digest.Add(data, size);
            // The bundle copy is freed once it has been hashed, before Finish.
            MemoryManager::Free(data);
            digest.Finish(result);
            return;
        }
    }
    result.SetString("");
}

}  // namespace

// The buffer's own digests; const here because a digest only reads.
void Buffer_DigestMD5(const IBuffer& buffer, int offset, int size, SValue& result) {
    // The cast is needed because IBuffer's MD5 and SHA1 methods are not const.
    const_cast<IBuffer&>(buffer).MD5(&result, offset, size);
}

void Buffer_DigestSHA1(const IBuffer& buffer, int offset, int size, SValue& result) {
    const_cast<IBuffer&>(buffer).SHA1(&result, offset, size);
}

void F_md5_string_utf8(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    DigestUTF8<MD5Digest>(result, KLGS(args, 0));
}
void F_md5_string_unicode(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    DigestUnicode<MD5Digest>(result, KLGS(args, 0));
}
void F_md5_file(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    DigestFile<MD5Digest>(result, KLGS(args, 0));
}
void F_sha1_string_utf8(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    DigestUTF8<SHA1Digest>(result, KLGS(args, 0));
}
void F_sha1_string_unicode(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    DigestUnicode<SHA1Digest>(result, KLGS(args, 0));
}
void F_sha1_file(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    DigestFile<SHA1Digest>(result, KLGS(args, 0));
}
// Each built-in takes one argument: the text or the file name.
void RegisterDigestFunctions() {
    Code_RegisterBuiltin("md5_string_unicode", F_md5_string_unicode, 1);
    Code_RegisterBuiltin("md5_string_utf8", F_md5_string_utf8, 1);
    Code_RegisterBuiltin("md5_file", F_md5_file, 1);
    Code_RegisterBuiltin("sha1_string_unicode", F_sha1_string_unicode, 1);
    Code_RegisterBuiltin("sha1_string_utf8", F_sha1_string_utf8, 1);
    Code_RegisterBuiltin("sha1_file", F_sha1_file, 1);
}
