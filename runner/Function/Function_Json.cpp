/*
 * Registers four built-ins of the file group, each of which reads its arguments and hands them to
 * a helper. json_encode writes out the text that Json_MapToText builds for an integer handle.
 * json_decode gives a string to Json_Decode, and wraps any other value's number as a single
 * "default" entry. zip_unzip resolves the archive path and the target path through LoadSave before
 * unzipping, and load_csv passes a filename to CSV_Load. Each returns its helper's result, except
 * that load_csv answers -1 for an argument that is not a string.
 */
#include "Function/Function_Json.h"

#include <cstdio>
#include <string>

#include "Base/Base_Zip.h"
#include "IO/iPad/LoadSave.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Support/Support_Csv.h"
#include "Support/Support_Json.h"

namespace {

void F_json_encode(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    std::string text;
    Json_MapToText(KLGI32(args, 0), text);
    result.SetString(text.c_str());
}

void F_json_decode(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const SValue& argument = args[0];
    if (argument.Kind() == VALUE_STRING && argument.pString && argument.pString->text) {
        result.SetReal(Json_Decode(argument.pString->text));
        return;
    }
    // Anything else decodes as its number, as text under "default".
    char text[512];
    // Formats to two decimals: 3.14159 becomes { "default" : "3.14" }, which is then decoded like
    // any other text.
    snprintf(text, sizeof text, "{ \"default\" : \"%.2f\" }", argument.ToReal());
    result.SetReal(Json_Decode(text));
}

void F_zip_unzip(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* archive = KLGS(args, 0);
    const char* target = KLGS(args, 1);
    if (!archive) archive = "";
    if (!target) target = "";
    char archivePath[4096];
    char targetPath[4096];
    // The bundle copy is used only when no save file of that name exists and the bundle holds one;
    // otherwise the save path is used, whether or not the file exists.
    if (!LoadSave_SaveFileExists(archive) && LoadSave_BundleFileExists(archive))
        LoadSave_MakeBundlePath(archivePath, sizeof archivePath, archive);
    else
        LoadSave_MakeSavePath(archivePath, sizeof archivePath, archive);
    // The target always lies under the save path.
    LoadSave_MakeSavePath(targetPath, sizeof targetPath, target);
    result.SetReal(Command_Unzip(archivePath, targetPath, 0, 0, nullptr));
}

void F_load_csv(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // A non-string argument shows an error and answers -1 without touching CSV_Load.
    if (args[0].Kind() != VALUE_STRING) {
        Code_Error_Report("load_csv - parameter should be a filename", false);
        result.SetReal(-1);
        return;
    }
    result.SetReal(CSV_Load(KLGS(args, 0)));
}

}  // namespace

void RegisterJsonFunctions() {
    Code_RegisterBuiltin("json_encode", F_json_encode, 1);
    Code_RegisterBuiltin("json_decode", F_json_decode, 1);
    Code_RegisterBuiltin("zip_unzip", F_zip_unzip, 2);
    Code_RegisterBuiltin("load_csv", F_load_csv, 1);
}
