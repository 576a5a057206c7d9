// A tiny image format that the test decoder understands, standing in for PNG
// files: the PNG signature's first four bytes, u32 width, u32 height, then the
// 32-bit pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::string MakeTestImage(int width, int height, const std::vector<uint32_t>& pixels);
// Installs the decoder into the graphics stand-in.
void InstallTestImageDecoder();
// A fresh folder under the system's temporary folder, removed by the destructor.
struct TempFolder {
    TempFolder();
    ~TempFolder();
    std::string path;
    void Write(const std::string& name, const std::string& bytes) const;
};
