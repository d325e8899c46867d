// main() of the subsystem test programs: the tests run on an initialised
// runtime, the way engine code runs in the player.
#include <gtest/gtest.h>

#include "Testing/TestSupport.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    OrvexTestRuntimeInitialize();
    int result = RUN_ALL_TESTS();
    OrvexTestRuntimeCleanup();
    return result;
}
