// The remote debugger link: one TCP debugger connection through a server
// opened with the debugger flag, the UDP announcement until a debugger logs
// in, the commands it sends (pause, resume, step, restart, breakpoints, reads
// and edits of the game's data), the message queue and the frame times it
// collects. Main thread only: commands run inside the server's poll, in the
// frame and in the waits of a paused game.
#pragma once
#include <cstdint>
#include <vector>

class klSocket;
struct SDebugWriter;

constexpr uint32_t DEBUG_MAGIC = 0xBE11C0DE;
constexpr uint32_t DEBUG_BREAK_WORD = 0xFFFF0000u;
constexpr int32_t DEBUG_BREAKPOINT_SLOTS = 256;  // the first 255 take breakpoints
constexpr int32_t DEBUG_MESSAGE_MAX = 4096;
constexpr int32_t DEBUG_MESSAGE_TEXT = 512;      // texts of at most 511 characters
constexpr int32_t DEBUG_FRAME_TIMES = 128;
constexpr int64_t DEBUG_ANNOUNCE_INTERVAL = 500000;  // µs
constexpr int32_t DEBUG_REPLY_BUFFER = 131072;

// Opens the debug server on the port (0 on success) and, when an address is
// given, starts announcing the runner there by UDP on announcePort.
int Debug_StartServer(int32_t port, const char* announceAddress, int32_t announcePort);
// Closes the server and ends the announcement (game end).
void Debug_StopServer();
bool Debug_ServerRunning();

// Runs one request: the whole received packet, header included.
void ProcessDebugPacket(klSocket* socket, std::vector<uint8_t>& reply, const uint8_t* request, int length);

// The game-structure packet (the reply to command 2), its length patched:
// code units, objects and their events, scripts, names, room creation code
// and timelines. Resets the marks of Debug_IsFirstSend.
void Debug_WriteGameStructure(std::vector<uint8_t>& reply);

// The texture part of the paused state: u32 0 when not wanted; else i32 the
// number of textures and, when above 0, i32 the application surface's id, a
// u32 count and the ids of all surfaces in table order.
void Debug_WriteTextureInfo(SDebugWriter& packet, bool wanted);

// Once per frame (frame loop): answers requests, announces, records frame times.
void Debug_NetworkTick();
// Writes breakpoints back into code when a restart asked for it.
void Debug_ReinsertBreakpoints();
// True from the debugger's restart request until its breakpoints are back.
bool Debug_RestartUnderWay();
// Keeps the game paused, answering the debugger, until it resumes or steps;
// 1 when a step was asked for.
int32_t Debug_WaitWhilePaused();

// printf-style text for the debugger (at most 511 characters); queued whether
// or not one is connected, emptied by its frame updates. Past 4096 texts the
// message is dropped and the overflow flag set.
void Debug_QueueMessage(int32_t kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
int32_t Debug_QueuedCount();
// The queued text back places from the newest (0), null past the queue.
const char* Debug_QueuedMessage(int32_t back, int32_t* kind);
void Debug_ClearQueued();
bool Debug_QueueOverflowed();
// Texts go to the debugger only from a second-generation archive whose debug byte is 0.
bool Debug_MessagesOn();

void Debug_SetPaused(bool paused);
void Debug_SetConnected(bool connected);
bool Debug_IsConnected();
bool Debug_IsPaused();
bool Debug_QuitRequested();
// What a step command asked for; kind -1 when none.
int32_t Debug_StepKind();
void DebuggerDestroyIPSocket();
// Start-up hook; nothing to prepare on this platform.
void Debug_InitRemoteInterface();

// The code words breakpoints may be written into: a loader that keeps byte
// code registers each unit's bytecode here (and forgets it before freeing it).
void Debug_AddCodeRange(uint8_t* bytecode, uint32_t size);
void Debug_ClearCodeRanges();
// Breakpoint words in and out of the registered code.
void VM_InsertBreakpoints();
void VM_RemoveBreakpoints();
// Sets a breakpoint on a code word of registered code (its word now is the
// one saved), with an optional condition; nothing when the word already has
// one, lies outside the registered code or all 255 slots are taken.
void VM_AddBreakpoint(uint8_t* codeWord, uint32_t conditionLength, const uint8_t* condition);
// Frees the slot of the word's breakpoint, putting its saved word back if the
// markers are in.
void VM_RemoveBreakpoint(uint8_t* codeWord);
// The condition code of the breakpoint on the code word (the layout of a
// compiled watch without its id); null with length 0 when the word has no
// breakpoint or its breakpoint no condition. The bytes stay valid until the
// breakpoints change.
const uint8_t* Debug_BreakpointCondition(const uint8_t* codeWord, uint32_t* length);
// The address of every breakpoint set (tests, diagnostics).
std::vector<uint64_t> Debug_BreakpointAddresses();
