// HTTP requests end to end: the built-ins queue jobs, the client talks to a
// server of the test's own on 127.0.0.1, and the completed jobs build the
// result maps scripts see as async_load.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../Function/FileTestSupport.h"
#include "Buffer/Buffer_Manager.h"
#include "Code/Code_Array.h"
#include "Buffer/IBuffer.h"
#include "LoopbackHttpServer.h"
#include "Platform/Platform_Http.h"
#include "Run/Run_Async.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_HttpJobs.h"

namespace {

// A result map read out: real and text entries by key, and the key order.
struct SResult {
    // The asynchronous event subtype the job's post routine answered. It stays -1 only in the
    // empty result Await returns when a request never completes.
    int32_t subtype = -1;
    // Every key of the result map, sorted by ReadMap so a test can compare the whole list against
    // a fixed, alphabetical expectation.
    std::vector<std::string> keys;
    std::map<std::string, double> reals;
    std::map<std::string, std::string> texts;
    std::map<std::string, std::string> headers;  // the "response_headers" map's entries
};

// Reads the result map at the index into an SResult. String-valued entries go to texts and every
// other entry goes to reals through its real field. An index that names no map gives a result
// holding only the subtype. A "response_headers" real is taken as the index of a second map, and
// all of that map's values are read as strings.
SResult ReadMap(int32_t subtype, int32_t index) {
    SResult r;
    r.subtype = subtype;
    const CDsMap* map = DsMap_Get(index);
    if (!map) return r;
    for (const SDsMapEntry* e : map->Entries()) {
        const std::string key = e->key.pString->text;
        r.keys.push_back(key);  // kept sorted: the map's own order is by hash
        // A string value whose string or text pointer is null is stored as the empty text, so
        // later lookups never meet a null.
        if (e->value.Kind() == VALUE_STRING) r.texts[key] = e->value.pString && e->value.pString->text ? e->value.pString->text : "";
        else r.reals[key] = e->value.real;
    }
    std::sort(r.keys.begin(), r.keys.end());
    // The count check comes first because operator[] would otherwise insert a 0 entry. It also
    // keeps a result without headers from reading map 0.
    if (r.reals.count("response_headers"))
        if (const CDsMap* headers = DsMap_Get(int32_t(r.reals["response_headers"])))
            for (const SDsMapEntry* e : headers->Entries()) r.headers[e->key.pString->text] = e->value.pString->text;
    return r;
}

// Each test gets a fresh loopback server. Requests are made through the base fixture's Real and
// Text helpers, and finished jobs are taken off the client's list by hand through Await and
// Deliver.
class HttpBuiltins : public FileBuiltins {
protected:
    LoopbackHttpServer server;

    // The client is shut down, then any jobs still listed are freed, and only then does the base
    // fixture tidy up. This leaves nothing from one test to be pumped in the next.
    void TearDown() override {
        HttpClient_Shutdown();
        Http_FreeAll();
        FileBuiltins::TearDown();
    }

    // Pumps the client until the job of the id is done (5 s at most), then
    // delivers it as the asynchronous pass does and answers its map.
    SResult Await(int32_t id, std::vector<SResult>* progress = nullptr, void (*onProgress)(void*) = nullptr,
                  void* context = nullptr) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            HttpClient_Pump();
            // A null job means the id is no longer listed, for example because it was already
            // delivered. The loop then stops and the request counts as a failure.
            HTTP_REQ_CONTEXT* job = Http_FindJob(id);
            if (!job) break;
            // A snapshot is taken only while the job is in progress and only when sizeDownloaded
            // changed since the last one. For example, pumps seeing 0, 2000, 2000, 4000 record
            // three entries, not four.
            if (progress && job->state == HTTP_STATE_IN_PROGRESS &&
                (progress->empty() || progress->back().reals["sizeDownloaded"] != job->sizeDownloaded)) {
                progress->push_back(SResult{ASYNC_HTTP, {}, {{"sizeDownloaded", job->sizeDownloaded},
                                                             {"contentLength", job->contentLength}}, {}, {}});
                // The callback runs once per new snapshot. The progress test uses it to let the
                // server send its next piece, so the body arrives in steps the loop can observe.
                if (onProgress) onProgress(context);
            }
            if (job->state == HTTP_STATE_COMPLETE) return Deliver(job);
            // A short sleep between pumps keeps the wait from spinning for the full five seconds.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // This is reached on timeout or when the job vanished from the list. The empty SResult
        // returned here has subtype -1.
        ADD_FAILURE() << "request " << id << " did not complete";
        return {};
    }

    // Both locks are held, HTTP first and then the data-structure lock, released in reverse. The
    // job is unlinked from the g_pHttpHead list before its post routine builds the result map.
    // Walking a pointer to each link removes the head and inner jobs alike. The job must still be
    // in the list, or the walk runs off its end; Await only calls this after Http_FindJob found
    // it.
    static SResult Deliver(HTTP_REQ_CONTEXT* job) {
        HttpMutex_Lock();
        DsMutex_Lock();
        HTTP_REQ_CONTEXT** link = &g_pHttpHead;
        while (*link != job) link = &(*link)->pNext;
        *link = job->pNext;
        int32_t map = -1;
        // The post routine writes the new map's index into map and answers the subtype ReadMap
        // records.
        const int32_t subtype = job->post(job, job->pData, &map);
        SResult r = ReadMap(subtype, map);
        // The result map is destroyed once read, which lets tests check that no live maps remain
        // after delivery.
        DsMap_Destroy(map);
        if (job->cleanup) job->cleanup(job, job->pData);
        delete job;
        DsMutex_Unlock();
        HttpMutex_Unlock();
        return r;
    }

    // Builds a header map of string entries for http_request. The caller owns the map and destroys
    // it when the request is done.
    int32_t HeaderMap(std::initializer_list<std::pair<const char*, const char*>> entries) {
        const int32_t id = DsMap_Create();
        for (const auto& [key, value] : entries) DsMap_Get(id)->AddNamed(key, value, 0.0);
        return id;
    }
};

TEST_F(HttpBuiltins, GetGivesTextResultWithHeadersAndStatus) {
    const int32_t first = int32_t(Real("http_get", {S(server.Url("/text").c_str())}));
    const int32_t second = int32_t(Real("http_get", {S(server.Url("/status/404").c_str())}));
    // Request ids are handed out in sequence, so two back-to-back requests get consecutive ids.
    EXPECT_EQ(second, first + 1);
    const SResult a = Await(first);
    EXPECT_EQ(a.subtype, ASYNC_HTTP);
    // A plain GET yields exactly these six keys. The buffer form in EmptyBufferReceivesTheResponse
    // adds contentLength and sizeDownloaded.
    EXPECT_EQ(a.keys, (std::vector<std::string>{"http_status", "id", "response_headers", "result", "status", "url"}));
    EXPECT_EQ(a.reals.at("id"), first);
    EXPECT_EQ(a.texts.at("url"), server.Url("/text"));
    EXPECT_EQ(a.texts.at("result"), "hello");
    EXPECT_EQ(a.reals.at("http_status"), 200);
    EXPECT_EQ(a.reals.at("status"), 0);
    EXPECT_EQ(a.headers.at("Content-Type"), "text/plain");
    EXPECT_EQ(a.headers.at("X-Test"), "one");  // a repeated name keeps its first value
    const SResult b = Await(second);
    EXPECT_EQ(b.reals.at("http_status"), 404);
    EXPECT_EQ(b.texts.at("result"), "status 404");
    // Every map and job is gone once delivered.
    EXPECT_EQ(g_pHttpHead, nullptr);
    // This counts maps still alive after both deliveries.
    EXPECT_EQ(DsMap_CountLive(), 0);
}

TEST_F(HttpBuiltins, FailuresCompleteWithErrorTextAndStatusMinusOne) {
    // The server's /drop route makes the transfer fail, so the job completes with an error rather
    // than a response.
    const int32_t dropped = int32_t(Real("http_get", {S(server.Url("/drop").c_str())}));
    const SResult r = Await(dropped);
    EXPECT_EQ(r.reals.at("status"), -1);
    EXPECT_FALSE(r.texts.at("result").empty());  // the client's error text
    EXPECT_TRUE(r.headers.empty());
    // A body beyond what the record can count fails rather than wrapping.
    HttpClient_SetBodyLimit(100);
    const int32_t big = int32_t(Real("http_get", {S(server.Url("/size/5000").c_str())}));
    const SResult b = Await(big);
    EXPECT_EQ(b.reals.at("status"), -1);
    EXPECT_EQ(b.reals.at("http_status"), 500);  // the 200 of a failed transfer becomes 500
    // The limit lives in the client, not in the fixture, so the test restores the large limit
    // itself for the tests that follow.
    HttpClient_SetBodyLimit(int64_t(INT32_MAX) - 1);
}

TEST_F(HttpBuiltins, GetReportsProgressWhileTheBodyArrives) {
    const int32_t id = int32_t(Real("http_get", {S(server.Url("/slow").c_str())}));
    std::vector<SResult> progress;
    // Each report seen lets the server send its next piece.
    server.ReleaseSlowPiece();
    const SResult r = Await(id, &progress, [](void* s) { static_cast<LoopbackHttpServer*>(s)->ReleaseSlowPiece(); },
                            &server);
    ASSERT_GE(progress.size(), 2u);
    // The first report already carries the announced length of 6000 bytes, before the body has
    // fully arrived.
    EXPECT_EQ(progress.front().reals["contentLength"], 6000);
    // Reports must grow strictly. Await already drops repeats, so this also checks that the
    // downloaded count never goes backwards.
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i].reals["sizeDownloaded"], progress[i - 1].reals["sizeDownloaded"]);
    EXPECT_LE(progress.back().reals["sizeDownloaded"], 6000);
    EXPECT_EQ(r.texts.at("result").size(), 6000u);
}

TEST_F(HttpBuiltins, BadUrlsQueueNothing) {
    for (const char* url : {"ftp://127.0.0.1/", "HTTP://127.0.0.1/", "Https://x/", "", "http:/x", "127.0.0.1"}) {
        EXPECT_EQ(Real("http_get", {S(url)}), -1) << url;
        EXPECT_EQ(Real("http_post_string", {S(url), S("a=1")}), -1) << url;
        EXPECT_EQ(Real("http_get_file", {S(url), S("f.txt")}), -1) << url;
        EXPECT_EQ(Real("http_request", {S(url), S("GET"), SValue::Real(-1), S("")}), -1) << url;
    }
    // No refused URL left a job behind on the list.
    EXPECT_EQ(g_pHttpHead, nullptr);
    // "https://" passes the check (the request itself is not made here).
    EXPECT_GE(Real("http_get", {S("https://127.0.0.1:1/")}), 0);
    EXPECT_EQ(Text("http_get_request_crossorigin", {}), "");
}

TEST_F(HttpBuiltins, PostSendsTheTextAsAForm) {
    const int32_t id = int32_t(Real("http_post_string", {S(server.Url("/echo").c_str()), S("a=1&b=two")}));
    EXPECT_EQ(Await(id).texts.at("result"), "a=1&b=two");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // The header is matched as a whole line with its CRLF, so a longer or differently cased value
    // would not match.
    EXPECT_NE(requests[0].headers.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
}

TEST_F(HttpBuiltins, RequestHeadersAndContentLength) {
    struct Case {
        const char* contentLength;  // null: no entry
        bool bufferBody;            // else the string body "0123456789"
        const char* sentBody;
    } cases[] = {
        {"3", true, "012"},          // a 10-byte buffer sends 3 bytes
        {"3", false, "012"},         // so does a string
        {"100", false, "0123456789"},  // never past the text
        {"-4", false, "0123456789"},   // a negative length is ignored
        {nullptr, false, "0123456789"},
    };
    for (const Case& c : cases) {
        // A case with a null contentLength gets a map holding only X-One, which tests that no
        // Content-Length entry is needed.
        const int32_t map = c.contentLength ? HeaderMap({{"Content-Length", c.contentLength}, {"X-One", "1"}})
                                            : HeaderMap({{"X-One", "1"}});
        SValue body = S("0123456789");
        int buffer = -1;
        if (c.bufferBody) {
            buffer = Buffer_Create(10, 1, 1);
            Buffer_WriteData(buffer, reinterpret_cast<const uint8_t*>("0123456789"), 10);
            // A buffer body is passed as the buffer's index, a real, in place of the string.
            body = SValue::Real(buffer);
        }
        const int32_t id =
            int32_t(Real("http_request", {S(server.Url("/echo").c_str()), S("PUT"), SValue::Real(map), body}));
        const SResult r = Await(id);
        EXPECT_EQ(r.texts.at("result"), c.sentBody) << (c.contentLength ? c.contentLength : "none");
        const auto request = server.Requests().back();
        EXPECT_EQ(request.method, "PUT");
        EXPECT_EQ(request.body, c.sentBody);
        EXPECT_NE(request.headers.find("X-One: 1\r\n"), std::string::npos);
        // The Content-Length sent always equals the bytes actually sent. For example, "100" with
        // the 10-byte string goes out as "Content-Length: 10".
        EXPECT_NE(request.headers.find("Content-Length: " + std::to_string(strlen(c.sentBody)) + "\r\n"),
                  std::string::npos);
        DsMap_Destroy(map);
        if (buffer >= 0) Buffer_Free(buffer);
    }
}

TEST_F(HttpBuiltins, EmptyBufferReceivesTheResponse) {
    // The buffer starts empty and may grow, so the whole 300-byte body has to be appended.
    const int buffer = Buffer_Create(0, 1 /* grow */, 1);
    const int32_t id = int32_t(
        Real("http_request", {S(server.Url("/size/300").c_str()), S("GET"), SValue::Real(-1), SValue::Real(buffer)}));
    const SResult r = Await(id);
    EXPECT_EQ(r.keys, (std::vector<std::string>{"contentLength", "http_status", "id", "response_headers", "result",
                                                "sizeDownloaded", "status", "url"}));
    EXPECT_EQ(r.reals.at("contentLength"), 300);
    EXPECT_EQ(r.reals.at("sizeDownloaded"), 300);
    // For a buffer target, result is a real rather than text: the buffer's seek position once the
    // body is written.
    EXPECT_EQ(r.reals.at("result"), 300);  // the seek position after the body
    EXPECT_EQ(r.reals.at("status"), 0);
    // The body's last byte lands at index 299, which shows it was written from the buffer's start.
    EXPECT_EQ(Buffer_Get(buffer)->Data()[299], 'x');
    Buffer_Free(buffer);
}

TEST_F(HttpBuiltins, GetFileMakesItsFoldersAndSavesTheBody) {
    const int32_t id = int32_t(Real("http_get_file", {S(server.Url("/text").c_str()), S("one/two/page.txt")}));
    // The folders exist as soon as the request is queued.
    EXPECT_TRUE(std::filesystem::is_directory(save.path + "/one/two"));
    const SResult r = Await(id);
    // The result names the full saved path under the save folder, not the relative name the
    // request was given.
    EXPECT_EQ(r.texts.at("result"), save.path + "/one/two/page.txt");
    EXPECT_EQ(r.reals.at("status"), 0);
    std::ifstream file(save.path + "/one/two/page.txt");
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "hello");
}

}  // namespace
