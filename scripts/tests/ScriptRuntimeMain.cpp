// main() of the test programs of scripts that use only the class library:
// the runtime starts once, then every test runs on the main thread.

#include "scripts/tests/ScriptRuntime.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!app_scripts::testing::StartScriptRuntime())
        return 1;
    const int result = RUN_ALL_TESTS();
    app_scripts::testing::StopScriptRuntime();
    return result;
}
