#include "ImageFixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Graphics/Graphics_Stub.h"
#include "Platform/MemoryManager.h"

std::string MakeTestImage(int width, int height, const std::vector<uint32_t>& pixels) {
    std::string s("\x89PNG", 4);
    s.append(reinterpret_cast<const char*>(&width), 4);
    s.append(reinterpret_cast<const char*>(&height), 4);
    s.append(reinterpret_cast<const char*>(pixels.data()), pixels.size() * 4);
    return s;
}

static uint32_t* Decode(const uint8_t* data, size_t length, int* width, int* height) {
    if (length < 12 || memcmp(data, "\x89PNG", 4) != 0) return nullptr;
    int w, h;
    memcpy(&w, data + 4, 4);
    memcpy(&h, data + 8, 4);
    if (w <= 0 || h <= 0 || length - 12 < size_t(w) * size_t(h) * 4) return nullptr;
    auto* pixels = static_cast<uint32_t*>(VN_Alloc(size_t(w) * size_t(h) * 4));
    memcpy(pixels, data + 12, size_t(w) * size_t(h) * 4);
    *width = w;
    *height = h;
    return pixels;
}

void InstallTestImageDecoder() { GR_Stub_SetDecoder(Decode); }

TempFolder::TempFolder() {
    char pattern[] = "/tmp/vntestXXXXXX";
    path = mkdtemp(pattern);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const {
    FILE* f = fopen((path + "/" + name).c_str(), "wb");
    if (!f) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}
