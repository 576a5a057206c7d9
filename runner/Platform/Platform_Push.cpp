/*
 * Registers the push_* built-ins, which reach the device only through an installed SPushHost.
 * Results from any thread go into a queue guarded by a mutex. The mutex exists only if push was on
 * when InitPushFunctions ran. DispatchPushEvents takes the whole queue under the lock and raises
 * one asynchronous push event per entry with a temporary map. A cursor shared by the first, next
 * and cancel built-ins walks local notifications by index.
 */
#include "Platform/Platform_Push.h"

#include <memory>
#include <string>
#include <vector>

#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_Date.h"
#include "Platform/DebugConsole.h"
#include "Platform/Mutex.h"
#include "Run/Run_Async.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsMap.h"

namespace {

// A status of 0 files the text under "error" when the event is built.
struct SPushEntry {
    int32_t status;
    int32_t kind;
    std::string text;
};

bool s_enabled = false;
// Whether this exists decides whether results are queued and dispatched at all.
std::unique_ptr<Mutex> s_queueMutex;  // "PushQMutex", made only when push is on
std::vector<SPushEntry> s_queue;
int32_t s_cursor = 0;
const SPushHost* s_host = nullptr;

const char* const kKindNames[] = {"register", "remote", "local"};

int32_t GetLocal(int32_t index) {
    return s_host && s_host->getLocalNotification ? s_host->getLocalNotification(index) : 0;
}

// Argument 0 is a map id; a negative id is skipped. The map is cleared under the data-structure
// lock.
void ClearMapArgument(const SValue* args) {
    const int32_t map = KLGI32(args, 0);
    if (map < 0) return;
    DsMutexLock ds;
    if (CDsMap* m = DsMap_Get(map)) m->Clear();
}

void F_push_local_notification(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    if (!s_enabled) {
        g_pDebugConsole->Output("Push notifications have not been enabled\n");
        result.SetReal(0);
        return;
    }
    // A nonzero Date_FixedTime replaces the clock. The date difference is in days: a target half a
    // day ahead gives 43200 seconds. Negative or NaN delays become 0, and the value is capped so
    // the int32 cast is defined.
    const int64_t now = Date_FixedTime ? int64_t(Date_FixedTime) : int64_t(time(nullptr));
    double seconds = (KLGR(args, 0) - Date_FromSeconds(now)) * 86400.0;
    if (!(seconds >= 0.0)) seconds = 0.0;
    if (seconds > 2147483647.0) seconds = 2147483647.0;
    g_pDebugConsole->Output("Scheduled local notification in %d seconds\n", int32_t(seconds));
    const char* title = KLGS(args, 1);
    const char* message = KLGS(args, 2);
    const char* data = KLGS(args, 3);
    Push_PostLocalNotification(title ? title : "", message ? message : "", data ? data : "", int32_t(seconds));
    result.SetReal(1);
}

void F_push_get_first_local_notification(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    ClearMapArgument(args);
    // Restarts the walk. The index is returned when the host reports an entry there, else -1.
    s_cursor = 0;
    result.SetReal(GetLocal(s_cursor) ? s_cursor : -1);
}

void F_push_get_next_local_notification(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    ClearMapArgument(args);
    // Advances even after a previous -1.
    ++s_cursor;
    result.SetReal(GetLocal(s_cursor) ? s_cursor : -1);
}

void F_push_cancel_local_notification(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const int32_t answer =
        s_host && s_host->cancelLocalNotification ? s_host->cancelLocalNotification(KLGI32(args, 0)) : 0;
    // After a successful cancel, the next push_get_next_local_notification reads the same index
    // again.
    if (answer) --s_cursor;
    result.SetReal(answer);
}

void F_push_get_application_badge_number(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetReal(s_host && s_host->getApplicationBadgeNumber ? s_host->getApplicationBadgeNumber() : 0);
}

void F_push_set_application_badge_number(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    if (s_host && s_host->setApplicationBadgeNumber) s_host->setApplicationBadgeNumber(KLGI32(args, 0));
    // Always answers -1, with or without a host.
    result.SetReal(-1);
}

}  // namespace

void Push_SetHost(const SPushHost* host) { s_host = host; }
void Push_SetEnabled(bool on) { s_enabled = on; }
bool Push_Enabled() { return s_enabled; }

void InitPushFunctions() {
    g_pDebugConsole->Output("InitPushFunctions...\n");
    // Created at most once, and only if push is already on here; turning it on later queues
    // nothing.
    if (s_enabled && !s_queueMutex) s_queueMutex = std::make_unique<Mutex>("PushQMutex");
    Code_RegisterBuiltin("push_local_notification", F_push_local_notification, 4);
    Code_RegisterBuiltin("push_get_first_local_notification", F_push_get_first_local_notification, 1);
    Code_RegisterBuiltin("push_get_next_local_notification", F_push_get_next_local_notification, 1);
    Code_RegisterBuiltin("push_cancel_local_notification", F_push_cancel_local_notification, 1);
    Code_RegisterBuiltin("push_get_application_badge_number", F_push_get_application_badge_number, 0);
    Code_RegisterBuiltin("push_set_application_badge_number", F_push_set_application_badge_number, 1);
}

void Push_QueueResult(int32_t status, int32_t kind, const char* text) {
    if (!s_queueMutex) return;
    MutexLock lock(*s_queueMutex);
    s_queue.push_back(SPushEntry{status, kind, text ? text : ""});
}

// The queue is swapped out under the lock and the lock is released before events run. Threads
// queueing meanwhile are not blocked, and their results wait for the next call.
void DispatchPushEvents() {
    if (!s_queueMutex) return;
    std::vector<SPushEntry> entries;
    {
        MutexLock lock(*s_queueMutex);
        if (s_queue.empty()) return;
        entries.swap(s_queue);
    }
    g_pDebugConsole->Output("dispatching push events...\n");
    {
        DsMutexLock ds;
        const char* none = nullptr;
        for (const SPushEntry& e : entries) {
            // Example: status 1, kind 0, text "abc" gives {type: "register", status: 1, reg_id:
            // "abc"}; an out-of-range kind gives type "".
            const char* kind = e.kind >= 0 && e.kind <= 2 ? kKindNames[e.kind] : "";
            const char* textKey = e.status == 0 ? "error" : e.kind == 0 ? "reg_id" : "data";
            const int32_t map = DsMap_CreateFromPairs(3, "type", 0.0, kind, "status", double(e.status), none, textKey,
                                                      0.0, e.text.c_str());
            // The handler reads the map through Run_AsyncLoad; the map is destroyed right after,
            // and Run_AsyncLoad reset to -1.
            Run_AsyncLoad = map;
            HandleAsyncEvent(ASYNC_PUSH);
            DsMap_Destroy(map);
            Run_AsyncLoad = -1;
        }
    }
    // Runs after every dispatch that had entries.
    if (s_host && s_host->clearLocalNotifications) s_host->clearLocalNotifications();
}

void Push_PostLocalNotification(const char* title, const char* message, const char* data, int32_t seconds) {
    g_pDebugConsole->Output("Post Local Notification in %d seconds: %s\n", seconds, message);
    if (s_host && s_host->sendLocalNotification) s_host->sendLocalNotification(double(seconds), title, message, data);
}

// Keeps the mutex and the switch, so queueing continues afterwards.
void Push_Reset() {
    if (s_queueMutex) {
        MutexLock lock(*s_queueMutex);
        s_queue.clear();
    }
    s_cursor = 0;
}
