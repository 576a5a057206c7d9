// The bytecode interpreter: the decoded instruction buffer of a code unit, the
// interpreter frame and its chain, the handlers and the two instruction loops.
//
// Bytecode is untrusted input. Decoding checks every instruction, its operand,
// its type codes and every branch target once; running checks every pop against
// the level's floor, every push against the stack block and every table operand
// against its table. A failure is a runtime error that stops the unit, never an
// access outside the stack or the tables.
//
// The stack grows toward lower addresses; an entry's width comes from its type
// code (VMType). Every entry's first word carries a tag (its type + 1) in a
// byte array parallel to the stack, so a unit stopped half-way can release the
// strings and values it leaves behind.
#pragma once
#include <cstdint>

#include "Code/Code_Value.h"

class CCode;
class CInstance;
class CScript;
class CScriptObject;
struct SVMFrame;

// Stack type codes of the instruction word (type A bits 16-19, type B 20-23).
enum VMType : uint32_t {
    VM_REAL = 0,
    VM_FLOAT = 1,
    VM_INT32 = 2,
    VM_INT64 = 3,
    VM_BOOL = 4,
    VM_VARIABLE = 5,
    VM_STRING = 6,
    VM_UNDEFINED = 9,
    VM_IMMEDIATE = 15,
};

// Width on the stack of an entry of each type code (0 for codes that hold nothing).
extern const int32_t g_VMTypeWidth[16];

// One source-line entry: code offset and a character position in the unit's source.
struct SVMLineEntry {
    int32_t codeOffset;
    int32_t sourcePosition;
};

using VMHandler = uint8_t* (*)(uint32_t word, uint8_t* sp, const uint8_t* operand, SVMFrame* frame);

// The bytecode of one code unit, decoded once before its first run.
class VMBuffer {
public:
    // Takes a copy of the words (size bytes, a multiple of 4).
    VMBuffer(const uint8_t* code, int32_t size, int32_t localCount, int32_t argumentWord);
    ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    // Builds the handler list and the offset map; false (once reported) when the
    // code is malformed, and then the unit runs nothing.
    bool Decode();

    int32_t m_size;        // bytes
    int32_t m_localCount;
    int32_t m_argumentWord;
    uint8_t* m_code;       // owned copy of the words
    VMHandler* m_handlers; // one per instruction, then null; null until decoded
    int32_t* m_map;        // per code word: the instruction index, -1 inside an operand
    int32_t m_count;       // instructions
    bool m_decodeFailed;
    bool m_reported;
};

// Operand bytes after an instruction word with bit 30 set, by type code (low 4 bits).
int VM_OperandSize(int type);
// The decoder's operand size (also 4 for type 7).
inline int VM_DecodeOperandSize(uint32_t word) {
    // 8, 4, 4, 8, 4, 4, 4, 4 for types 0 to 7, 0 above, two bits per type.
    return int((0x5596u >> (((word >> 16) & 0xF) * 2)) & 3u) * 4 * (((word >> 16) & 0xF) < 8);
}

// ---- source lines ---------------------------------------------------------------------
const SVMLineEntry* VMLineTable_Find(const SVMLineEntry* table, int32_t sizeBytes, int32_t codeOffset);
// Line of the entry's position (honouring "#line " markers); -1 without an entry.
// fileName, when given, receives a malloc'd copy of a marker's file name (or null).
int32_t VMLineTable_LineNumber(const SVMLineEntry* entry, const char* text, char** fileName);
// The text of the entry's line in a shared buffer; "<unknown source line>" without one.
const char* VMLineTable_LineText(const SVMLineEntry* entry, const char* text);

// ---- frame ------------------------------------------------------------------------------
struct SVMFrame {
    SVMFrame* inner;
    SVMFrame* outer;
    uint8_t* stack;          // the block: [stack, stack + stackSize)
    int32_t localsShared;
    CScriptObject* locals;
    CInstance* self;
    CInstance* other;
    SValue* arguments;
    int32_t argumentCount;
    const uint8_t* code;
    uint8_t* callRecord;     // the innermost script call's record, the root record when none
    VMBuffer* buffer;
    int32_t levelCounter;
    const char* codeName;
    const SVMLineEntry* lines;
    int32_t lineBytes;
    const char* source;
    int32_t stackSize;
    int32_t pc;
    int32_t index;
    int32_t callDepth;
    int32_t codeSize;
    int32_t instructionOffset;
    VMHandler* handlers;
    int32_t* map;
    // Our own: the tag bytes of the stack, the unit running at this level, and
    // the stop request of an error.
    uint8_t* tags;
    CCode* unit;
    bool stopped;
    bool pooled;             // the block came from the stack pool
    // Script exceptions: the level's code context (its try records are kept
    // under it), the stack top of the running built-in call (distance from the
    // block's end) and, while a handler is being resumed at, the stack top it
    // resumes with (-1 when none).
    void* context;
    int32_t callTopPos;
    int32_t resumePos;
};

// The innermost running frame, null when no bytecode runs.
extern SVMFrame* g_pCurrentVMFrame;

// What a script call saved of its caller, as the debugger shows it.
struct SVMCallView {
    const uint8_t* code;     // the caller's bytecode
    int32_t pc;
    CInstance* self;
    CInstance* other;
    int32_t argumentCount;
    const SValue* arguments; // null when the caller had none
    CScriptObject* locals;
};
// The frame's script-call records, innermost first, at most max of them; the
// root record ends the walk. Answers how many were written.
int32_t VM_CallRecords(const SVMFrame* frame, SVMCallView* out, int32_t max);

// ---- entries ----------------------------------------------------------------------------
void VM_Init();
void VM_Shutdown();
// Runs the unit's bytecode to its end and writes the value left on the stack
// into result. The arguments are read bitwise and stay the caller's.
void VM_ExecuteCode(CCode* code, CInstance* self, CInstance* other, SValue* result, CScriptObject* locals, int argc,
                    SValue* args, int unused, CScriptObject* argumentsObject);
void VM_Run(SVMFrame* frame, SValue* result);
void VM_RunDebug(SVMFrame* frame, SValue* result);
// Stops the running unit with an error (see Code_VM_Exec.cpp).
void VM_ErrorAt(SVMFrame* frame, const char* format, ...) __attribute__((format(printf, 2, 3)));
uint8_t* VM_EnterScript(CScript* script, int argc, uint8_t* sp, SVMFrame* frame, CScriptObject* locals,
                        CScriptObject* argumentsObject);
uint8_t* VM_ReturnFromScript(SVMFrame* frame, uint8_t* sp);

// Limits that bound untrusted code: the bytes one frame's stack may grow to and
// the depth of nested VM_ExecuteCode runs and of script calls.
constexpr int32_t VM_STACK_LIMIT = 1 << 20;
constexpr int32_t VM_NESTED_RUN_LIMIT = 64;

// Debugger state the loops read: a pause request and the step being run.
extern bool g_VMPauseRequested;
struct SVMStep {
    int32_t mode = -1;  // -1 none, 0 into, 1 over, 2 out
    const char* source = nullptr;
    int32_t line = -1;
    int32_t depth = 0;
};
extern SVMStep g_VMStep;
// Branches the interpreter may still take; a branch that finds none left stops
// the unit with an error. Unlimited unless a harness lowers it.
extern int64_t g_VMBranchBudget;
// Runs statistics (the fast loop counts its runs).
extern int64_t g_VMRunCount;

// ---- handlers ---------------------------------------------------------------------------
#define VM_HANDLER(name) uint8_t* name(uint32_t word, uint8_t* sp, const uint8_t* operand, SVMFrame* frame)
VM_HANDLER(DoPush);
VM_HANDLER(DoPushLocal);
VM_HANDLER(DoPushGlobal);
VM_HANDLER(DoPushBuiltin);
VM_HANDLER(DoPushI);
VM_HANDLER(DoPop);
VM_HANDLER(DoPopLocal);
VM_HANDLER(DoDup);
VM_HANDLER(DoConv);
VM_HANDLER(VM_ConvIntToVariable);
VM_HANDLER(DoMul);
VM_HANDLER(DoDiv);
VM_HANDLER(DoRem);
VM_HANDLER(DoMod);
VM_HANDLER(DoAdd);
VM_HANDLER(DoSub);
VM_HANDLER(DoAnd);
VM_HANDLER(DoOr);
VM_HANDLER(DoXor);
VM_HANDLER(DoNeg);
VM_HANDLER(DoNot);
VM_HANDLER(DoShl);
VM_HANDLER(DoShr);
VM_HANDLER(DoCmp);
VM_HANDLER(DoB);
VM_HANDLER(DoBT);
VM_HANDLER(DoBF);
VM_HANDLER(DoCall);
VM_HANDLER(DoCallBuiltin);
VM_HANDLER(DoCallScript);
VM_HANDLER(PushEnv);
VM_HANDLER(PopEnv);
VM_HANDLER(DoRet);
VM_HANDLER(DoExit);
VM_HANDLER(DoPopNull);
VM_HANDLER(DoBreak);

// The handler table by opcode (bits 24-28).
extern const VMHandler g_VMHandlers[32];

// Errors the object model throws as script exceptions (a ReferenceError or a
// TypeError); with the object model off they are runtime errors of the frame.
void VM_ThrowReference(SVMFrame* frame, const char* text);
void VM_ThrowType(SVMFrame* frame, const char* text);
// True while a script exception travels outward (handlers stop their work).
bool VM_Unwinding();
