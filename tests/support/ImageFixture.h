// Image files for the loaders: a PNG of the given pixels, and a temporary folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::string MakeTestImage(int width, int height, const std::vector<uint32_t>& pixels);
// A fresh folder under the system's temporary folder, removed by the destructor.
struct TempFolder {
    TempFolder();
    ~TempFolder();
    std::string path;
    void Write(const std::string& name, const std::string& bytes) const;
};

// The image of a texture of the table (width x height of its entry, read from
// its pixels or source data); empty when there is none.
std::vector<uint32_t> TexturePixels(int texture);
