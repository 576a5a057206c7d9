// The debugger link as a debugger sees it: a client of the test's own logs in
// over 127.0.0.1 and checks replies byte by byte; the link's data views,
// breakpoints, message queue and announcement.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Buffer/Buffer_Manager.h"
#include "Code/Code_Array.h"
#include "Code/Code_Main.h"
#include "Code/Code_VM.h"
#include "Code/Code_Value.h"
#include "Debug/Debug_Data.h"
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Output.h"
#include "Debug/Debug_Packet.h"
#include "Debug/Debug_Watch.h"
#include "Devize/Devize_Header.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Networking/klServer.h"
#include "Networking/klSocket.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Frame.h"
#include "Run/Run_State.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsGrid.h"
#include "Support/Support_DsList.h"
#include "Support/Support_DsQueue.h"
#include "Variable/Variable_Names.h"
#include "VMAssembler.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Packs each word with the link's own writer, so expected replies are built in exactly the
// encoding the link uses rather than in one assumed here.
Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes b;
    SDebugWriter w{b};
    for (uint32_t v : words) w.U32(v);
    return b;
}

// Reads four bytes at the offset in host order. When fewer than four remain it returns 0, so a
// short reply fails the comparison instead of reading past the vector.
uint32_t U32(const Bytes& b, size_t at) {
    uint32_t v = 0;
    if (at + 4 <= b.size()) memcpy(&v, b.data() + at, 4);
    return v;
}

// A request: magic, 44, whole length, command, data.
Bytes Request(uint32_t command, const Bytes& data = {}) {
    // The header is four words, so the whole length is 16 plus the data; a bare ping is 16 bytes.
    // The length sits at byte offset 8, which the truncation test overwrites.
    Bytes r = Words({DEBUG_MAGIC, 44, uint32_t(16 + data.size()), command});
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

// A test's end of a connection: blocking reads bounded by polls that keep the
// link's side turning (the runner answers inside its own poll).
struct Peer {
    // -1 means no socket. Tests that close the descriptor themselves reset it to -1 so the
    // destructor does not close it again.
    int fd = -1;
    ~Peer() {
        if (fd >= 0) close(fd);
    }
    // A short write fails the test; the ASSERT returns only from this helper.
    void Send(const Bytes& b) const { ASSERT_EQ(write(fd, b.data(), b.size()), ssize_t(b.size())); }
    // Reads exactly n bytes, running the tick between waits; short when the
    // time runs out.
    template <class Tick>
    Bytes Read(size_t n, Tick tick, int rounds = 400) const {
        // Each round runs the tick and then waits at most 5 ms, so 400 rounds bound a read to
        // about 2 s. The recv is capped at the bytes still wanted, so it never takes bytes that
        // belong to the next reply. A closed or failed socket ends the loop early.
        Bytes out;
        for (int i = 0; i < rounds && out.size() < n; ++i) {
            tick();
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 5) <= 0) continue;
            uint8_t chunk[65536];
            const ssize_t got = recv(fd, chunk, std::min(sizeof chunk, n - out.size()), 0);
            if (got <= 0) break;
            out.insert(out.end(), chunk, chunk + got);
        }
        return out;
    }
};

// A debugger reply: its header (length at offset 4) first, then the rest.
template <class Tick>
Bytes ReadReply(const Peer& peer, Tick tick) {
    // The length at offset 4 counts the whole reply, header included. A ping reply says 16, so 8
    // more bytes are read after the header. A header cut short is returned as is, and the caller's
    // comparison then fails.
    Bytes head = peer.Read(8, tick);
    if (head.size() < 8) return head;
    const uint32_t length = U32(head, 4);
    if (length > 8) {
        Bytes rest = peer.Read(length - 8, tick);
        head.insert(head.end(), rest.begin(), rest.end());
    }
    return head;
}

// Runs frames of the link until the condition holds, at most about 2 s.
template <class Condition>
bool TickUntil(Condition condition) {
    // 2000 rounds with a 1 ms sleep come to about 2 s plus tick time. The condition is tested once
    // more after the last tick.
    for (int i = 0; i < 2000; ++i) {
        if (condition()) return true;
        Debug_NetworkTick();
        usleep(1000);
    }
    return condition();
}

class DebugLink : public ::testing::Test {
protected:
    void SetUp() override {
        // Resets the state each test shares, the pause and pacing flags, the message queue and
        // console output, so no result depends on the tests before it.
        MemoryManager::Init();
        g_GameHeader.majorVersion = 2;
        Run_DebugPaused = false;
        Run_FrameWaiting = true;
        Debug_ClearQueued();
        Debug_ClearOutput();
    }
    void TearDown() override {
        // Stops any server and drops the code ranges, which also empties the breakpoint table. It
        // then frees the containers and buffers the tests created.
        Debug_StopServer();
        Debug_ClearCodeRanges();
        Ds_FreeAll();
        Buffer_FreeAll();
    }
    // The debugger on a socket pair: the link writes replies on one end.
    void Pair() {
        // Both ends are in this process. The link writes into fds[0] and the test reads from
        // fds[1], which the Peer owns.
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        link = std::make_unique<klSocket>(fds[0], SOCKET_TCP, true);
        peer.fd = fds[1];
    }
    Bytes Ask(const Bytes& request) {
        // The packet is handled synchronously and the reply is read with a no-op tick. This relies
        // on the reply having been written during the call.
        ProcessDebugPacket(link.get(), reply, request.data(), int(request.size()));
        return ReadReply(peer, [] {});
    }
    // Opens the server on a free loopback port.
    int32_t StartServer(const char* announce = nullptr, int32_t announcePort = 0) {
        for (int32_t attempt = 0; attempt < 50; ++attempt) {
            // Spreads ports over 20000–59999 by process id, so test processes running side by side
            // try different ports. For example, pid 1000 gives 27000 first and 27131 on the second
            // attempt. After 50 failures it returns -1, which the tests reject.
            const int32_t port = 20000 + int32_t((getpid() * 7 + attempt * 131) % 40000);
            if (Debug_StartServer(port, announce, announcePort) == 0) return port;
        }
        return -1;
    }
    // Connects and passes the login: connect text, answer, reply.
    void Login(int32_t port) {
        // Speaks plain TCP to loopback so the server's listening and accepting path is exercised,
        // unlike Pair.
        peer.fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(peer.fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        // The server speaks first. The whole NET_CONNECT_TEXT array, sizeof bytes, must arrive
        // before the login is sent.
        const Bytes connectText = peer.Read(sizeof NET_CONNECT_TEXT, Debug_NetworkTick);
        ASSERT_EQ(std::string(connectText.begin(), connectText.end()),
                  std::string(NET_CONNECT_TEXT, sizeof NET_CONNECT_TEXT));
        // Two login words, then the length 16 of these four words, then 0. The server answers with
        // three words whose own length is 12.
        peer.Send(Words({NET_LOGIN_WORD_A, NET_LOGIN_WORD_B, 16, 0}));
        EXPECT_EQ(peer.Read(12, Debug_NetworkTick), Words({NET_LOGIN_WORD_C, NET_LOGIN_WORD_D, 12}));
        // The login reply can arrive before the link records the connection, so the test waits for
        // that state as well.
        ASSERT_TRUE(TickUntil(Debug_IsConnected));
    }
    // Reads and drops whatever the link has written.
    void Drain() const {
        // Polls with a zero timeout, so it takes only bytes already written and never blocks when
        // a request got no reply.
        for (;;) {
            pollfd p{peer.fd, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) break;
            uint8_t chunk[65536];
            if (recv(peer.fd, chunk, sizeof chunk, 0) <= 0) break;
        }
    }
    std::unique_ptr<klSocket> link;
    Peer peer;
    Bytes reply;
};

}  // namespace

TEST_F(DebugLink, LoopbackDebuggerLogsInPingsBatchesAndQuits) {
    const int32_t port = StartServer();
    ASSERT_GT(port, 0);
    Login(port);

    // Command 15 is answered with magic, length 16, the command and 0xFFFFFFFF.
    peer.Send(Request(15));
    EXPECT_EQ(ReadReply(peer, Debug_NetworkTick), Words({DEBUG_MAGIC, 16, 15, 0xFFFFFFFF}));

    // Two requests in one write are answered in order.
    Bytes both = Request(19, Words({2, 15, 15}));
    const Bytes ping = Request(15);
    both.insert(both.end(), ping.begin(), ping.end());
    peer.Send(both);
    // Command 19 carries a count (2) and then commands. The reply is 32 bytes: the count, then
    // each command followed by its 0xFFFFFFFF answer word. The separate ping that came in the same
    // write is answered after it.
    EXPECT_EQ(ReadReply(peer, Debug_NetworkTick), Words({DEBUG_MAGIC, 32, 19, 2, 15, 0xFFFFFFFF, 15, 0xFFFFFFFF}));
    EXPECT_EQ(ReadReply(peer, Debug_NetworkTick), Words({DEBUG_MAGIC, 16, 15, 0xFFFFFFFF}));

    // Unknown commands get no reply: the next reply is the ping's.
    for (uint32_t command : {0u, 5u, 22u, 0xFFFFFFFFu}) peer.Send(Request(command));
    peer.Send(Request(15));
    EXPECT_EQ(ReadReply(peer, Debug_NetworkTick), Words({DEBUG_MAGIC, 16, 15, 0xFFFFFFFF}));

    // Pause by command, then the disconnection resumes the game.
    peer.Send(Request(3));
    EXPECT_TRUE(TickUntil([] { return Run_DebugPaused; }));
    peer.Send(Request(20));
    EXPECT_TRUE(TickUntil(Debug_QuitRequested));
    EXPECT_TRUE(Debug_ServerRunning()) << "the server stays until the debugger has gone";
    close(peer.fd);
    peer.fd = -1;
    // The outcome is checked below, so a timeout here shows up as the failing expectation.
    TickUntil([] { return !Debug_ServerRunning(); });
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_FALSE(Run_DebugPaused);
    EXPECT_TRUE(Run_FrameWaiting);
    EXPECT_FALSE(Debug_ServerRunning());
}

TEST_F(DebugLink, AnnouncesOnLoopbackUntilADebuggerLogsIn) {
    // Binding to port 0 lets the kernel choose the port, and getsockname reads the choice back.
    // The server then announces to exactly this socket.
    const int udp = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(udp, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    socklen_t len = sizeof at;
    getsockname(udp, reinterpret_cast<sockaddr*>(&at), &len);
    const int32_t port = StartServer("127.0.0.1", ntohs(at.sin_port));
    ASSERT_GT(port, 0);

    // A single tick is enough to send the first announcement.
    Debug_NetworkTick();
    pollfd p{udp, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    uint8_t datagram[64];
    const ssize_t got = recv(udp, datagram, sizeof datagram, 0);
    // Three words, then the eight characters of the text with no terminator; the third word, 8,
    // equals that text length.
    Bytes expected = Words({0xDEADC0DE, 12, 8});
    for (char c : std::string("VRS:Ping")) expected.push_back(uint8_t(c));
    EXPECT_EQ(Bytes(datagram, datagram + std::max<ssize_t>(got, 0)), expected);

    // Not again before half a second has passed.
    Debug_NetworkTick();
    EXPECT_EQ(poll(&p, 1, 50), 0);

    Login(port);
    // Sleeps past the half-second interval, so an announcement would be due by time alone. Silence
    // then can only come from the login.
    usleep(600000);
    Debug_NetworkTick();
    EXPECT_EQ(poll(&p, 1, 100), 0) << "the announcement ends with the login";
    close(udp);
}

TEST_F(DebugLink, BufferPagesAreBoundedByTheBuffer) {
    Pair();
    // Each byte holds its index mod 256, so the first byte of a page shows the offset the page
    // starts at.
    const int id = Buffer_Create(3000, 0, 1);
    for (int i = 0; i < 3000; ++i) Buffer_Get(id)->Data()[i] = uint8_t(i);
    struct Case {
        uint32_t page, offset, count;
    };
    // Pages are 1024 bytes. Page 0 gives offset 0 and count 1024, and page 2 gives 2048 and
    // 3000−2048 = 952. Page 5 and 0xFFFFFFFF lie past the end and are clamped to that last page.
    for (const Case& c : {Case{0, 0, 1024}, Case{2, 2048, 952}, Case{5, 2048, 952}, Case{0xFFFFFFFF, 2048, 952}}) {
        // The data is an entry count of 1, then one pair of buffer id and page.
        const Bytes r = Ask(Request(16, Words({1, uint32_t(id), c.page})));
        // Layout checked: count word at 12, id at 16, size at 20, offset at 36, byte count at 40,
        // bytes from 44. The words between 24 and 36 are not checked.
        ASSERT_EQ(r.size(), 12u + 4 + 4 + 20 + 4 + c.count) << c.page;
        EXPECT_EQ(U32(r, 12), 1u);
        EXPECT_EQ(U32(r, 16), uint32_t(id));
        EXPECT_EQ(U32(r, 20), 3000u);
        EXPECT_EQ(U32(r, 36), c.offset) << c.page;
        EXPECT_EQ(U32(r, 40), c.count) << c.page;
        // For offset 2048, byte 2048 holds 2048 mod 256 = 0.
        EXPECT_EQ(r[44], uint8_t(c.offset));
    }
    // Missing buffers and a count beyond what the request holds.
    const Bytes missing = Ask(Request(16, Words({1000, 77, 0, uint32_t(-1), 0})));
    EXPECT_EQ(missing, Words({DEBUG_MAGIC, 32, 16, 2, 77, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
}

TEST_F(DebugLink, ContainerViewsSendBoundedPages) {
    const int32_t list = DsList_Create();
    // Holds the reals 0 to 50, so the value at position i is i.
    for (int i = 0; i < 51; ++i) DsList_Find(list)->Add(SValue::Real(i));
    const int32_t small = DsGrid_Create(20, 20), wide = DsGrid_Create(21, 20);
    struct Case {
        const char* name;
        uint32_t kind;
        int32_t id, start;
        std::vector<uint32_t> head;  // the words before the entries
        size_t entries;              // values that follow
    };
    // A list page holds at most 50 entries: from 10 it sends 51−10 = 41, from 0 it sends 50 of 51.
    // A start of −1 or one past the end sends only the size words. A 20×20 grid (400 cells) is
    // sent whole, while a 21×20 grid (420 cells) sends no columns; a column index sends that one
    // column of 20. An unknown id or kind gives the single word 0xFFFFFFFF.
    const std::vector<Case> cases = {
        {"list of 51 from the start", eDbgDs_List, list, -1, {51, 0}, 0},
        {"list of 51 from 10", eDbgDs_List, list, 10, {51, 41}, 41},
        {"list from 0", eDbgDs_List, list, 0, {51, 50}, 50},
        {"list past its end", eDbgDs_List, list, 60, {51, 0}, 0},
        {"grid 20 x 20 whole", eDbgDs_Grid, small, -1, {20, 20, 20}, 400},
        {"grid 21 x 20 whole", eDbgDs_Grid, wide, -1, {21, 20, 0}, 0},
        {"grid column 3", eDbgDs_Grid, wide, 3, {21, 20, 1}, 20},
        {"grid column past the width", eDbgDs_Grid, wide, 21, {21, 20, 0}, 0},
        {"no such list", eDbgDs_List, 99, -1, {0xFFFFFFFF}, 0},
        {"negative id", eDbgDs_Map, -5, -1, {0xFFFFFFFF}, 0},
        {"no such kind", 9, list, -1, {0xFFFFFFFF}, 0},
    };
    for (const Case& c : cases) {
        Bytes out;
        SDebugWriter w{out};
        Debug_ViewDs(w, c.kind, c.id, c.start);
        for (size_t i = 0; i < c.head.size(); ++i) EXPECT_EQ(U32(out, i * 4), c.head[i]) << c.name;
        EXPECT_EQ(out.size(), c.head.size() * 4 + c.entries * 12) << c.name;  // reals: kind word + f64
    }
    // The list from 10 starts with the value 10.
    Bytes out;
    SDebugWriter w{out};
    // The head {51,41} takes 8 bytes and the value's kind word 4 more, so the first f64 starts at
    // offset 12.
    Debug_ViewDsList(w, list, 10);
    double first;
    memcpy(&first, out.data() + 12, 8);
    EXPECT_EQ(first, 10.0);
    EXPECT_EQ(DsList_Find(list)->Size(), 51) << "viewing creates nothing";
}

TEST_F(DebugLink, ContainerEditsCheckIdAndPosition) {
    const int32_t queue = DsQueue_Create();
    // Three queued values, so only positions 0 to 2 after the head can be edited.
    for (int i = 0; i < 3; ++i) DsQueue_Find(queue)->Enqueue(SValue::Real(i));
    const int32_t grid = DsGrid_Create(2, 2);
    SValue text;
    text.InitString("edited");
    struct Case {
        const char* name;
        uint32_t kind;
        int32_t id, position, second, result;
    };
    // Result 1 means edited and 0 means refused. The queue accepts positions below its size, and
    // the grid accepts cells inside 2×2. The map id 0 is refused because no map was created here,
    // and kind 6 is not a container kind.
    const Case cases[] = {
        {"queue after the head", eDbgDs_Queue, queue, 2, 0, 1},
        {"queue at its size", eDbgDs_Queue, queue, 3, 0, 0},
        {"queue negative", eDbgDs_Queue, queue, -1, 0, 0},
        {"grid cell", eDbgDs_Grid, grid, 1, 1, 1},
        {"grid outside", eDbgDs_Grid, grid, 2, 0, 0},
        {"no such list", eDbgDs_List, 40, 0, 0, 0},
        {"no such map", eDbgDs_Map, 0, 0, 0, 0},
        {"no such kind", 6, queue, 0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Debug_SetDs(c.kind, c.id, c.position, c.second, text), c.result) << c.name;
    EXPECT_STREQ(DsQueue_Find(queue)->AfterHead(2)->pString->text, "edited");
    EXPECT_STREQ(DsGrid_Find(grid)->Cell(1, 1).pString->text, "edited");

    // The same edit as a request (17): kind, id, position, second, text form.
    Pair();
    // The trailing 1 is the value's kind word, the same word a string value starts with in
    // ValuesByKind; the text comes after it.
    Bytes data = Words({eDbgDs_Queue, uint32_t(queue), 0, 0, 1});
    SDebugWriter w{data};
    w.Text("by request");
    EXPECT_EQ(Ask(Request(17, data)), Words({DEBUG_MAGIC, 16, 17, 1}));
    EXPECT_STREQ(DsQueue_Find(queue)->AfterHead(0)->pString->text, "by request");
}

TEST_F(DebugLink, ValuesByKind) {
    struct Case {
        const char* name;
        SValue value;
        size_t size;  // after the kind word
    };
    SValue text;
    text.InitString("abc");
    // Sizes after the kind word: bool takes 8 bytes like a real and int32 takes 4. Undefined
    // carries nothing. A string is its length word plus its bytes with the terminator, 4 + 4 for
    // "abc".
    const std::vector<Case> cases = {
        {"real", SValue::Real(2.5), 8},
        {"bool", SValue::Bool(true), 8},
        {"int32", SValue::Int32(-7), 4},
        {"int64", SValue::Int64(1ll << 40), 8},
        {"undefined", SValue(), 0},
        {"string", text, 4 + 4},
    };
    for (const Case& c : cases) {
        Bytes out;
        SDebugWriter w{out};
        Debug_WriteValue(c.value, w);
        ASSERT_EQ(out.size(), 4 + c.size) << c.name;
        EXPECT_EQ(U32(out, 0), c.value.kind) << c.name;
    }
    Bytes out;
    SDebugWriter w{out};
    Debug_WriteValue(text, w);
    // The kind word is 1 and the length is 4 because the terminator counts, followed by the bytes
    // of "abc\0".
    EXPECT_EQ(out, (Bytes{1, 0, 0, 0, 4, 0, 0, 0, 'a', 'b', 'c', 0}));
}

TEST_F(DebugLink, MessageQueueKeeps4096AndFrameUpdateEmptiesIt) {
    // 4097 messages, one more than the queue keeps. The count stops at 4096, the overflow flag is
    // set and entry 0 reads "message 4095".
    for (int i = 0; i < 4097; ++i) Debug_QueueMessage(3, "message %d", i);
    EXPECT_EQ(Debug_QueuedCount(), 4096);
    EXPECT_TRUE(Debug_QueueOverflowed());
    EXPECT_STREQ(Debug_QueuedMessage(0, nullptr), "message 4095");
    Debug_ClearQueued();
    // A 600-character message is stored as its first 511 characters.
    Debug_QueueMessage(2, "%s", std::string(600, 'm').c_str());
    EXPECT_EQ(strlen(Debug_QueuedMessage(0, nullptr)), 511u);

    Debug_ClearQueued();
    Debug_QueueMessage(7, "hello");
    Debug_AppendOutput("console");
    Pair();
    // The data is the echo word 0x1234 and the flags word 0.
    const Bytes r = Ask(Request(1, Words({0x1234, 0})));
    // paused, echo, no frame times, fps, memory, u64 0, one message, output, profiler 0
    ASSERT_GE(r.size(), 12u + 8);
    EXPECT_EQ(U32(r, 12), 0u);
    EXPECT_EQ(U32(r, 16), 0x1234u);
    const uint32_t frameTimes = U32(r, 20);  // whatever earlier ticks recorded
    // The frame-time list has a count word and then one word per entry. Then come fps (4), memory
    // (4) and the u64 (8). With no frame times the messages start at 12+8+4+0+4+4+8 = 40.
    size_t at = 12 + 8 + 4 + 4 * size_t(frameTimes) + 4 + 4 + 8;
    uint16_t count;
    memcpy(&count, r.data() + at, 2);
    EXPECT_EQ(count, 1);
    // Each message is its kind byte at +2 and a length word at +4, which is 6 for "hello" with its
    // terminator, then the text at +8.
    EXPECT_EQ(r[at + 2], 7);
    EXPECT_EQ(U32(r, at + 4), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + at + 8)), "hello");
    // Steps over the count (2), the kind and the bytes up to the length word (2), the length word
    // (4) and the six text bytes. This reaches the output's length word: 8 for "console" with its
    // terminator, then the profiler count 12 bytes on.
    at += 2 + 2 + 4 + 6;
    EXPECT_EQ(U32(r, at), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + at + 4)), "console");
    EXPECT_EQ(U32(r, at + 12), 0u) << "no profiler frames";
    EXPECT_EQ(r.size(), at + 16);
    // Answering the frame update empties both the message queue and the console output.
    EXPECT_EQ(Debug_QueuedCount(), 0);
    EXPECT_EQ(Debug_GetOutputLength(), 0);
    EXPECT_TRUE(Run_FrameWaiting) << "flag bit 1 clear keeps pacing";
}

TEST_F(DebugLink, BreakpointsOnlyOnWordsOfLoadedCode) {
    // Word-aligned, so base+8 and base+60 start whole words. Byte i holds i, so a restored word
    // can be checked byte by byte.
    alignas(4) uint8_t code[64];
    for (int i = 0; i < 64; ++i) code[i] = uint8_t(i);
    Debug_AddCodeRange(code, sizeof code);
    const uint64_t base = uint64_t(reinterpret_cast<uintptr_t>(code));
    // The leading 5 is the entry count. Each entry is a u64 address, a set flag and a condition
    // length.
    Bytes data = Words({5});
    SDebugWriter w{data};
    struct Bp {
        uint64_t address;
        uint32_t set;
    };
    // Only base+8 and base+60 are words inside the 64-byte range. base+9 is not a word start,
    // base+64 is one past the end and base−4 lies before the range.
    for (const Bp& b : {Bp{base + 8, 1}, Bp{base + 9, 1}, Bp{base + 64, 1}, Bp{base - 4, 1}, Bp{base + 60, 1}}) {
        w.U64(b.address);
        w.U32(b.set);
        w.U32(0);  // no condition
    }
    Pair();
    // The length passed equals the request's size, a 16-byte header plus the data.
    ProcessDebugPacket(link.get(), reply, Request(9, data).data(), int(data.size() + 16));
    EXPECT_EQ(Debug_BreakpointAddresses(), (std::vector<uint64_t>{base + 8, base + 60}));

    // Inserting overwrites the whole word at base+8 with the break word; removing brings back its
    // four original bytes, 8 to 11.
    VM_InsertBreakpoints();
    uint32_t word;
    memcpy(&word, code + 8, 4);
    EXPECT_EQ(word, DEBUG_BREAK_WORD);
    VM_RemoveBreakpoints();
    EXPECT_EQ(code[8], 8);
    EXPECT_EQ(code[11], 11);

    // Clearing frees the slot; a truncated request stops where it ends.
    Bytes clear = Words({2});
    SDebugWriter c{clear};
    c.U64(base + 8);
    c.U32(0);
    c.U32(0);
    c.U64(base + 60);  // the rest is missing
    ProcessDebugPacket(link.get(), reply, Request(9, clear).data(), int(clear.size() + 16));
    EXPECT_EQ(Debug_BreakpointAddresses(), (std::vector<uint64_t>{base + 60}));

    // A restart removes them from the code and asks for the game restart.
    VM_InsertBreakpoints();
    Run_PendingRoom = ROOM_NONE;
    ProcessDebugPacket(link.get(), reply, Request(14).data(), 16);
    EXPECT_EQ(Run_PendingRoom, ROOM_RESTARTGAME);
    EXPECT_EQ(code[60], 60);
}

// The table takes 255 breakpoints, one per word; a breakpoint added or
// removed while the markers are in the code leaves the code consistent.
TEST_F(DebugLink, BreakpointTableAddsAndRemovesByWord) {
    std::vector<uint32_t> code(300);
    // Each word differs from the others and from the break word, so any word left marked or
    // wrongly restored shows up.
    for (size_t i = 0; i < code.size(); ++i) code[i] = uint32_t(i) | 0x0C000000u;
    auto* bytes = reinterpret_cast<uint8_t*>(code.data());
    Debug_AddCodeRange(bytes, uint32_t(code.size() * 4));
    const uint8_t condition[3] = {1, 2, 3};
    // Word 1 is taken with a 3-byte condition. The next three calls change nothing: a duplicate, a
    // byte that is not a word start, and the address one past the code.
    VM_AddBreakpoint(bytes + 4, 3, condition);
    VM_AddBreakpoint(bytes + 4, 0, nullptr);  // already set
    VM_AddBreakpoint(bytes + 2, 0, nullptr);  // not a word
    VM_AddBreakpoint(bytes + code.size() * 4, 0, nullptr);  // past the code
    EXPECT_EQ(Debug_BreakpointAddresses().size(), 1u);
    // Words 2 to 299 are offered, but the table fills at 255 entries, words 1 to 255.
    for (size_t i = 2; i < code.size(); ++i) VM_AddBreakpoint(bytes + 4 * i, 0, nullptr);
    EXPECT_EQ(Debug_BreakpointAddresses().size(), 255u);  // the last slot stays free

    VM_InsertBreakpoints();
    // Words 1 and 255 are marked; word 256 was never added and keeps its value.
    EXPECT_EQ(code[1], DEBUG_BREAK_WORD);
    EXPECT_EQ(code[255], DEBUG_BREAK_WORD);
    EXPECT_EQ(code[256], 256u | 0x0C000000u);
    // Removing while the markers are in restores the word at once.
    VM_RemoveBreakpoint(bytes + 4);
    EXPECT_EQ(code[1], 1u | 0x0C000000u);
    // Word 299 was refused earlier for lack of room and now fits.
    VM_AddBreakpoint(bytes + 4 * 299, 0, nullptr);  // takes the freed slot, marked at once
    EXPECT_EQ(code[299], DEBUG_BREAK_WORD);
    VM_RemoveBreakpoint(bytes + 4 * 298);  // none there: nothing changes
    EXPECT_EQ(Debug_BreakpointAddresses().size(), 255u);
    VM_RemoveBreakpoints();
    // After removal every word, including those added or removed while marked, is back to i |
    // 0x0C000000.
    for (size_t i = 0; i < code.size(); ++i) EXPECT_EQ(code[i], uint32_t(i) | 0x0C000000u) << i;
    Debug_ClearCodeRanges();
    EXPECT_TRUE(Debug_BreakpointAddresses().empty());
}

TEST_F(DebugLink, SideFileAndStructureWithoutCode) {
    Pair();
    // Command 21 with nothing loaded answers only magic, length 12 and 0.
    EXPECT_EQ(Ask(Request(21)), Words({DEBUG_MAGIC, 12, 0}));
    const Bytes structure = Ask(Request(2));
    ASSERT_GE(structure.size(), 24u);
    // The structure reply's length word matches the bytes received. The words at 12, 16, 20 and 24
    // are fixed values; 24 marks the code section that the next test inspects.
    EXPECT_EQ(U32(structure, 4), uint32_t(structure.size()));
    EXPECT_EQ(U32(structure, 12), 0x5645525Fu);
    EXPECT_EQ(U32(structure, 16), 9u);
    EXPECT_EQ(U32(structure, 20), 3u);
    EXPECT_EQ(U32(structure, 24), 0x434F4445u);
}

TEST_F(DebugLink, StructureListsBytecodeAndBreakpointsLandOnItsInstructions) {
    // push.i 1 (one word), push.d 2.5 (a word and two operand words), ret.
    VMProgram p;
    // Layout: push.i at offset 0, push.d at 4 with its operands at 8 and 12, and ret at 16, 20
    // bytes in all.
    p.PushI(1).PushReal(2.5).Ret();
    const Bytes bytes = p.Bytes();
    CCode unit(7, false);
    unit.m_pName = "dbg_code_unit";
    unit.m_pBuffer = new VMBuffer(bytes.data(), int32_t(bytes.size()), 0, 0);
    const uint64_t base = uint64_t(reinterpret_cast<uintptr_t>(unit.m_pBuffer->m_code));
    Pair();
    const Bytes structure = Ask(Request(2));
    // The code section lists the unit by index and name, then its words.
    Bytes entry = Words({7, 14});
    for (char ch : std::string("dbg_code_unit")) entry.push_back(uint8_t(ch));
    entry.push_back(0);
    const Bytes size = Words({uint32_t(bytes.size())});
    entry.insert(entry.end(), size.begin(), size.end());
    entry.insert(entry.end(), bytes.begin(), bytes.end());
    ASSERT_EQ(U32(structure, 24), 0x434F4445u);
    // The code section starts with the unit count right after its marker, so the entry is searched
    // for from offset 32 on.
    EXPECT_EQ(U32(structure, 28), uint32_t(g_CodeCount));
    EXPECT_NE(std::search(structure.begin() + 32, structure.end(), entry.begin(), entry.end()), structure.end());

    // Breakpoints: instruction words only, never an operand or past the end.
    Bytes data = Words({4});
    SDebugWriter w{data};
    // base+4 is push.d and base+16 is ret. base+8 is push.d's first operand, and base+20 is one
    // past the end.
    for (uint64_t address : {base + 4, base + 8, base + 16, base + uint64_t(bytes.size())}) {
        w.U64(address);
        w.U32(1);
        w.U32(0);
    }
    ProcessDebugPacket(link.get(), reply, Request(9, data).data(), int(data.size() + 16));
    EXPECT_EQ(Debug_BreakpointAddresses(), (std::vector<uint64_t>{base + 4, base + 16}));
    VM_InsertBreakpoints();
    uint32_t word;
    // The first breakpoint is at offset 4 of the buffer's code, not of the local copy.
    memcpy(&word, unit.m_pBuffer->m_code + 4, 4);
    EXPECT_EQ(word, DEBUG_BREAK_WORD);
    VM_RemoveBreakpoints();
    // Removing the markers restores the unit's code byte for byte.
    EXPECT_EQ(Bytes(unit.m_pBuffer->m_code, unit.m_pBuffer->m_code + bytes.size()), bytes);
    // Leave no breakpoint pointing into this unit's code once it is gone.
    Bytes clear = Words({2});
    SDebugWriter c{clear};
    for (uint64_t address : {base + 4, base + 16}) {
        c.U64(address);
        c.U32(0);
        c.U32(0);
    }
    ProcessDebugPacket(link.get(), reply, Request(9, clear).data(), int(clear.size() + 16));
    EXPECT_TRUE(Debug_BreakpointAddresses().empty());
}

TEST_F(DebugLink, StructureNamesTheVariableSlots) {
    // The layout flag is global, so its old value is kept and put back at the end.
    const bool layout = g_NewCodeLayout;
    g_NewCodeLayout = true;
    Code_Variable_Init(2, 3);
    Code_Variable_SetName("hp", VARIABLE_SCOPE_INSTANCE, 1);
    // A global slot is listed with 100000 added to its index: slot 0 appears as 100000, while the
    // instance slot 1 keeps its index.
    Code_Variable_SetName("score", VARIABLE_SCOPE_GLOBAL, 0);
    Pair();
    const Bytes structure = Ask(Request(2));
    auto text = [](int32_t id, const char* name) {
        Bytes b;
        SDebugWriter w{b};
        w.I32(id);
        w.Text(name);
        return b;
    };
    // Each list holds exactly its one named slot: count 1, then the entry.
    for (const Bytes& entry : {text(1, "hp"), text(100000, "score")}) {
        Bytes counted = Words({1});
        counted.insert(counted.end(), entry.begin(), entry.end());
        EXPECT_NE(std::search(structure.begin(), structure.end(), counted.begin(), counted.end()), structure.end());
    }
    // Sending the structure marks the instance slot it named, so slot 1 no longer counts as a
    // first send.
    EXPECT_EQ(Debug_IsFirstSend(1), 0) << "instance slots sent with the structure are marked";
    Code_Variable_Free();
    g_NewCodeLayout = layout;
}

TEST_F(DebugLink, StepPauseResumeAndWatches) {
    Pair();
    // Command 3 pauses. Command 6 with kind 1 resumes and records a step of kind 1. Command 4 sets
    // the step kind to −1.
    ProcessDebugPacket(link.get(), reply, Request(3).data(), 16);
    EXPECT_TRUE(Run_DebugPaused);
    const Bytes step = Request(6, Words({1}));
    ProcessDebugPacket(link.get(), reply, step.data(), int(step.size()));
    EXPECT_FALSE(Run_DebugPaused);
    EXPECT_EQ(Debug_StepKind(), 1);
    ProcessDebugPacket(link.get(), reply, Request(4).data(), 16);
    EXPECT_EQ(Debug_StepKind(), -1);

    // A watch: id, text, code, no groups, strings or marks.
    Bytes data = Words({1, 42});
    SDebugWriter w{data};
    w.Text("x + 1");
    w.U32(4);
    w.U32(0xC0070000);
    for (int i = 0; i < 4; ++i) w.U32(0);
    const Bytes r = Ask(Request(10, data));
    // The length word is 0 here and patched once the expected bytes are complete. The answer is
    // 19, the 18 characters plus the terminator, then the text.
    Bytes expected = Words({DEBUG_MAGIC, 0, 10, 1, 42, VALUE_STRING, 19});
    for (char ch : std::string("Unable to evaluate")) expected.push_back(uint8_t(ch));
    expected.push_back(0);
    const uint32_t length = uint32_t(expected.size());
    memcpy(expected.data() + 4, &length, 4);
    EXPECT_EQ(r, expected);
}

TEST_F(DebugLink, TruncatedAndRandomRequestsNeverReadPastTheirEnd) {
    Pair();
    // Every command with every truncation of a plausible body: the link may
    // answer or not, but reads stay inside the request (checked under ASan).
    const Bytes body = Words({3, 1, 2, 0xFFFFFFFF, 7, 0, 0, 0, 0, 5});
    for (uint32_t command = 0; command <= 22; ++command) {
        for (size_t cut = 0; cut <= body.size(); ++cut) {
            Bytes request = Request(command, Bytes(body.begin(), body.begin() + cut));
            // The declared length may also lie in both directions.
            for (uint32_t declared : {uint32_t(request.size()), 0u, 0xFFFFFFFFu}) {
                // Sets the declared length to the true size, to 0 or to 0xFFFFFFFF, while the
                // bytes passed stay the same.
                memcpy(request.data() + 8, &declared, 4);
                // The request is copied into a block of its exact size, because a vector's spare
                // capacity could hide a read past the end from ASan.
                auto* heap = new uint8_t[request.size()];
                memcpy(heap, request.data(), request.size());
                ProcessDebugPacket(link.get(), reply, heap, int(request.size()));
                delete[] heap;
                // Discards any reply, so replies do not pile up in the socket across hundreds of
                // requests.
                Drain();
            }
        }
    }
    // Some commands, 3 among them, pause the game. The flag is cleared so the final ping shows the
    // link still answers normally.
    Run_DebugPaused = false;
    EXPECT_EQ(Ask(Request(15)), Words({DEBUG_MAGIC, 16, 15, 0xFFFFFFFF}));
}

TEST_F(DebugLink, VariableNamesAreSentOnceAfterTheStructurePacket) {
    Pair();
    // A structure packet restarts the record of which variable names were already sent.
    Ask(Request(2));
    struct Case {
        int32_t index, expected;
    };
    // Indices 3 and 500 answer 1 the first time and 0 after. 100000 and −1 answer 1 each time they
    // are asked.
    for (const Case& c : {Case{3, 1}, Case{3, 0}, Case{500, 1}, Case{500, 0}, Case{4, 1}, Case{100000, 1},
                          Case{100000, 1}, Case{-1, 1}})
        EXPECT_EQ(Debug_IsFirstSend(c.index), c.expected) << c.index;
    Ask(Request(2));
    EXPECT_EQ(Debug_IsFirstSend(3), 1) << "a new structure packet starts over";
}

TEST_F(DebugLink, RunningGameStateWithoutARoom) {
    Pair();
    const int32_t list = DsList_Create();
    // Even though the flags are 0xF, a game that is not paused gets 48 bytes with no render-state
    // or texture sections.
    const Bytes r = Ask(Request(11, Words({0xF})));
    // paused 0, globals 0, six pool counts (slots ever used: at least the
    // list), instance list 0
    ASSERT_EQ(r.size(), 48u);
    EXPECT_EQ(U32(r, 4), 48u);
    EXPECT_EQ(U32(r, 12), 0u);
    EXPECT_EQ(U32(r, 16), 0u);
    // The pool count is at least the list's id plus one, so it covers every slot up to and
    // including the list.
    EXPECT_GE(U32(r, 20), uint32_t(list) + 1);
    EXPECT_EQ(U32(r, 44), 0u);
}

TEST_F(DebugLink, PausedGameStateCarriesRenderStatesAndTextures) {
    Pair();
    Run_DebugPaused = true;
    const uint32_t colour = GR_DrawColour;
    const bool mode = D3D_Mode;
    const int32_t blend = g_GPUState.GetRenderState(RS_SRCBLEND);
    // The top byte 0x80 and the low 24 bits 0x123456 come back as two separate words.
    GR_DrawColour = 0x80123456u;
    D3D_Mode = true;
    g_GPUState.SetRenderState(RS_SRCBLEND, 5);
    const int32_t surface = GR_Surface_Create(8, 8, -1);
    struct Case {
        uint32_t flags;
        bool states, textures;
    };
    for (const Case& c : {Case{0, false, false}, Case{2, true, false}, Case{4, false, true}, Case{6, true, true}}) {
        const Bytes r = Ask(Request(11, Words({c.flags})));
        // Reading starts at offset 8, past the magic and length.
        SDebugReader in{r.data(), r.size(), 8};
        EXPECT_EQ(in.U32(), 11u);
        EXPECT_EQ(in.U32(), 1u) << "paused";
        in.U32();  // memory in use
        EXPECT_EQ(in.U64(), 0u);
        EXPECT_EQ(in.U64(), ~0ull) << "no script runs";
        EXPECT_EQ(in.U32(), 0u) << "globals not asked for";
        // Console output is a length word and its bytes; length 1 is just the terminator skipped
        // below.
        EXPECT_EQ(in.U32(), 1u) << "empty console output";
        in.Skip(1);
        in.Skip(6 * 4);  // container counts
        EXPECT_EQ(in.U32(), 0u) << "instance list not asked for";
        if (c.states) {
            // The states section starts with its count, then one value per state from 1 up, then
            // colour, alpha and the 3-D flag.
            ASSERT_EQ(in.U32(), 38u);
            for (int state = 1; state < GPU_RENDER_STATES; ++state)
                EXPECT_EQ(in.I32(), g_GPUState.GetRenderState(state)) << state;
            EXPECT_EQ(in.U32(), 0x123456u);
            EXPECT_EQ(in.U32(), 0x80u);
            EXPECT_EQ(in.U32(), 1u) << "3-D mode";
        } else {
            EXPECT_EQ(in.U32(), 0u);
        }
        if (c.textures) {
            // Textures: the count, then the application surface, then the list of live surface
            // ids.
            EXPECT_EQ(in.I32(), GR_Texture_Count());
            if (GR_Texture_Count() > 0) {
                EXPECT_EQ(in.I32(), GR_ApplicationSurface);
                std::vector<uint32_t> ids(in.U32());
                for (uint32_t& id : ids) id = in.U32();
                if (surface >= 0) { EXPECT_NE(std::find(ids.begin(), ids.end(), uint32_t(surface)), ids.end()); }
                EXPECT_EQ(ids.size(), size_t(Surface_CountLive()));
            }
        } else {
            EXPECT_EQ(in.U32(), 0u);
        }
        EXPECT_EQ(in.U32(), 1u) << "no pending text";
        in.Skip(1);
        // The reader must still be valid and have consumed exactly the reply, so no section is
        // missing or extra for any combination of flags.
        EXPECT_TRUE(in.ok);
        EXPECT_EQ(in.at, r.size()) << c.flags;
    }
    // Puts the globals back, so later tests see the render state they would without this test.
    if (surface >= 0) GR_Surface_Free(surface, true);
    g_GPUState.SetRenderState(RS_SRCBLEND, blend);
    D3D_Mode = mode;
    GR_DrawColour = colour;
    Run_DebugPaused = false;
}

TEST_F(DebugLink, LoopbackWatchesAnswerValuesOrUnable) {
    const int32_t port = StartServer();
    ASSERT_GT(port, 0);
    Login(port);
    // Two watches: push.i 5 (a number), and a call of a function nobody has.
    Bytes data = Words({2});
    SDebugWriter w{data};
    // Watch 7: its text, a code length of 4 bytes and one instruction, then four zero words.
    w.U32(7);
    w.Text("5");
    w.U32(4);
    w.U32(0x04020005u);  // push.i 5
    for (int i = 0; i < 4; ++i) w.U32(0);
    // Watch 8: 8 bytes of code, then sections with one named string, "no_function_of_this_name",
    // followed by a 1 and three zero words.
    w.U32(8);
    w.Text("nothing()");
    w.U32(8);
    w.U32(0x59020000u);  // call, its operand patched by name
    w.U32(0);
    w.U32(0);
    w.U32(1);
    w.Text("no_function_of_this_name");
    w.U32(1);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    peer.Send(Request(10, data));
    // The length is patched later. Watch 7 answers a real 5.0, and watch 8 answers the string
    // "Unable to evaluate".
    Bytes expected = Words({DEBUG_MAGIC, 0, 10, 2, 7, VALUE_REAL});
    SDebugWriter e{expected};
    e.F64(5.0);
    e.U32(8);
    e.U32(VALUE_STRING);
    e.Text("Unable to evaluate");
    const uint32_t length = uint32_t(expected.size());
    memcpy(expected.data() + 4, &length, 4);
    EXPECT_EQ(ReadReply(peer, Debug_NetworkTick), expected);
    // Evaluating watches over the link leaves an instance that the test frees.
    Debug_FreeWatchInstance();
}

TEST_F(DebugLink, ImagesAnswerTexturePixelsOrMinusOne) {
    Pair();
    const uint8_t pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // A 2×2 texture of 16 bytes, four bytes per pixel.
    const int texture = GR_Texture_Create(2, 2, pixels, sizeof pixels);
    ASSERT_GE(texture, 0);
    Bytes data = Words({4});
    SDebugWriter w{data};
    // Four entries of id and kind. The existing texture asked with kind 7 is answered like a
    // missing id.
    for (const auto& [id, isTexture] : {std::pair<int32_t, uint32_t>{texture, 1}, {9999, 1}, {-5, 0}, {texture, 7}}) {
        w.I32(id);
        w.U32(isTexture);
    }
    // The found texture is answered with its id, 0xFFFFFFFF, width 2, height 2, a byte count of 16
    // and then the pixels. Each of the other three entries is the single word 0xFFFFFFFF.
    Bytes expected = Words({DEBUG_MAGIC, 0, 18, 4, uint32_t(texture), 0xFFFFFFFF, 2, 2, 16});
    expected.insert(expected.end(), pixels, pixels + 16);
    for (int missing = 0; missing < 3; ++missing) {
        const Bytes none = Words({0xFFFFFFFF});
        expected.insert(expected.end(), none.begin(), none.end());
    }
    const uint32_t length = uint32_t(expected.size());
    memcpy(expected.data() + 4, &length, 4);
    EXPECT_EQ(Ask(Request(18, data)), expected);
    GR_Texture_Free(texture);
}
