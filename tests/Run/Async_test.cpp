// Asynchronous results: jobs of the job list become Other events with their
// result map as async_load, and the map and the job are gone afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EventRecorder.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_Async.h"
#include "Run/Run_Lists.h"
#include "Run/Run_State.h"
#include "Code/Code_Array.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_HttpJobs.h"

namespace {

// What an asynchronous event saw of its result.
struct SSeen {
    CInstance* self;
    int32_t subtype;
    int32_t map;
    std::string url;     // "url" of the map, "" when absent
    double status;       // "status", -99 when absent
};
// Filled by SeeResult, one entry per delivered event, in the order the events ran.
std::vector<SSeen> s_seen;
std::vector<std::string> s_log;  // callback order

// Body of routine 1. It copies what the event sees while it runs, because the map behind
// Run_AsyncLoad is destroyed after the event. If there is no map, or no url or status key, the
// defaults "" and -99 are kept.
void SeeResult(CInstance* self, CInstance*) {
    SSeen s{self, Run_CurrentEvent.subtype, Run_AsyncLoad, "", -99.0};
    if (const CDsMap* map = DsMap_Get(Run_AsyncLoad)) {
        if (const SDsMapEntry* e = map->Find("url")) s.url = e->value.pString->text;
        if (const SDsMapEntry* e = map->Find("status")) s.status = e->value.real;
    }
    s_seen.push_back(s);
}

// Job data: the subtype its post callback answers.
struct SJobData {
    std::string name;
    int32_t subtype;
    // Whether Post builds a result map; when false, *asyncLoad is left as the caller set it.
    bool makeMap;
};

void PerFrame(HTTP_REQ_CONTEXT*, void* data) { s_log.push_back("frame " + static_cast<SJobData*>(data)->name); }

// Post callback of a completed job. When asked, it builds the result map in *asyncLoad with the
// job's url and a status of 0. It returns the subtype that the job's Other event is raised with.
int32_t Post(HTTP_REQ_CONTEXT* job, void* data, int32_t* asyncLoad) {
    auto* d = static_cast<SJobData*>(data);
    s_log.push_back("post " + d->name);
    if (d->makeMap) {
        *asyncLoad = DsMap_Create();
        DsMap_Get(*asyncLoad)->AddNamed("url", job->url.c_str(), 0.0);
        DsMap_Get(*asyncLoad)->AddNamed("status", nullptr, 0.0);
    }
    return d->subtype;
}

// The job's data is freed here, after its name has been logged.
void Cleanup(HTTP_REQ_CONTEXT*, void* data) {
    auto* d = static_cast<SJobData*>(data);
    s_log.push_back("cleanup " + d->name);
    delete d;
}

HTTP_REQ_CONTEXT* Job(const std::string& name, int32_t state, int32_t subtype = ASYNC_HTTP, bool withPost = true,
                      bool makeMap = true) {
    auto* job = new HTTP_REQ_CONTEXT;
    job->state = state;
    job->perFrame = PerFrame;
    job->post = withPost ? Post : nullptr;
    job->cleanup = Cleanup;
    job->pData = new SJobData{name, subtype, makeMap};
    job->url = "http://host/" + name;
    // Jobs are delivered in the order they are added here, as the first test checks with a before
    // b.
    Http_AddJob(job);
    return job;
}

class AsyncDelivery : public testing::Test {
protected:
    void SetUp() override {
        EventRecorder_Install();
        EventRecorder_SetRoutine(1, SeeResult);
        object = world.AddObject("o");
        // Subtypes 60 to 75 are all bound to routine 1, the same range that
        // OnlyTheAsynchronousSubtypesAreDelivered probes. The event lists are built once here,
        // before the instance is created.
        for (int32_t subtype = 60; subtype <= 75; ++subtype) AddOwnEvent(object, EVENT_OTHER, subtype, 1);
        Object_BuildEventLists();
        instance = world.Create(object);
        s_seen.clear();
        s_log.clear();
    }
    void TearDown() override {
        // Jobs still in the list, such as idle or unfinished ones, are freed first, then every map
        // that is left.
        Http_FreeAll();
        DsMap_FreeAll();
        EventRecorder_Remove();
    }
    CInstanceWorld world;
    int32_t object = -1;
    CInstance* instance = nullptr;
};

TEST_F(AsyncDelivery, TwoFinishedRequestsGiveTwoEventsInListOrderEachWithItsOwnMap) {
    Job("a", HTTP_STATE_COMPLETE);
    Job("b", HTTP_STATE_COMPLETE);
    Async_DeliverResults();

    ASSERT_EQ(s_seen.size(), 2u);
    EXPECT_EQ(s_seen[0].url, "http://host/a");
    EXPECT_EQ(s_seen[1].url, "http://host/b");
    for (const SSeen& s : s_seen) {
        EXPECT_EQ(s.self, instance);
        EXPECT_EQ(s.subtype, ASYNC_HTTP);
        EXPECT_GE(s.map, 0);
        // The map's index is still valid while the event runs, but the map is gone once delivery
        // returns.
        EXPECT_EQ(DsMap_Get(s.map), nullptr) << "the map lives only for its event";
    }
    EXPECT_EQ(Run_AsyncLoad, -1);
    EXPECT_EQ(DsMap_Count(), 0);
    EXPECT_EQ(g_pHttpHead, nullptr);
    // Each job goes through perFrame, post and cleanup before the next job starts.
    EXPECT_EQ(s_log, (std::vector<std::string>{"frame a", "post a", "cleanup a", "frame b", "post b", "cleanup b"}));
}

TEST_F(AsyncDelivery, AJobInProgressReportsOncePerStepThenCompletes) {
    HTTP_REQ_CONTEXT* slow = Job("slow", HTTP_STATE_IN_PROGRESS);
    slow->id = 7;
    slow->contentLength = 100;
    slow->sizeDownloaded = 40;
    Job("quick", HTTP_STATE_COMPLETE);  // finishing after it must not repeat its progress event

    Async_DeliverResults();
    ASSERT_EQ(s_seen.size(), 2u);
    // Post is never called for slow, as the log shows, so its progress map comes from the delivery
    // itself. It carries status 1, and slow comes before quick because it is first in the list.
    EXPECT_EQ(s_seen[0].status, 1.0);
    EXPECT_EQ(s_seen[0].url, "http://host/slow");
    EXPECT_EQ(s_seen[1].url, "http://host/quick");
    EXPECT_EQ(s_log, (std::vector<std::string>{"frame slow", "frame quick", "post quick", "cleanup quick"}));
    EXPECT_EQ(DsMap_Count(), 0);

    s_seen.clear();
    Async_DeliverResults();
    ASSERT_EQ(s_seen.size(), 1u);
    // A job still in progress raises a progress event again on each delivery, and stays in the
    // list.
    EXPECT_EQ(s_seen[0].status, 1.0);

    s_seen.clear();
    slow->state = HTTP_STATE_COMPLETE;
    Async_DeliverResults();
    ASSERT_EQ(s_seen.size(), 1u);
    // Once complete, the job goes through Post, whose map has status 0, and the list is left
    // empty.
    EXPECT_EQ(s_seen[0].status, 0.0);
    EXPECT_EQ(g_pHttpHead, nullptr);
}

TEST_F(AsyncDelivery, TheProgressMapCarriesTheRequestFigures) {
    static std::vector<double> figures;
    figures.clear();
    // The routine must be a plain function, so the lambda captures nothing and writes into the
    // static vector.
    EventRecorder_SetRoutine(2, [](CInstance*, CInstance*) {
        const CDsMap* map = DsMap_Get(Run_AsyncLoad);
        for (const char* key : {"id", "status", "contentLength", "sizeDownloaded"}) figures.push_back(map->Find(key)->value.real);
    });
    AddOwnEvent(object, EVENT_OTHER, ASYNC_HTTP, 2);
    HTTP_REQ_CONTEXT* job = Job("x", HTTP_STATE_IN_PROGRESS);
    job->id = 3;
    job->contentLength = 500;
    job->sizeDownloaded = 125;
    Async_DeliverResults();
    // The progress map holds the job's id, status 1, contentLength and sizeDownloaded, read in
    // that order.
    EXPECT_EQ(figures, (std::vector<double>{3.0, 1.0, 500.0, 125.0}));
}

TEST_F(AsyncDelivery, SilentAndInactiveJobs) {
    Job("nopost", HTTP_STATE_COMPLETE, ASYNC_HTTP, false);
    Job("low", HTTP_STATE_COMPLETE, 59, true, true);  // its map is still destroyed
    HTTP_REQ_CONTEXT* idle = Job("idle", HTTP_STATE_COMPLETE);
    idle->active = 0;
    Job("odd", 5);  // neither in progress nor complete: stays, no event
    Async_DeliverResults();
    EXPECT_TRUE(s_seen.empty());
    EXPECT_EQ(DsMap_Count(), 0);
    // Only idle and odd remain, in that order. nopost and low were completed and removed even
    // though neither raised an event.
    ASSERT_NE(g_pHttpHead, nullptr);
    EXPECT_EQ(g_pHttpHead, idle);
    ASSERT_NE(g_pHttpHead->pNext, nullptr);
    EXPECT_EQ(g_pHttpHead->pNext->pNext, nullptr);
}

TEST_F(AsyncDelivery, OnlyTheAsynchronousSubtypesAreDelivered) {
    for (int32_t subtype : {58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76}) {
        s_seen.clear();
        HandleAsyncEvent(subtype);
        // Of 58 to 76, only 60 to 75 except 65 and 68 reach the instance.
        const bool delivered = subtype >= 60 && subtype <= 75 && subtype != 65 && subtype != 68;
        EXPECT_EQ(s_seen.size(), delivered ? 1u : 0u) << subtype;
    }
}

TEST_F(AsyncDelivery, AnInstanceMadeByTheEventDoesNotReceiveItThisStep) {
    // Statics let the capture-free routine reach the fixture's world and object.
    static CInstanceWorld* s_world;
    static int32_t s_object;
    s_world = &world;
    s_object = object;
    EventRecorder_SetRoutine(3, [](CInstance* self, CInstance* other) {
        SeeResult(self, other);
        s_world->Create(s_object);
    });
    AddOwnEvent(object, EVENT_OTHER, ASYNC_DIALOG, 3);
    HandleAsyncEvent(ASYNC_DIALOG);
    EXPECT_EQ(s_seen.size(), 1u);
    s_seen.clear();
    HandleAsyncEvent(ASYNC_DIALOG);
    // The instance made during the first delivery gets the second one, which makes two receivers.
    EXPECT_EQ(s_seen.size(), 2u);
}

TEST_F(AsyncDelivery, EventsRunWhileARoomChangeIsPendingAndMayAddJobs) {
    EventRecorder_SetRoutine(4, [](CInstance* self, CInstance* other) {
        SeeResult(self, other);
        Job("follow-up", HTTP_STATE_COMPLETE, ASYNC_SAVE_LOAD);  // takes the locks the phase holds
    });
    AddOwnEvent(object, EVENT_OTHER, ASYNC_CLOUD, 4);
    Run_PendingRoom = 3;
    Job("first", HTTP_STATE_COMPLETE, ASYNC_CLOUD);
    Async_DeliverResults();
    Run_PendingRoom = ROOM_NONE;
    // The job added from inside the first event is delivered in the same call, after it, although
    // a room change is pending, and the list ends empty.
    ASSERT_EQ(s_seen.size(), 2u);
    EXPECT_EQ(s_seen[0].subtype, ASYNC_CLOUD);
    EXPECT_EQ(s_seen[1].subtype, ASYNC_SAVE_LOAD);
    EXPECT_EQ(g_pHttpHead, nullptr);
}

}  // namespace
