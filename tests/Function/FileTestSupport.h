// A save area and a bundle in temporary folders for the file built-ins, with
// the whole file group registered, TZ=UTC and the C.UTF-8 locale.
#pragma once
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Function/Function_File.h"
#include "IO/iPad/LoadSave.h"
#include "ImageFixture.h"
#include "StringCall.h"

class FileBuiltins : public BuiltinCalls {
protected:
    TempFolder save, bundle;

    void SetUp() override {
        BuiltinCalls::SetUp();
        setenv("TZ", "UTC", 1);
        setlocale(LC_ALL, "C.UTF-8");
        LoadSave_SetDirectories(save.path.c_str(), bundle.path.c_str());
        // The bundle is the game's working folder: bundle names are found there.
        LoadSave_SetWorkingDirectory((bundle.path + "/").c_str());
        InitFileFunctions();
    }
    void TearDown() override {
        File_ResetHandles();
        LoadSave_SetWorkingDirectory(nullptr);
        setlocale(LC_ALL, "C");
        BuiltinCalls::TearDown();
    }

    static void Put(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    static std::string Get(const std::string& path) {
        std::string bytes;
        if (FILE* f = fopen(path.c_str(), "rb")) {
            for (int c; (c = fgetc(f)) != EOF;) bytes.push_back(char(c));
            fclose(f);
        }
        return bytes;
    }
    std::string SaveFile(const std::string& name) const { return save.path + "/" + name; }
    std::string BundleFile(const std::string& name) const { return bundle.path + "/" + name; }
    // True when the last runtime error's text holds the message.
    static bool Reported(const std::string& message) { return LastErrorText().find(message) != std::string::npos; }
};
