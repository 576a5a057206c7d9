// Watch expressions and breakpoint conditions: the debugger sends them as
// compiled bytecode whose variable, function and string references name
// things by text. They are patched on a private copy of the code and run with
// errors trapped; nothing of the request is trusted, so a patch that would
// land outside the copy, a name that resolves to nothing or code that fails
// makes the watch "Unable to evaluate".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SDebugReader;
struct SValue;

// One compiled watch, read and patched.
struct SDebugWatch {
    uint32_t id = 0;                   // watches only; conditions carry none
    std::vector<uint8_t> code;         // the private copy, patched
    std::vector<std::string> strings;  // the string constants type-7 pushes read
    bool runnable = true;              // every patch landed inside the copy and every name resolved
};

// Reads one compiled watch (withId) or breakpoint condition from the request
// and patches its copy: at each variable offset the word at offset + 4 keeps
// its top 4 bits and takes the variable id, at each function offset the word
// at offset + 4 becomes the function index, at each end mark the word at
// offset - 4 becomes 0xC0070000. False when the request ends before the
// watch does (the reader is then failed).
bool Debug_ReadWatch(SDebugReader& reader, bool withId, SDebugWatch* watch);

// Runs the patched code with self, other and locals of the paused script
// (else a watch instance of its own and new locals), errors trapped, the
// debugger's console mirror off and the step set aside. False when the watch
// could not be evaluated; result then holds undefined.
bool Debug_EvaluateWatch(const SDebugWatch& watch, SValue* result);

// A breakpoint condition (the watch layout without the id) evaluated as a
// number; when it cannot be evaluated the error-raised flag is set and 0 is
// answered. The interpreter's break handler calls it.
double Debug_EvaluateCode(const uint8_t* condition, uint32_t length);

// Entry n of the string table of the watch code that is running (what a
// type-7 push reads); null outside it or when no watch code runs.
const char* Debug_StringTableEntry(uint32_t index);

// Frees the watch instance (game end).
void Debug_FreeWatchInstance();
