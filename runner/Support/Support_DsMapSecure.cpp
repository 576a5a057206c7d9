/*
 * Builds a per-device header from two SHA-1 digests of the platform's device identifier and puts
 * it in front of a base64 form of a map's JSON text. Save writes that text to a file or a buffer;
 * load checks the first 80 characters against the header this device builds, then decodes the rest
 * and parses it into a new map. The header is rebuilt on every call, so save and load agree only
 * when the identifier is the same.
 */
#include "Support/Support_DsMapSecure.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Base/Base64.h"
#include "Base/LoadSave_File.h"
#include "Buffer/Buffer_Manager.h"
#include "IO/iPad/LoadSave.h"
#include "IO/iPad/LoadSave_FileHandle.h"
#include "Platform/Platform_IOS.h"
#include "Support/Support_Digest.h"
#include "Support/Support_Json.h"

namespace {

// The header scheme's fixed values. Every build that is to read data saved by
// another must keep them.
constexpr size_t kSecureIndex = 7;          // where the insertion position is read
constexpr uint8_t kSecureEvenByte = 0x5A;  // mixed into the code at an even position
constexpr uint8_t kSecureOddByte = 0xC3;   // ... and at an odd one
constexpr size_t kSecureHeaderLength = 80;
// An identifier the scheme can work with when the platform gives none.
constexpr const char* kNoDeviceId = "no-device-id";

// SHA-1 of the text into five 32-bit words.
void Digest(const std::string& text, uint32_t out[5]) {
    SHA1Context context;
    context.Reset();
    context.Input(text.c_str(), text.size() + 1);  // the terminating zero byte too
    context.Result();
    memcpy(out, context.digest, sizeof context.digest);
}

}  // namespace

std::string DsMap_SecureHeader() {
    std::string id = Platform_GetDeviceID();
    // An empty identifier would make the modulo below divide by zero.
    if (id.empty()) id = kNoDeviceId;
    const size_t length = id.size();
    // Bytes as unsigned numbers: any identifier, ASCII or not, stays in range.
    const size_t p = static_cast<uint8_t>(id[kSecureIndex % length]) % length;
    const uint8_t mix = (p % 2 == 0) ? kSecureEvenByte : kSecureOddByte;
    char digits[8];
    // The mixed byte is 0..255, so it always prints as three decimal digits; 7 gives "007".
    snprintf(digits, sizeof digits, "%03d", static_cast<uint8_t>(id[p]) ^ mix);
    // The digits go in before position p: id "abcd" with p 1 and digits "123" gives "a123bcd".
    const std::string textA = id.substr(0, p) + digits + id.substr(p);
    uint32_t a[5], b[5];
    Digest(textA, a);
    Digest(digits, b);
    char header[kSecureHeaderLength + 1];
    for (int i = 0; i < 5; ++i) {
        // Group i is a[i] then b[i], 8 hex digits each; every snprintf's zero byte is overwritten
        // by the next write, and the last one lands at index 80 inside the 81-byte buffer.
        snprintf(header + 16 * i, 9, "%08x", a[i]);
        snprintf(header + 16 * i + 8, 9, "%08x", b[i]);
    }
    return std::string(header, kSecureHeaderLength);
}

bool DsMap_SecureHeaderMatches(const char* stored) {
    if (!stored) return false;
    const std::string expected = DsMap_SecureHeader();
    for (size_t group = 0; group < 10; ++group)
        if (strncmp(stored + 8 * group, expected.c_str() + 8 * group, 8) != 0) return false;
    return true;
}

std::string DsMap_SecureText(int32_t mapId) {
    std::string json = "{ }";
    Json_MapToText(mapId, json);
    // Room for the JSON and its zero byte in base64, plus a terminator: "{ }" is 4 bytes, (4+2)/3
    // = 2 groups, 8 characters, 9 in all.
    std::string encoded(4 * ((json.size() + 1 + 2) / 3) + 1, '\0');
    Base64Encode(json.c_str(), json.size() + 1, encoded.data());
    encoded.resize(strlen(encoded.c_str()));
    return DsMap_SecureHeader() + encoded;
}

int32_t DsMap_SecureRead(const uint8_t* data, size_t length) {
    if (!data || length < kSecureHeaderLength) return -1;
    const std::string header(reinterpret_cast<const char*>(data), kSecureHeaderLength);
    if (!DsMap_SecureHeaderMatches(header.c_str())) return -1;
    // The base64 text as a terminated text; decoding stops at its first
    // character outside the alphabet.
    const std::string text(reinterpret_cast<const char*>(data) + kSecureHeaderLength, length - kSecureHeaderLength);
    // Three bytes per four characters, with four spare for the zero byte written after the decoded
    // text.
    std::vector<uint8_t> decoded(text.size() / 4 * 3 + 4, 0);
    const int32_t n = Base64Decode(text.c_str(), static_cast<int32_t>(decoded.size()), decoded.data(), true);
    // Nothing decoded, or a failed decode, gives -1 just like a wrong header.
    if (n <= 0) return -1;
    decoded[static_cast<size_t>(n)] = 0;
    return Json_TextToMap(reinterpret_cast<const char*>(decoded.data()), -1);
}

void F_ds_map_secure_save(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // Answers 0 whatever happens; an empty save path writes nothing.
    result.SetReal(0);
    const std::string text = DsMap_SecureText(KLGI32(args, 0));
    const std::string path = LoadSave_SavePath(KLGS(args, 1));
    if (!path.empty()) LoadSave_WriteFile(path.c_str(), text.data(), text.size());
}

void F_ds_map_secure_save_buffer(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const std::string text = DsMap_SecureText(KLGI32(args, 0));
    result.SetReal(Buffer_WriteValue(KLGI32(args, 1), eBuffer_Text, SValue::String(text.c_str())));
}

void F_ds_map_secure_load(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(-1);
    const std::string path = LoadSave_SavePath(KLGS(args, 0));
    if (path.empty()) return;
    SFileHandle* file = LoadSave_FOpen(path.c_str(), "rb");
    if (!file) return;
    result.SetReal(DsMap_SecureRead(file->content.data(), file->content.size()));
    LoadSave_FClose(file);
}

void F_ds_map_secure_load_buffer(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(-1);
    IBuffer* buffer = Buffer_Get(KLGI32(args, 0));
    if (!buffer) return;
    std::vector<uint8_t> bytes(kSecureHeaderLength);
    // The header is read and checked before the rest, so a buffer carrying another device's header
    // is refused without reading its body.
    if (buffer->ReadRaw(bytes.data(), static_cast<int>(kSecureHeaderLength), 1) != static_cast<int>(kSecureHeaderLength))
        return;
    const std::string header(bytes.begin(), bytes.end());
    if (!DsMap_SecureHeaderMatches(header.c_str())) return;
    const int rest = buffer->Size() - static_cast<int>(kSecureHeaderLength);
    if (rest > 0) {
        bytes.resize(kSecureHeaderLength + static_cast<size_t>(rest));
        // Trims to the byte count ReadRaw reports, so a short read passes on only what was
        // actually read.
        bytes.resize(kSecureHeaderLength + static_cast<size_t>(buffer->ReadRaw(bytes.data() + kSecureHeaderLength, rest, 1)));
    }
    result.SetReal(DsMap_SecureRead(bytes.data(), bytes.size()));
}
