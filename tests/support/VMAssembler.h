// Turns instruction lists into bytecode words, so interpreter tests read as
// programs:
//
//     VMProgram p;
//     p.PushReal(7).PushInt(2).Op(VM_OP_ADD, VM_INT32, VM_REAL).Ret();
//
// Forward branches take a placeholder and are patched to the current position.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "Code/Code_VM.h"

enum VMOpcode : uint32_t {
    VM_OP_PUSH = 0, VM_OP_PUSHLOC, VM_OP_PUSHGLB, VM_OP_PUSHBLTN, VM_OP_PUSHI, VM_OP_POP, VM_OP_DUP, VM_OP_CONV,
    VM_OP_MUL, VM_OP_DIV, VM_OP_REM, VM_OP_MOD, VM_OP_ADD, VM_OP_SUB, VM_OP_AND, VM_OP_OR, VM_OP_XOR, VM_OP_NEG,
    VM_OP_NOT, VM_OP_SHL, VM_OP_SHR, VM_OP_CMP, VM_OP_B, VM_OP_BT, VM_OP_BF, VM_OP_CALL, VM_OP_PUSHENV, VM_OP_POPENV,
    VM_OP_RET, VM_OP_EXIT, VM_OP_POPZ,
};

constexpr uint32_t VMWord(uint32_t opcode, uint32_t typeA = 0, uint32_t typeB = 0, uint32_t low = 0, bool operand = false) {
    return (opcode << 24) | (typeB << 20) | (typeA << 16) | (low & 0xFFFF) | (operand ? 0x40000000u : 0u);
}

// A variable reference operand: id, instance in the instruction, no array index.
constexpr uint32_t VMRef(int32_t id) { return (uint32_t(id) & 0x0FFFFFFFu) | 0xA0000000u; }

class VMProgram {
public:
    std::vector<uint32_t> words;

    int32_t Here() const { return int32_t(words.size()); }
    VMProgram& Word(uint32_t w) { words.push_back(w); return *this; }

    VMProgram& PushReal(double d) {
        Word(VMWord(VM_OP_PUSH, VM_REAL, 0, 0, true));
        uint32_t w[2];
        memcpy(w, &d, 8);
        return Word(w[0]).Word(w[1]);
    }
    VMProgram& PushLong(int64_t v) {
        Word(VMWord(VM_OP_PUSH, VM_INT64, 0, 0, true));
        uint32_t w[2];
        memcpy(w, &v, 8);
        return Word(w[0]).Word(w[1]);
    }
    VMProgram& PushInt(int32_t v) { return Word(VMWord(VM_OP_PUSH, VM_INT32, 0, 0, true)).Word(uint32_t(v)); }
    VMProgram& PushBool(int32_t v) { return Word(VMWord(VM_OP_PUSH, VM_BOOL, 0, 0, true)).Word(uint32_t(v)); }
    VMProgram& PushI(int16_t v) { return Word(VMWord(VM_OP_PUSHI, VM_INT32, 0, uint16_t(v))); }
    // Variable id of instance code (self -1, other -2, global -5, local -7, argument -13 ...).
    VMProgram& PushVar(int16_t instance, int32_t id) {
        return Word(VMWord(VM_OP_PUSH, VM_VARIABLE, 0, uint16_t(instance), true)).Word(VMRef(id));
    }
    VMProgram& PushLocal(int32_t id) { return Word(VMWord(VM_OP_PUSHLOC, VM_VARIABLE, 0, 0xFFF9, true)).Word(VMRef(id)); }
    VMProgram& PushGlobal(int32_t id) { return Word(VMWord(VM_OP_PUSHGLB, VM_VARIABLE, 0, 0xFFFB, true)).Word(VMRef(id)); }
    VMProgram& PushBuiltin(int32_t id) { return Word(VMWord(VM_OP_PUSHBLTN, VM_VARIABLE, 0, 0xFFFF, true)).Word(VMRef(id)); }
    // Stores the top entry (of type `type`) into a variable.
    VMProgram& Pop(int16_t instance, int32_t id, uint32_t type = VM_VARIABLE) {
        return Word(VMWord(VM_OP_POP, VM_VARIABLE, type, uint16_t(instance), true)).Word(VMRef(id));
    }
    VMProgram& Conv(uint32_t from, uint32_t to) { return Word(VMWord(VM_OP_CONV, from, to)); }
    // A two-operand operator: typeA the right (top) operand, typeB the left.
    VMProgram& Op(uint32_t opcode, uint32_t typeA, uint32_t typeB, uint32_t low = 0) {
        return Word(VMWord(opcode, typeA, typeB, low));
    }
    VMProgram& Unary(uint32_t opcode, uint32_t type) { return Word(VMWord(opcode, type)); }
    VMProgram& Cmp(uint32_t mode, uint32_t typeA, uint32_t typeB) { return Word(VMWord(VM_OP_CMP, typeA, typeB, mode << 8)); }
    VMProgram& Dup(uint32_t type, uint32_t low) { return Word(VMWord(VM_OP_DUP, type, 0, low)); }
    VMProgram& PopNull(uint32_t type) { return Word(VMWord(VM_OP_POPZ, type)); }
    // A call of function index (built-in < 100000, script 100000 + n) with argc values.
    VMProgram& Call(int32_t function, uint32_t argc) {
        return Word(VMWord(VM_OP_CALL, VM_INT32, 0, argc, true)).Word(uint32_t(function));
    }
    VMProgram& Ret(uint32_t type = VM_VARIABLE) { return Word(VMWord(VM_OP_RET, type)); }
    VMProgram& Exit() { return Word(VMWord(VM_OP_EXIT)); }

    // Branches: to a known word index, or (Jump* with -1) patched later by Land.
    int32_t Branch(uint32_t opcode, int32_t target = -1) {
        const int32_t at = Here();
        Word((opcode << 24) | (target < 0 ? 0u : (uint32_t(target - at) & 0x7FFFFFu)));
        return at;
    }
    VMProgram& Land(int32_t branch) { return LandAt(branch, Here()); }
    VMProgram& LandAt(int32_t branch, int32_t target) {
        words[size_t(branch)] = (words[size_t(branch)] & 0xFF800000u) | (uint32_t(target - branch) & 0x7FFFFFu);
        return *this;
    }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out(words.size() * 4);
        if (!words.empty()) memcpy(out.data(), words.data(), out.size());
        return out;
    }
};
