/*
 * Encodes pixels as PNG bytes held in a string, makes a temporary folder that files can be written
 * into and removes it with its contents, and copies a texture's pixels into a vector.
 */
#include "ImageFixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "ArchiveWriter.h"
#include "Graphics/Graphics_Texture.h"
#include "Platform/MemoryManager.h"

std::string MakeTestImage(int width, int height, const std::vector<uint32_t>& pixels) {
    const std::vector<uint8_t> png = vntools::EncodePNG(width, height, pixels);
    return std::string(png.begin(), png.end());
}

TempFolder::TempFolder() {
    char pattern[] = "/tmp/vntestXXXXXX";
    // mkdtemp fills in the six X's of the pattern in place and creates the folder.
    path = mkdtemp(pattern);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const {
    FILE* f = fopen((path + "/" + name).c_str(), "wb");
    // A file that cannot be opened is skipped without any report.
    if (!f) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::vector<uint32_t> TexturePixels(int texture) {
    const STextureEntry* e = GR_Texture_Get(texture);
    if (!e || e->width <= 0 || e->height <= 0) return {};
    uint32_t* pixels = GR_Texture_ReadPixels(texture, 0, 0, e->width, e->height);
    if (!pixels) return {};
    // The copy holds width x height words, so a 4 x 3 texture copies 12; the buffer from
    // ReadPixels is then given back with VN_Free.
    std::vector<uint32_t> out(pixels, pixels + size_t(e->width) * size_t(e->height));
    VN_Free(pixels);
    return out;
}
