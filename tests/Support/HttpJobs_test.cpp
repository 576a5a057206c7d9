// The asynchronous job list's records: creation, ids, the client's progress and
// completion reports and the response-header parsing.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "Code/Code_Array.h"
#include "IO/iPad/LoadSave_Async.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_HttpJobs.h"

namespace {

class HttpJobs : public testing::Test {
protected:
    void TearDown() override {
        Http_FreeAll();
        DsMap_FreeAll();
    }
    static std::map<std::string, std::string> Headers(const HTTP_REQ_CONTEXT* job) {
        std::map<std::string, std::string> out;
        for (const SDsMapEntry* e : DsMap_Get(job->headerMap)->Entries())
            out[e->key.pString->text] = e->value.pString->text;
        return out;
    }
};

TEST_F(HttpJobs, CreationGivesTheRecordItsStartingValues) {
    HTTP_REQ_CONTEXT* a = Http_CreateJob("http://a/", 16, nullptr, nullptr, nullptr, false);
    HTTP_REQ_CONTEXT* b = Http_CreateJob(nullptr, 0, nullptr, nullptr, nullptr, false);
    HTTP_REQ_CONTEXT* c = Http_CreateJob("http://c/", 0, nullptr, nullptr, nullptr, true);
    // Ids count up through the whole run (earlier tests took theirs).
    EXPECT_GE(a->id, 0);
    EXPECT_EQ(b->id, a->id + 1);
    EXPECT_EQ(c->id, a->id + 2);
    // b went to the head, c to the tail.
    EXPECT_EQ(g_pHttpHead, b);
    EXPECT_EQ(b->pNext, a);
    EXPECT_EQ(a->pNext, c);
    EXPECT_EQ(a->state, HTTP_STATE_CREATED);
    EXPECT_EQ(a->httpStatus, 200);
    EXPECT_EQ(a->contentLength, -1);
    EXPECT_EQ(a->sizeDownloaded, 0);
    EXPECT_EQ(a->bodyCapacity, 16);
    EXPECT_EQ(a->body[15], 0xFF);
    EXPECT_EQ(b->body, nullptr);
    EXPECT_TRUE(b->url.empty());
    ASSERT_NE(DsMap_Get(a->headerMap), nullptr);
    EXPECT_NE(a->headerMap, b->headerMap);
    // The header map goes with its job.
    const int32_t headers = a->headerMap;
    Http_FreeAll();
    EXPECT_EQ(DsMap_Get(headers), nullptr);
    EXPECT_EQ(DsMap_CountLive(), 0);
}

TEST_F(HttpJobs, ResponseHeadersParse) {
    struct Case {
        const char* text;
        std::map<std::string, std::string> expected;
    } cases[] = {
        {"Content-Type: text/html\r\n\r\nX-A: 1\r\nbroken\r\n", {{"Content-Type", "text/html"}, {"X-A", "1"}}},
        {"A: 1\r\nA: 2\r\n", {{"A", "1"}}},                 // the first of a repeated name stays
        {"A: b: c\n\n\rB:x\r", {{"A", "b: c"}}},            // cut at every CR/LF run; no ": " no entry
        {"", {}},
        {"\r\n\r\n", {}},
        {"K: \r\n", {{"K", ""}}},
    };
    for (const Case& c : cases) {
        HTTP_REQ_CONTEXT* job = Http_CreateJob("http://h/", 0, nullptr, nullptr, nullptr, false);
        std::string text = c.text;
        Http_ParseResponseHeaders(job, text.data());
        EXPECT_EQ(Headers(job), c.expected) << c.text;
    }
}

TEST_F(HttpJobs, ClientReportsUpdateTheJobsOfTheirId) {
    HTTP_REQ_CONTEXT* job = Http_CreateJob("http://h/", 131072, nullptr, nullptr, nullptr, false);
    LoadSave_HttpRequestProgress(job->id, 5, 3);
    LoadSave_HttpRequestProgress(job->id, 5, 2);
    EXPECT_EQ(job->state, HTTP_STATE_IN_PROGRESS);
    EXPECT_EQ(job->sizeDownloaded, 5);
    EXPECT_EQ(job->contentLength, 5);
    // Unknown ids change nothing.
    LoadSave_HttpRequestProgress(job->id + 7, 99, 99);
    LoadSave_HttpRequestCompleted(reinterpret_cast<const uint8_t*>("zz"), 404, "A: 1\r\n", job->id + 7, 2, "http://x/");
    EXPECT_EQ(job->sizeDownloaded, 5);
    EXPECT_EQ(job->state, HTTP_STATE_IN_PROGRESS);
    // A 5-byte body is kept with a zero byte after it and counted with it.
    LoadSave_HttpRequestCompleted(reinterpret_cast<const uint8_t*>("abcde"), 201, "A: 1\r\nbroken\r\n", job->id, 5,
                                  "http://final/");
    EXPECT_EQ(job->state, HTTP_STATE_COMPLETE);
    EXPECT_EQ(job->httpStatus, 201);
    EXPECT_EQ(job->sizeDownloaded, 6);
    EXPECT_EQ(job->bodyCapacity, 6);
    EXPECT_EQ(memcmp(job->body, "abcde", 6), 0);
    EXPECT_EQ(job->url, "http://final/");
    EXPECT_EQ(Headers(job), (std::map<std::string, std::string>{{"A", "1"}}));
}

TEST_F(HttpJobs, PostedEventsKeepTheirOrder) {
    Http_CreateJob("http://h/", 0, nullptr, nullptr, nullptr, false);
    const int32_t mapA = DsMap_Create(), mapB = DsMap_Create();
    LoadSave_PostAsyncEvent(mapA, 70);
    LoadSave_PostAsyncEvent(mapB, 75);
    // Both at the tail, in posting order, and done at once.
    HTTP_REQ_CONTEXT* first = g_pHttpHead->pNext;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->pNext, nullptr);
    EXPECT_EQ(first->state, HTTP_STATE_COMPLETE);
    int32_t map = -1;
    EXPECT_EQ(first->post(first, first->pData, &map), 70);
    EXPECT_EQ(map, mapA);
    EXPECT_EQ(first->pNext->post(first->pNext, first->pNext->pData, &map), 75);
    EXPECT_EQ(map, mapB);
    EXPECT_EQ(first->pNext->id, first->id + 1);
}

}  // namespace
