// ds_map secure save and load: device-bound map data in files and buffers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Base/Base64.h"
#include "Buffer/Buffer_Manager.h"
#include "BuiltinCall.h"
#include "Code/Code_Function.h"
#include "ErrorCapture.h"
#include "Function/Function_Data_Structures.h"
#include "IO/iPad/LoadSave.h"
#include "ImageFixture.h"
#include "Platform/Platform_IOS.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsList.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_DsMapSecure.h"
#include "Support/Support_Json.h"

namespace {

// The fixture makes temporary folders for saves, for the bundle and for the device's machine-id
// file. It points loading and saving at the first two, sets a device id, and registers the data
// structure and buffer builtins. TearDown clears the machine-id path before freeing everything.
class SecureMap : public testing::Test {
protected:
    TempFolder save, bundle, device;
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        LoadSave_SetDirectories(save.path.c_str(), bundle.path.c_str());
        SetDevice("first-device-0123456789");
        InitDSFunctions();
        InitBufferFunctions();
    }
    void TearDown() override {
        IOS_SetMachineIdPath(nullptr);
        Ds_FreeAll();
        Buffer_FreeAll();
        Function_Free();
        ResetErrorRoad();
    }
    // The header changes with the text of this file, as the tests on a second device show.
    void SetDevice(const std::string& machineId) {
        device.Write("machine-id", machineId + "\n");
        IOS_SetMachineIdPath((device.path + "/machine-id").c_str());
    }
    static double Real(const char* name, std::initializer_list<SValue> args) {
        const SValue r = CallBuiltinNamed(name, args);
        // Any builtin called through here must return a real.
        EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
        return r.real;
    }
    static SValue S(const char* text) { return SValue::String(text); }
    static SValue R(double d) { return SValue::Real(d); }
    std::string Read(const std::string& name) const {
        std::string bytes;
        // Reads the whole file as raw bytes; a file that cannot be opened gives "".
        if (FILE* f = fopen((save.path + "/" + name).c_str(), "rb")) {
            for (int c; (c = fgetc(f)) != EOF;) bytes.push_back(char(c));
            fclose(f);
        }
        return bytes;
    }
    // The map holds a real, a string, and a list holding 2. The list id goes in as a real whose
    // kind carries VALUE_MARK_NESTED_LIST.
    static int32_t Sample() {
        const int32_t map = DsMap_Create();
        DsMap_Get(map)->Add(S("a"), R(1));
        DsMap_Get(map)->Add(S("b"), S("x"));
        const int32_t list = DsList_Create();
        DsList_Find(list)->Add(R(2));
        SValue marked = R(list);
        marked.kind |= VALUE_MARK_NESTED_LIST;
        DsMap_Get(map)->Add(S("l"), marked);
        return map;
    }
    // Maps are compared by their JSON text.
    static std::string Json(int32_t map) {
        std::string text;
        Json_MapToText(map, text);
        return text;
    }
};

TEST_F(SecureMap, FilesRoundTripOnOneDevice) {
    const int32_t map = Sample();
    EXPECT_EQ(Real("ds_map_secure_save", {R(map), S("sub/secure.dat")}), 0);
    const std::string first = Read("sub/secure.dat");
    ASSERT_GT(first.size(), 80u);
    // Eighty lowercase hex digits, the same on every save on this device.
    EXPECT_EQ(first.substr(0, 80).find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(DsMap_SecureHeader(), first.substr(0, 80));
    // The rest is plain base64 of the JSON text and its zero byte.
    std::string decoded(first.size(), '\0');
    const int32_t n = Base64Decode(first.c_str() + 80, int32_t(decoded.size()), reinterpret_cast<uint8_t*>(decoded.data()), false);
    EXPECT_EQ(decoded.substr(0, size_t(n)), Json(map) + std::string(1, '\0'));

    const double loaded = Real("ds_map_secure_load", {S("sub/secure.dat")});
    ASSERT_GE(loaded, 0);
    // Loading makes a new map rather than returning the saved id.
    EXPECT_NE(loaded, map);
    EXPECT_EQ(Json(int32_t(loaded)), Json(map));
    EXPECT_EQ(DsMap_Get(map)->Size(), 3) << "the saved map is untouched";

    Real("ds_map_secure_save", {R(map), S("again.dat")});
    // On the same device, saving the same map gives the same bytes.
    EXPECT_EQ(Read("again.dat"), first);
    // A bad map id saves an empty object, which loads as an empty map.
    Real("ds_map_secure_save", {R(999), S("empty.dat")});
    const double empty = Real("ds_map_secure_load", {S("empty.dat")});
    ASSERT_GE(empty, 0);
    EXPECT_EQ(DsMap_Get(int32_t(empty))->Size(), 0);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(SecureMap, DataThatDoesNotBelongLoadsAsMinusOneQuietly) {
    Real("ds_map_secure_save", {R(Sample()), S("good.dat")});
    const std::string good = Read("good.dat");
    std::string altered = good;
    // Changing one hex digit inside the 80-digit header is enough to make the load fail.
    altered[17] = altered[17] == '0' ? '1' : '0';
    const std::string header = good.substr(0, 80);
    struct Case {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"altered header", altered},
        {"short", good.substr(0, 79)},
        {"header only", header},
        {"bad base64", header + "!!!!"},
        {"not JSON", header + "aGVsbG8A"},  // "hello" and its zero byte
        {"a JSON array", header + "WyAxIF0A"},  // "[ 1 ]"
        {"empty", ""},
    };
    // Each case overwrites bad.dat and must load as -1.
    for (const Case& c : cases) {
        save.Write("bad.dat", c.bytes);
        EXPECT_EQ(Real("ds_map_secure_load", {S("bad.dat")}), -1) << c.label;
    }
    EXPECT_EQ(Real("ds_map_secure_load", {S("missing.dat")}), -1);
    // Another device's header is refused.
    SetDevice("second-device-9876543210");
    EXPECT_NE(DsMap_SecureHeader(), header);
    EXPECT_EQ(Real("ds_map_secure_load", {S("good.dat")}), -1);
    // None of these failures sets the error text.
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(SecureMap, BuffersRoundTripAndRefuseBadIds) {
    const int32_t map = Sample();
    // A 16-byte grow buffer is created, which the save must enlarge.
    const double buffer = Real("buffer_create", {R(16), R(BUFFER_KIND_GROW), R(1)});
    EXPECT_EQ(Real("ds_map_secure_save_buffer", {R(map), R(buffer)}), 0);
    // Loading reads from the seek position, so the buffer is seeked back to its start first.
    CallBuiltinNamed("buffer_seek", {R(buffer), R(eBuffer_SeekStart), R(0)});
    // The grow buffer doubled past the data: the rest are zeros, which end the text.
    const double loaded = Real("ds_map_secure_load_buffer", {R(buffer)});
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(Json(int32_t(loaded)), Json(map));
    // A bad buffer id on load gives -1 without any error text, while the same bad id on save,
    // below, reports an error.
    EXPECT_EQ(Real("ds_map_secure_load_buffer", {R(777)}), -1);
    EXPECT_EQ(LastErrorText(), "");
    SetDevice("second-device-9876543210");
    CallBuiltinNamed("buffer_seek", {R(buffer), R(eBuffer_SeekStart), R(0)});
    EXPECT_EQ(Real("ds_map_secure_load_buffer", {R(buffer)}), -1);
    CallBuiltinNamed("ds_map_secure_save_buffer", {R(map), R(777)});
    EXPECT_NE(LastErrorText().find("Illegal Buffer Index 777"), std::string::npos);
}

TEST_F(SecureMap, HeaderWorksForAnyIdentifier) {
    // The ids tried are a single character, multibyte UTF-8, and 40 hex characters; each must give
    // 80 lowercase hex digits that match themselves.
    for (const char* id : {"x", "\xC3\xA9\xC3\xA9\xC3\xA9", "0123456789abcdef0123456789abcdef01234567"}) {
        SetDevice(id);
        const std::string header = DsMap_SecureHeader();
        EXPECT_EQ(header.size(), 80u) << id;
        EXPECT_EQ(header.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
        EXPECT_TRUE(DsMap_SecureHeaderMatches(header.c_str())) << id;
    }
}

}  // namespace
