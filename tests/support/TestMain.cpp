// Shared test entry: the runtime is initialised as the runner does at start-up.
#include <gtest/gtest.h>

#include "Platform/MemoryManager.h"

int main(int argc, char** argv) {
    MemoryManager::Init();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
