/*
 * Checks the device services of the iOS runtime: model and network lookups, URL opening, digests,
 * string conversion, a semaphore, notification listeners, the vendor identifier and bundle texts.
 * Many tests first set the state of the ios layer, such as its hardware model, reachability or
 * bundle path, then call the runtime function and compare. That state belongs to the whole
 * process, so tests put it back or set it to a known value when they finish. The two tests that
 * need files work in a fresh temporary directory and remove it at the end.
 */
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Platform/iOS/UIKit/Application.h"
#include "Platform/iOS/UIKit/Device.h"
#include "Runtime/Foundation/Platform/PlatformSemaphore.h"
#include "Runtime/iOS/Device/DeviceServices.h"
#include "Runtime/iOS/Utility/PlatformUtility.h"

namespace
{
TEST(DeviceServices, ModelsGiveTheirGenerationAndScreenDensity)
{
    // Density is looked up by generation, not by model, so each row covers two separate steps:
    // "iPhone7,1" gives 22, and 22 gives 401. A model that is not known gives generation 0, and
    // that has density 0.
    const struct
    {
        const char* model;
        int generation;
        float dpi;
    } cases[] = {
        {"iPad6,7", 27, 264.0f},      {"iPad6,3", 28, 326.0f},
        {"iPad5,1", 10002, 264.0f},   {"iPad5,3", 24, 264.0f},
        {"iPhone5,3", 17, 326.0f},    {"iPhone5,1", 13, 326.0f},
        {"iPhone7,1", 22, 401.0f},    {"iPhone7,2", 21, 326.0f},
        {"iPhone9,1", 10001, 326.0f}, {"iPhone2,1", 3, 163.0f},
        {"iPod4,1", 9, 326.0f},       {"iPod4,2", 10003, 326.0f},
        {"iPad2,5", 15, 163.0f},      {"iPad4,7", 23, 326.0f},
        {"Watch1,1", 0, 0.0f},        {"", 0, 0.0f},
    };
    for (const auto& test : cases)
    {
        EXPECT_EQ(DeviceGenerationForModel(test.model), test.generation) << test.model;
        // Passes the expected generation instead of the one just computed, so a wrong model lookup
        // does not also fail this check. Exact comparison works because these whole numbers have
        // exact float values.
        EXPECT_EQ(DeviceDPIForGeneration(test.generation), test.dpi) << test.model;
    }
}

TEST(DeviceServices, ReachabilityFollowsTheNetworkFlags)
{
    EXPECT_EQ(ReachabilityForFlags(true, ios::kReachable), 2);
    EXPECT_EQ(ReachabilityForFlags(true, ios::kReachable | ios::kIsWWAN), 1);
    // The cellular flag outweighs the required connection: with it the answer stays 1, while the
    // next line, the same flags without it, gives 0.
    EXPECT_EQ(ReachabilityForFlags(true, ios::kReachable | ios::kIsWWAN | ios::kConnectionRequired), 1);
    EXPECT_EQ(ReachabilityForFlags(true, ios::kReachable | ios::kConnectionRequired), 0);
    EXPECT_EQ(ReachabilityForFlags(true, 0), 0);
    // When the first argument is false the flags do not count, not even the reachable one.
    EXPECT_EQ(ReachabilityForFlags(false, ios::kReachable), 0);

    const struct
    {
        ios::Reachability network;
        int expected;
    } cases[] = {
        {ios::Reachability::kWiFi, 2}, {ios::Reachability::kCellular, 1}, {ios::Reachability::kNone, 0}};
    for (const auto& test : cases)
    {
        ios::SetReachability(test.network);
        EXPECT_EQ(GetInternetReachability(), test.expected);
    }
    ios::SetReachability(ios::Reachability::kWiFi);
}

TEST(DeviceServices, URLsAreRecordedNotOpenedAndVibrationPlaysItsSound)
{
    // The count covers the whole process, so the test compares against its value before the call.
    const int before = ios::GetOpenedURLCount();
    // The space and the semicolon must arrive unchanged: the text is recorded as one string, with
    // nothing split off or escaped.
    OpenURLWithApplication("https://example.org/a?b=1;rm -rf x");
    EXPECT_EQ(ios::GetOpenedURLCount(), before + 1);
    EXPECT_EQ(ios::GetLastOpenedURL(), "https://example.org/a?b=1;rm -rf x");
    VibrateDevice();
    EXPECT_EQ(ios::GetLastSystemSound(), 4095u);
}

TEST(DeviceServices, DeviceDescriptionsFollowTheSystemAndTheModel)
{
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): kept to restore; the next line changes it
    const std::string version = ios::GetSystemVersion();
    ios::SetSystemVersion("8.2");
    EXPECT_EQ(GetOSDescription(), "iOS 8.2");
    ios::SetSystemVersion(version.c_str());
    // A copy, because the next line changes the model and the old one is restored from here.
    const std::string model = ios::GetHardwareModel();
    ios::SetHardwareModel("iPad5,3");
    EXPECT_EQ(QueryHardwareModel(), "iPad5,3");
    ios::SetHardwareModel(model.c_str());
    struct utsname name;
    ASSERT_EQ(uname(&name), 0);
    // Compared with uname at run time, since the name depends on the machine that runs the tests.
    EXPECT_EQ(GetCPUArchitectureName(), name.machine);
    EXPECT_EQ(GetCPUFrequency(), 0);
}

TEST(DeviceServices, DigestsFollowTheirStandards)
{
    // Two lengths test the padding. 56 bytes plus the marker byte and the 8-byte length make 65,
    // one more than a 64-byte block, so a second block is needed. 1000000 bytes are exactly 15625
    // blocks, so the padding fills a block of its own.
    const struct
    {
        std::string message;
        const char* sha1;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(SHA1HexDigest(test.message.data(), test.message.size()), test.sha1) << test.message.size();

    uint8_t digest[16] = {};
    // The result is 16 raw bytes, not hex text as with SHA1HexDigest, so the caller's buffer must
    // hold 16.
    ASSERT_TRUE(ComputeMD5("abc", 3, digest));
    const uint8_t expected[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                  0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    EXPECT_EQ(0, std::memcmp(digest, expected, 16));
}

TEST(DeviceServices, StringsThatAreNotUTF8BecomeEmpty)
{
    EXPECT_EQ(UTF8ToNSString("caf\xc3\xa9"), "caf\xc3\xa9");
    EXPECT_EQ(UTF8ToNSString("\xff\xfe"), "");
    // One bad sequence empties the whole string: the valid "a" before it is lost too.
    EXPECT_EQ(UTF8ToNSString("a\xc3"), "") << "cut sequence";
    // These two bytes would decode to 0x2F, a slash, which UTF-8 must write as one byte.
    EXPECT_EQ(UTF8ToNSString("\xc0\xaf"), "") << "overlong";
    // Decodes to U+D800, a surrogate half that UTF-8 may not carry.
    EXPECT_EQ(UTF8ToNSString("\xed\xa0\x80"), "") << "surrogate";
    EXPECT_EQ(UTF8ToNSString(static_cast<const char*>(nullptr)), "");
    // U+1F600 lies beyond 16 bits and needs a surrogate pair in UTF-16, so it tests that four-byte
    // sequences survive.
    EXPECT_STREQ(NSStringToUTF8("\xf0\x9f\x98\x80").c_str(), "\xf0\x9f\x98\x80");
}

TEST(DeviceServices, ResetSemaphoreDropsPendingSignals)
{
    PlatformSemaphore semaphore;
    semaphore.Create();
    // Signals twice, so a reset that took away just one would leave the other to wake the waiter.
    semaphore.Signal();
    semaphore.Signal();
    semaphore.Reset();
    std::atomic<bool> woke{false};
    std::thread waiter(
        [&]
        {
            semaphore.WaitForSignal();
            woke = true;
        });
    // Gives the waiter time to get through on a leftover signal. A slow thread start cannot fail
    // the check, because the flag then simply stays false.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(woke.load()) << "the wait blocks after a reset";
    // Has to come before the join, which would otherwise wait forever for the blocked thread.
    semaphore.Signal();
    waiter.join();
    EXPECT_TRUE(woke.load());
    semaphore.Destroy();
}
} // namespace

#include "Runtime/iOS/Device/AppDelegateListener.h"

namespace
{
// At namespace scope because the handler below captures nothing.
int s_OpenedURLs = 0;

TEST(DeviceServices, AListenerIsRegisteredOnlyForTheEventsItAnswers)
{
    s_OpenedURLs = 0;
    AppDelegateListener listener;
    // Set before registering, because registration observes just the names whose handler is
    // present.
    listener.onOpenURL = [](AppDelegateListener*, const ios::Notification& notification)
    {
        ++s_OpenedURLs;
        EXPECT_EQ(notification.userInfo.at("url"), "orvex://sky");
    };
    RegisterAppDelegateListener(&listener);
    EXPECT_EQ(ios::ObservedNames(&listener), std::vector<std::string>{"kOrvexOnOpenURL"});
    // No handler answers this name, so it must leave the count alone. Only the next post raises it
    // to 1.
    ios::PostNotification({kOrvexDidReceiveLocalNotification, nullptr, {}});
    ios::PostNotification({kOrvexOnOpenURL, nullptr, {{"url", "orvex://sky"}}});
    EXPECT_EQ(s_OpenedURLs, 1);
    // The listener is a local object and has to be unregistered before it goes out of scope.
    UnregisterAppDelegateListener(&listener);
    EXPECT_TRUE(ios::ObservedNames(&listener).empty());
}
} // namespace

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
TEST(DeviceServices, VendorIdentifierIsMadeOnceAndKeptPrivate)
{
    // A writable array, because mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/orvex-vendor-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied because the setenv below may invalidate the pointer from getenv. The pointer is then
    // used only to tell an unset variable from an empty one.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("XDG_DATA_HOME", pattern, 1);

    const std::string first = ios::GetIdentifierForVendor();
    ASSERT_EQ(first.size(), 36u);
    // The text form of a UUID has 36 characters, 32 hex digits and 4 hyphens. Index 14 follows
    // groups of 8 and 4 digits with their hyphens and holds the version, 4 for a random one.
    EXPECT_EQ(first[14], '4');
    EXPECT_EQ(ios::GetIdentifierForVendor(), first);
    struct stat info = {};
    ASSERT_EQ(stat((std::string(pattern) + "/orvex3d/VendorIdentifier").c_str(), &info), 0);
    // The mask drops the file type bits. What remains must allow reading and writing to the owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A damaged file is replaced by a new identifier.
    std::ofstream(std::string(pattern) + "/orvex3d/VendorIdentifier") << "not an identifier";
    const std::string second = ios::GetIdentifierForVendor();
    EXPECT_EQ(second.size(), 36u);
    EXPECT_NE(second, first);

    if (previous != nullptr)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(pattern);
}
} // namespace

#include "Platform/iOS/Foundation/Bundle.h"

namespace
{
TEST(DeviceServices, InfoDictionaryTextsAreReadFromTheBundle)
{
    char pattern[] = "/tmp/orvex-bundle-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // The unnamed stream is destroyed at the end of this statement, which closes the file, so the
    // plist is complete before it is read.
    std::ofstream(std::string(pattern) + "/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>UILaunchStoryboardName</key><string>LaunchScreen-iPhone</string>"
           "<key>Orvex_LoadingActivityIndicatorStyle</key><integer>-1</integer></dict></plist>";
    ios::SetMainBundlePath(pattern);
    EXPECT_EQ(ios::GetInfoDictionaryString("UILaunchStoryboardName").value_or(""), "LaunchScreen-iPhone");
    // The key exists but holds an integer. It gives no value, just like the missing key below,
    // instead of the text "-1".
    EXPECT_FALSE(ios::GetInfoDictionaryString("Orvex_LoadingActivityIndicatorStyle")) << "not a text";
    EXPECT_FALSE(ios::GetInfoDictionaryString("Missing"));
    EXPECT_STREQ(GetLaunchStoryboardName(), "LaunchScreen-iPhone");
    ios::SetMainBundlePath(nullptr);
    // Finds nothing once the path is reset, so texts of the earlier bundle are not kept.
    EXPECT_FALSE(ios::GetInfoDictionaryString("UILaunchStoryboardName"));
    std::filesystem::remove_all(pattern);
}
} // namespace
