// The byte layer of the debugger link: replies are appended little-endian to
// a growable byte array, and requests are read through a cursor that never
// reads past the received length (a short read fails and stays failed).
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

struct SDebugWriter {
    std::vector<uint8_t>& out;

    void Raw(const void* bytes, size_t n) {
        const auto* p = static_cast<const uint8_t*>(bytes);
        out.insert(out.end(), p, p + n);
    }
    void U8(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void I32(int32_t v) { Raw(&v, 4); }
    void U64(uint64_t v) { Raw(&v, 8); }
    void F32(float v) { Raw(&v, 4); }
    void F64(double v) { Raw(&v, 8); }
    // u32 length + 1, the characters, a NUL; a missing text is "<null>".
    void Text(const char* text) {
        if (!text) text = "<null>";
        const size_t n = strlen(text);
        U32(uint32_t(n + 1));
        Raw(text, n + 1);
    }
    // A u32 written as 0 now and patched with Patch when the count is known.
    size_t Placeholder() {
        U32(0);
        return out.size() - 4;
    }
    void Patch(size_t at, uint32_t v) { memcpy(out.data() + at, &v, 4); }
    size_t Size() const { return out.size(); }
};

struct SDebugReader {
    const uint8_t* data;
    size_t length;
    size_t at = 0;
    bool ok = true;

    bool Need(size_t n) {
        if (!ok || length - at < n) ok = false;
        return ok;
    }
    uint32_t U32() {
        uint32_t v = 0;
        if (Need(4)) memcpy(&v, data + at, 4), at += 4;
        return v;
    }
    int32_t I32() { return int32_t(U32()); }
    uint64_t U64() {
        uint64_t v = 0;
        if (Need(8)) memcpy(&v, data + at, 8), at += 8;
        return v;
    }
    double F64() {
        double v = 0;
        if (Need(8)) memcpy(&v, data + at, 8), at += 8;
        return v;
    }
    // A text as the debugger sends it (u32 length + 1, the characters, NUL);
    // false when it does not fit the request.
    bool Text(std::vector<char>& text) {
        const uint32_t n = U32();
        if (!ok || n == 0 || !Need(n)) return ok = false;
        text.assign(data + at, data + at + n);
        text.back() = 0;
        at += n;
        return true;
    }
    bool Skip(size_t n) {
        if (Need(n)) at += n;
        return ok;
    }
    // How many more items of a size the request can still hold: bounds a count.
    size_t Room(size_t itemSize) const { return ok ? (length - at) / itemSize : 0; }
};
