// The bytecode interpreter on a tight loop of real arithmetic with local and
// instance variable reads and writes, every check on. Target: 5 ns or less per
// instruction ("ns/instr").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "Code/Code_VM.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

namespace {

// The opcode takes the top byte, typeB bits 20 to 23, typeA bits 16 to 19, and low the bottom 16
// bits. The operand flag sets bit 30, which does not overlap any opcode used here, since all are
// below 64.
uint32_t Word(uint32_t opcode, uint32_t typeA = 0, uint32_t typeB = 0, uint32_t low = 0, bool operand = false) {
    return (opcode << 24) | (typeB << 20) | (typeA << 16) | (low & 0xFFFF) | (operand ? 0x40000000u : 0u);
}
// Keeps the id's low 28 bits and tags the top four bits with 0xA.
constexpr uint32_t Ref(int32_t id) { return (uint32_t(id) & 0x0FFFFFFFu) | 0xA0000000u; }

// The push word is followed by the double's eight bytes as two words, in the order they lie in
// memory.
void PushReal(std::vector<uint32_t>& w, double d) {
    w.push_back(Word(0, VM_REAL, 0, 0, true));
    uint32_t h[2];
    memcpy(h, &d, 8);
    w.push_back(h[0]);
    w.push_back(h[1]);
}

// for (i = 0; i < n; i += 1) self.x = self.x + i * 0.5;  -- 15 instructions a turn
std::vector<uint32_t> Loop(int n, int* perTurn) {
    std::vector<uint32_t> w;
    PushReal(w, 0);
    w.push_back(Word(7, VM_REAL, VM_VARIABLE));  // conv to a value
    w.push_back(Word(5, VM_VARIABLE, VM_VARIABLE, 0xFFF9, true));
    w.push_back(Ref(100000));  // i
    // Index of the loop test, the target of the backward branch at the end.
    const size_t top = w.size();
    w.push_back(Word(1, VM_VARIABLE, 0, 0xFFF9, true));
    w.push_back(Ref(100000));
    PushReal(w, n);
    w.push_back(Word(21, VM_REAL, VM_VARIABLE, 1 << 8));  // i < n
    const size_t exit = w.size();
    // The forward distance is unknown until the body is written, so the branch is rewritten once
    // the end is reached.
    w.push_back(Word(24));  // bf: patched
    w.push_back(Word(0, VM_VARIABLE, 0, 0xFFFF, true));
    w.push_back(Ref(100001));  // self.x
    w.push_back(Word(1, VM_VARIABLE, 0, 0xFFF9, true));
    w.push_back(Ref(100000));  // i
    PushReal(w, 0.5);
    w.push_back(Word(8, VM_REAL, VM_VARIABLE));      // i * 0.5
    w.push_back(Word(12, VM_VARIABLE, VM_VARIABLE)); // x + ...
    w.push_back(Word(5, VM_VARIABLE, VM_VARIABLE, 0xFFFF, true));
    w.push_back(Ref(100001));  // self.x = ...
    w.push_back(Word(1, VM_VARIABLE, 0, 0xFFF9, true));
    w.push_back(Ref(100000));
    PushReal(w, 1);
    w.push_back(Word(12, VM_REAL, VM_VARIABLE));  // i + 1
    w.push_back(Word(5, VM_VARIABLE, VM_VARIABLE, 0xFFF9, true));
    w.push_back(Ref(100000));  // i = ...
    const size_t back = w.size();
    // Offsets count words. Here top is 6 and back is 32, so -26 is masked to 23 bits as 0x7FFFE6.
    w.push_back(Word(22) | (uint32_t(int32_t(top) - int32_t(back)) & 0x7FFFFFu));
    // The exit branch jumps to one past the last word: 33 - 12 = 21 words forward.
    w[exit] = Word(24) | (uint32_t(int32_t(w.size()) - int32_t(exit)) & 0x7FFFFFu);
    *perTurn = 15;
    return w;
}

void BM_InterpreterLoop(benchmark::State& state) {
    Code_Variable_Init(16, 16);
    Variable_BuiltIn_Init();
    Variable_CreateGlobalInstance(16, 16);
    const int n = 10000;
    int perTurn = 0;
    const std::vector<uint32_t> words = Loop(n, &perTurn);
    CCode unit(-1, false);
    unit.m_pBuffer = new VMBuffer(reinterpret_cast<const uint8_t*>(words.data()), int32_t(words.size() * 4), 4, 0);
    SValue start = SValue::Real(0);
    // self.x starts at 0 and is never reset, so it keeps growing across iterations.
    Variable_SetValue(g_pGlobal, 100001, ARRAY_INDEX_NONE, &start);
    int64_t instructions = 0;
    double seconds = 0;
    // Only VM_ExecuteCode is timed by hand. Each run counts n * 15 = 150,000 instructions.
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        VM_ExecuteCode(&unit, g_pGlobal, g_pGlobal, nullptr, nullptr, 0, nullptr, 0, nullptr);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        instructions += int64_t(n) * perTurn;
    }
    // For example, 1.5 ms over 150,000 instructions gives 10 ns/instr. The guard avoids dividing
    // by zero when no iteration ran.
    state.counters["ns/instr"] = instructions ? seconds * 1e9 / double(instructions) : 0;
    Variable_FreeGlobalInstance();
    Variable_BuiltIn_Free();
    Code_Variable_Free();
}
BENCHMARK(BM_InterpreterLoop)->Unit(benchmark::kMillisecond);

}  // namespace
