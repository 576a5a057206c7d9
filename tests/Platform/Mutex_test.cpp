/*
 * Checks that Mutex lets its owning thread lock twice, with two unlocks, and that MutexLock keeps
 * two threads' 100000 increments each from being lost.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Platform/Mutex.h"

TEST(Mutex, IsRecursiveAndExcludesOtherThreads) {
    Mutex m("TestMutex");
    ASSERT_TRUE(m.Lock());
    ASSERT_TRUE(m.Lock());  // same thread re-enters
    m.Unlock();
    m.Unlock();

    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 100000; ++i) {
            MutexLock lock(m);
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 200000);
}
