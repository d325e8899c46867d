#include "Runtime/Files/FileSystem/tests/FilesTestFixture.h"

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Testing/LogCapture.h"

#include <chrono>
#include <sched.h>
#include <string>
#include <thread>

namespace
{
class AsyncReadManagerTest : public FilesTest
{
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        CreateAsyncReadManager();
    }
    void TearDown() override
    {
        DestroyAsyncReadManager();
        FilesTest::TearDown();
    }

    int32_t ReadNow(const std::string& path, uint64_t offset, uint64_t size, void* buffer)
    {
        AsyncReadCommand command;
        command.path = path.c_str();
        command.offset = offset;
        command.size = size;
        command.buffer = buffer;
        AsyncReadRequest(command);
        AsyncReadWaitDone(command);
        return command.status;
    }

    std::string CachedPath(int slot) { return GetAsyncReadManager()->GetCachedPath(slot); }
};
} // namespace

TEST_F(AsyncReadManagerTest, ReadsARangeAndReportsShortReadsAsFailed)
{
    WriteFile("file", "0123456789");
    char buffer[16] = {};
    EXPECT_EQ(ReadNow(PathOf("file"), 3, 4, buffer), kAsyncReadDone);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    EXPECT_EQ(ReadNow(PathOf("file"), 0, 0, buffer), kAsyncReadDone);
    EXPECT_EQ(ReadNow(PathOf("file"), 8, 4, buffer), kAsyncReadFailed);
    EXPECT_EQ(std::string(buffer, 2), "89");
}

TEST_F(AsyncReadManagerTest, SixthFileEvictsTheLeastRecentlyUsedSlot)
{
    char buffer[1];
    for (int i = 0; i < 6; ++i)
    {
        std::string name = "file" + std::to_string(i);
        WriteFile(name.c_str(), "x");
        ASSERT_EQ(ReadNow(PathOf(name.c_str()), 0, 1, buffer), kAsyncReadDone);
    }
    EXPECT_EQ(CachedPath(0), PathOf("file5"));
    for (int slot = 1; slot < 5; ++slot)
        EXPECT_EQ(CachedPath(slot), PathOf(("file" + std::to_string(slot)).c_str()));

    ASSERT_EQ(ReadNow(PathOf("file0"), 0, 1, buffer), kAsyncReadDone);
    EXPECT_EQ(CachedPath(0), PathOf("file5"));
    EXPECT_EQ(CachedPath(1), PathOf("file0"));

    // A cached handle keeps reading the file it opened until it is closed.
    WriteFile("file0", "y");
    AsyncReadCloseCachedFile(PathOf("file0").c_str());
    EXPECT_EQ(CachedPath(1), "");
    ASSERT_EQ(ReadNow(PathOf("file0"), 0, 1, buffer), kAsyncReadDone);
    EXPECT_EQ(buffer[0], 'y');
}

TEST_F(AsyncReadManagerTest, MissingFileLogsOncePerAttemptAndFails)
{
    std::string missing = PathOf("missing");
    LogCapture capture;
    capture.Expect(("Could not open file " + missing + " for read").c_str(), 2);
    char buffer[1];
    EXPECT_EQ(ReadNow(missing, 0, 1, buffer), kAsyncReadFailed);
    EXPECT_EQ(ReadNow(missing, 0, 1, buffer), kAsyncReadFailed);
    for (int slot = 0; slot < AsyncReadManager::kCachedFileCount; ++slot)
        EXPECT_EQ(CachedPath(slot), "");
}

TEST_F(AsyncReadManagerTest, CommandKindsAndWaitingFromAnotherThread)
{
    AsyncReadCommand closeUncached;
    closeUncached.path = "/never/opened";
    closeUncached.kind = kAsyncReadKindCloseFile;
    AsyncReadRequest(closeUncached);
    AsyncReadWaitDone(closeUncached);
    EXPECT_EQ(closeUncached.status, kAsyncReadDone);
    AsyncReadWaitDone(closeUncached);

    AsyncReadCommand unknown;
    unknown.kind = 7;
    AsyncReadRequest(unknown);
    AsyncReadWaitDone(unknown);
    EXPECT_EQ(unknown.status, kAsyncReadFailed);

    WriteFile("file", "abcdef");
    char buffer[6];
    AsyncReadCommand read;
    read.path = PathOf("file").c_str();
    read.size = 6;
    read.buffer = buffer;
    AsyncReadRequest(read);
    std::thread waiter([&] { AsyncReadWaitDone(read); });
    waiter.join();
    EXPECT_EQ(read.status, kAsyncReadDone);
    EXPECT_EQ(std::string(buffer, 6), "abcdef");

    AsyncReadCommand closeAll;
    closeAll.kind = kAsyncReadKindCloseAllFiles;
    AsyncReadRequest(closeAll);
    AsyncReadWaitDone(closeAll);
    EXPECT_EQ(closeAll.status, kAsyncReadDone);
    EXPECT_EQ(CachedPath(0), "");
}

// Commands queued as one group are each read into their own buffer, a short
// read among them failing alone; a group of none queues nothing.
TEST_F(AsyncReadManagerTest, AGroupOfCommandsIsServedCommandByCommand)
{
    WriteFile("file", "0123456789");
    const std::string path = PathOf("file");
    const uint64_t offsets[] = {0, 4, 8};
    const uint64_t sizes[] = {4, 4, 4};
    char buffers[3][4] = {};
    AsyncReadCommand commands[3];
    AsyncReadCommand* group[3];
    for (int i = 0; i < 3; ++i)
    {
        commands[i].path = path.c_str();
        commands[i].offset = offsets[i];
        commands[i].size = sizes[i];
        commands[i].buffer = buffers[i];
        group[i] = &commands[i];
    }
    AsyncReadRequestGroup(group, 0);
    EXPECT_EQ(commands[0].status, kAsyncReadIdle);
    AsyncReadRequestGroup(group, 3);
    for (AsyncReadCommand& command : commands)
        AsyncReadWaitDone(command);
    EXPECT_EQ(commands[0].status, kAsyncReadDone);
    EXPECT_EQ(commands[1].status, kAsyncReadDone);
    EXPECT_EQ(commands[2].status, kAsyncReadFailed);
    EXPECT_EQ(std::string(buffers[0], 4), "0123");
    EXPECT_EQ(std::string(buffers[1], 4), "4567");
    EXPECT_EQ(std::string(buffers[2], 2), "89");
}

// A manager made on a thread held to one processor waits without polling:
// every read still completes, also when it is waited for from another thread.
TEST_F(AsyncReadManagerTest, ReadsCompleteOnASingleProcessor)
{
    cpu_set_t previous;
    ASSERT_EQ(sched_getaffinity(0, sizeof(previous), &previous), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    {
        if (CPU_ISSET(cpu, &previous))
        {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    DestroyAsyncReadManager();
    CreateAsyncReadManager();
    WriteFile("file", "0123456789");
    char buffer[4] = {};
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(ReadNow(PathOf("file"), 6, 4, buffer), kAsyncReadDone);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    AsyncReadCommand read;
    read.path = PathOf("file").c_str();
    read.size = 4;
    read.buffer = buffer;
    AsyncReadRequest(read);
    std::thread waiter([&] { AsyncReadWaitDone(read); });
    waiter.join();
    EXPECT_EQ(read.status, kAsyncReadDone);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // The reader thread keeps the one processor: the manager is made again
    // with the processors restored, for the fixture to destroy.
    EXPECT_EQ(sched_setaffinity(0, sizeof(previous), &previous), 0);
    DestroyAsyncReadManager();
    CreateAsyncReadManager();
}

// A caller that sees its command's status change may return at once and reuse
// the command's memory: the reader thread must be done with the command by then.
TEST_F(AsyncReadManagerTest, CallerMayFreeItsCommandAsSoonAsTheStatusIsPublished)
{
    for (int i = 0; i < 2000; ++i)
    {
        AsyncReadCommand* command = new AsyncReadCommand;
        command->path = "/never/opened";
        command->kind = kAsyncReadKindCloseFile;
        AsyncReadRequest(*command);
        while (__atomic_load_n(&command->status, __ATOMIC_ACQUIRE) == kAsyncReadPending)
        {
        }
        EXPECT_EQ(command->status, kAsyncReadDone);
        delete command;
    }
}

// A request made while the reader is still awake after its last batch, just
// as it goes to sleep, or long after it fell asleep is each served: no
// wake-up is lost between the reader's last look at the list and its sleep.
TEST_F(AsyncReadManagerTest, RequestsAtAnyPauseAfterTheLastAreServed)
{
    WriteFile("file", "0123456789");
    const std::string path = PathOf("file");
    const int pausesMicroseconds[] = {0, 1, 5, 20, 60, 200, 1000, 5000};
    for (int round = 0; round < 4; ++round)
        for (int pause : pausesMicroseconds)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(pause));
            char value = 0;
            const uint64_t offset = static_cast<uint64_t>(pause % 10);
            ASSERT_EQ(ReadNow(path, offset, 1, &value), kAsyncReadDone) << pause;
            EXPECT_EQ(value, static_cast<char>('0' + offset)) << pause;
        }
}
