// Push notifications: local notifications scheduled by scripts, the badge
// number, and the queue of registration and notification results that the
// asynchronous phase turns into Other event 71. One switch governs it all;
// nothing in this runner turns it on, and the delegate's notification
// messages only log or answer 0 unless a host is installed.
#pragma once
#include <cstdint>

// The application delegate's notification messages.
struct SPushHost {
    void (*sendLocalNotification)(double seconds, const char* title, const char* message, const char* data);
    int32_t (*getLocalNotification)(int32_t index);
    int32_t (*cancelLocalNotification)(int32_t id);
    int32_t (*getApplicationBadgeNumber)();
    void (*setApplicationBadgeNumber)(int32_t number);
    void (*clearLocalNotifications)();
};
void Push_SetHost(const SPushHost* host);

// The push switch (off at start).
void Push_SetEnabled(bool on);
bool Push_Enabled();

// Logs, makes "PushQMutex" and the queue when push is on, registers the six
// push_* built-ins.
void InitPushFunctions();
// Queues a result (kind 0 register, 1 remote, 2 local); any thread. Nothing
// when the queue does not exist (push was off at registration).
void Push_QueueResult(int32_t status, int32_t kind, const char* text);
// Posts every queued result as event 71, in queue order; first in the
// asynchronous phase.
void DispatchPushEvents();
void Push_PostLocalNotification(const char* title, const char* message, const char* data, int32_t seconds);
// Drops the queue's entries (game end and tests).
void Push_Reset();
