// The collector from a fresh process: nothing but the runtime's start on the
// main thread brings it up. A started collector stays for the process, so each
// test runs in a process started afresh for it.

#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/tests/ZemblaTestSupport.h"
#include "Testing/FreshProcess.h"

#include <gc/gc.h>
#include <gtest/gtest.h>

#include <thread>

TEST(CollectorStart, HandlesAskedForBeforeTheRuntimeStartsAreRefused)
{
    EXPECT_IN_A_FRESH_PROCESS(
        []
        {
            uint32_t handle = 1;
            std::thread early([&] { handle = zembla_gchandle_new(nullptr, false); });
            early.join();
            EXPECT_EQ(handle, 0u);
            EXPECT_EQ(GC_is_init_called(), 0);
        });
}

TEST(CollectorStart, RuntimeStartOffTheMainThreadIsRefused)
{
    EXPECT_IN_A_FRESH_PROCESS(
        []
        {
            zembla::Domain* domain = reinterpret_cast<zembla::Domain*>(1);
            std::thread starter([&] { domain = zembla_init("ZEMBLA Root Domain", "v2.0.50727"); });
            starter.join();
            EXPECT_EQ(domain, nullptr);
            EXPECT_NE(
                zembla::testing::TakeRuntimeErrors().find("the collector must be started on the main thread"),
                std::string::npos);
            EXPECT_EQ(GC_is_init_called(), 0);
        });
}

TEST(CollectorStart, RuntimeStartOnTheMainThreadStartsTheCollector)
{
    EXPECT_IN_A_FRESH_PROCESS(
        []
        {
            ASSERT_NE(zembla_init("ZEMBLA Root Domain", "v2.0.50727"), nullptr)
                << zembla::testing::TakeRuntimeErrors();
            EXPECT_NE(GC_is_init_called(), 0);
            EXPECT_TRUE(zembla_thread_is_main());
            zembla::Object* text = reinterpret_cast<zembla::Object*>(zembla_string_new("kept"));
            const uint32_t handle = zembla_gchandle_new(text, false);
            EXPECT_NE(handle, 0u);
            EXPECT_EQ(zembla_gchandle_get_target(handle), text);
            zembla_gchandle_free(handle);
            zembla_cleanup();
        });
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Static, so that it goes also when a test's own process exits.
    static zembla::testing::TemporaryDataFolder data({"mscorlib.dll", "OrvexEngine.dll", "AppScripts.dll"});
    zembla_set_error_handler(&zembla::testing::RecordRuntimeError);
    zembla_set_data_dir(data.Path().c_str());
    return RUN_ALL_TESTS();
}
