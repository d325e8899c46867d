/*
 * Drives the asynchronous texture upload path one frame step at a time and checks what reaches a
 * recording graphics device. A test fills in a command, queues it for a fence, and then alternates
 * steps with a wait for the read thread: one step issues the read and a later one uploads the
 * bytes and completes the fence. The fixture installs its own manager as the global one and puts
 * the former one back afterwards. Time comes from a fake clock that moves when the device uploads,
 * so slice limits are tested without real delays. The remaining checks follow the staging ring as
 * it is sized, filled, given back and freed.
 */
#include <gtest/gtest.h>

#include <ftw.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Textures/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// Shared by the clock and the slow device. It is not reset between tests, so a test may rely on
// differences in time but not on absolute values.
double s_FakeNow = 0.0;
double FakeClock()
{
    return s_FakeNow;
}

// A device whose 2D uploads take a set time on the fake clock.
class SlowDevice : public RecordingGfxDevice
{
public:
    double uploadSeconds = 0.0;
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width,
                         int height, int format, int mipCount, uint32_t uploadFlags, int usageMode,
                         int colorSpace) override
    {
        // The clock moves inside the upload call, so the manager sees the cost of one upload when
        // it next reads the time.
        s_FakeNow += uploadSeconds;
        RecordingGfxDevice::UploadTexture2D(texture, dimension, data, dataSize, width, height, format,
                                            mipCount, uploadFlags, usageMode, colorSpace);
    }
};

int Occurrences(const std::string& text, const std::string& line)
{
    int count = 0;
    // The search resumes one character after the last match, so overlapping matches count too:
    // "aa" occurs twice in "aaa".
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    return count;
}

// Callback for nftw, which stops its walk at the first nonzero result. std::remove takes both
// files and empty directories, so one call serves for either.
int RemoveItem(const char* path, const struct stat*, int, struct FTW*)
{
    return std::remove(path);
}

// A manager of its own per test, the read manager over files in a fresh
// folder, the fake clock and the recording device.
class AsyncUploadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/orvex-upload-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        // The file system and the read manager may already exist in the process. The two flags
        // record what the fixture created, so that TearDown destroys that and leaves the rest
        // alone.
        m_OwnFileSystem = GetFileSystem() == nullptr;
        if (m_OwnFileSystem)
            CreateFileSystem();
        m_OwnReader = GetAsyncReadManager() == nullptr;
        if (m_OwnReader)
            CreateAsyncReadManager();
        m_SavedMaxTextureSize = GetGraphicsCaps().maxTextureSize;
        // A fixed limit keeps the results independent of the machine. It lies above the largest
        // width used here, 1250.
        GetGraphicsCaps().maxTextureSize = 4096;
        m_Previous = GetAsyncUploadManager();
        m_Manager = std::make_unique<AsyncUploadManager>();
        m_Manager->SetClock(&FakeClock);
        SetAsyncUploadManager(m_Manager.get());
    }
    void TearDown() override
    {
        // The manager goes first, while the read manager and the file system it works over still
        // exist.
        m_Manager.reset();
        SetAsyncUploadManager(m_Previous);
        GetGraphicsCaps().maxTextureSize = m_SavedMaxTextureSize;
        if (m_OwnReader)
            DestroyAsyncReadManager();
        if (m_OwnFileSystem)
            DestroyFileSystem();
        // FTW_DEPTH visits the contents before the folder itself, which std::remove needs because
        // it cannot delete a directory that still has entries. FTW_PHYS keeps the walk from
        // following symbolic links out of the folder.
        nftw(m_Folder.c_str(), RemoveItem, 16, FTW_DEPTH | FTW_PHYS);
    }

    // A file of `size` bytes counting up from `seed`.
    std::string WriteFile(const char* name, size_t size, uint8_t seed = 0)
    {
        std::string path = m_Folder + "/" + name;
        std::vector<uint8_t> bytes(size);
        // Values wrap at 256. With seed 3, byte 64 is 67 and byte 575 is 578 - 512 = 66, so a read
        // from a wrong offset usually shows up as a wrong value.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(seed + i);
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(nullptr, file);
        if (file != nullptr)
        {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return path;
    }

    // An RGBA32 2D texture of one level read from `path` at `offset`.
    AsyncUploadCommand* Make(const std::string& path, int width, int height, uint32_t offset = 0,
                             TextureID id = 7)
    {
        // The command may be a recycled one, so the fields a plain 2D upload needs are set here.
        // Tests that need something else change them between this call and Queue.
        AsyncUploadCommand* command = m_Manager->AcquireCommand();
        command->path = path.c_str();
        command->name = "sky";
        command->dataOffset = offset;
        command->format = kTexFormatRGBA32;
        command->width = width;
        command->height = height;
        // Four bytes per pixel: a 4 x 4 texture takes 64 bytes, which is why tests with two
        // textures in one file place the second at offset 64.
        command->imageSize = width * height * 4;
        command->imageCount = 1;
        command->mipCount = 1;
        command->dimension = 2;
        command->textureID = id;
        return command;
    }

    // The fence belongs to this use of the command. Both are needed to ask whether the work is
    // done, because the command object is reused.
    uint32_t Queue(AsyncUploadCommand* command) { return m_Manager->QueueCommand(command); }
    // One frame's work: a time slice in milliseconds and a wanted ring size in megabytes. The read
    // started by one step is picked up by a later one, so tests put WaitForReads between them.
    void Step(int sliceMs = 2, int bufferMB = 4) { m_Manager->Update(m_Device, sliceMs, bufferMB); }
    // The read thread runs requests in order: once a later one is done, every
    // read issued before it is complete.
    static void WaitForReads() { AsyncReadCloseCachedFile("/nonexistent-barrier"); }

    std::string m_Folder;
    bool m_OwnFileSystem = false;
    bool m_OwnReader = false;
    int m_SavedMaxTextureSize = 0;
    AsyncUploadManager* m_Previous = nullptr;
    std::unique_ptr<AsyncUploadManager> m_Manager;
    // Outlives the manager, since TearDown resets the manager while the fixture's members still
    // exist.
    SlowDevice m_Device;
};

TEST_F(AsyncUploadTest, ReadBytesReachTheDeviceAndTheRingIsFreedOnceIdle)
{
    // 64 leading bytes to be skipped by the data offset, then 16 x 8 pixels of 4 bytes, 512 in
    // total.
    const std::string path = WriteFile("sky.resS", 64 + 16 * 8 * 4, 3);
    AsyncUploadCommand* command = Make(path, 16, 8, 64);
    const uint32_t fence = Queue(command);
    EXPECT_TRUE(m_Manager->IsCommandPending(command, fence));

    // The first step sizes the ring to the 4 MB setting and hands the read to a slot. The upload
    // has to wait for a later step.
    Step();
    EXPECT_EQ(4u * 1024u * 1024u, m_Manager->GetStagingRingSize());
    EXPECT_EQ(1, m_Manager->GetBusySlotCount());
    WaitForReads();
    Step();
    EXPECT_FALSE(m_Manager->IsCommandPending(command, fence));
    ASSERT_EQ(1u, m_Device.TextureUploads().size());
    const auto& upload = m_Device.TextureUploads()[0];
    EXPECT_EQ(7, upload.texture);
    EXPECT_EQ(16, upload.width);
    EXPECT_EQ(8, upload.height);
    ASSERT_EQ(16u * 8u * 4u, upload.bytes.size());
    // 67, the value at file offset 64, and not the 3 at the start of the file. With the last byte
    // below, this pins both ends of the range that was read.
    EXPECT_EQ(static_cast<uint8_t>(3 + 64), upload.bytes[0]);
    EXPECT_EQ(static_cast<uint8_t>(3 + 64 + 511), upload.bytes[511]);
    EXPECT_EQ(1, m_Device.Count("SetTextureParams"));
    EXPECT_EQ(1, m_Device.Count("SetTextureDebugName"));
    // Nothing in use and nothing submitted: the sizing that ends the step
    // frees the ring.
    EXPECT_EQ(0u, m_Manager->GetStagingRingSize());
    // A further idle step must not allocate the ring again.
    Step();
    EXPECT_EQ(0u, m_Manager->GetStagingRingSize());
    EXPECT_EQ(0, m_Manager->GetBusySlotCount());

    // A reused command keeps its fence moving: the old value stays done.
    AsyncUploadCommand* again = m_Manager->AcquireCommand();
    // The same pointer comes back, so the old fence is now tested against a recycled object. Its
    // path has to be cleared, or the next user would inherit it.
    EXPECT_EQ(command, again);
    EXPECT_FALSE(m_Manager->IsCommandPending(again, fence));
    EXPECT_TRUE(again->path.empty());
}

TEST_F(AsyncUploadTest, TheSliceIsTestedBeforeEachUploadSoOneAlwaysGoes)
{
    // 5 ms for each upload against the 2 ms slice of Step, so one upload already overruns the
    // slice.
    m_Device.uploadSeconds = 0.005;
    const std::string path = WriteFile("a.resS", 256);
    AsyncUploadCommand* first = Make(path, 4, 4, 0, 1);
    AsyncUploadCommand* second = Make(path, 4, 4, 64, 2);
    const uint32_t firstFence = Queue(first);
    const uint32_t secondFence = Queue(second);
    Step();
    WaitForReads();
    // Both reads are ready. Before the first upload 0 ms have passed, so it goes; before the
    // second, 5 ms have passed, which is over 2, so it is left for the next step.
    Step();
    EXPECT_EQ(1u, m_Device.TextureUploads().size());
    EXPECT_FALSE(m_Manager->IsCommandPending(first, firstFence));
    EXPECT_TRUE(m_Manager->IsCommandPending(second, secondFence));
    // The slice starts afresh with each step, so the second command now goes first and is not held
    // back by the time spent before.
    Step();
    EXPECT_EQ(2u, m_Device.TextureUploads().size());
    EXPECT_FALSE(m_Manager->IsCommandPending(second, secondFence));
}

TEST_F(AsyncUploadTest, ACommandLargerThanTheSettingWaitsOneStepThenTheRingGrows)
{
    // 1250 x 1000 RGBA32: 5,000,000 bytes against a setting of 4 MB.
    const std::string path = WriteFile("big.resS", 5000000);
    AsyncUploadCommand* command = Make(path, 1250, 1000);
    const uint32_t fence = Queue(command);
    // 4 MB is 4,194,304 bytes, too few for the 5,000,000 of the command. The ring is created at
    // the setting and the command keeps its place in the queue without taking a slot.
    Step(2, 4);
    EXPECT_EQ(4u * 1024u * 1024u, m_Manager->GetStagingRingSize());
    EXPECT_EQ(0, m_Manager->GetBusySlotCount());
    EXPECT_EQ(1, m_Manager->GetQueuedCount());
    Step(2, 4);
    // The ring grows to 8,388,608 bytes, while the staging size is the 5,000,000 bytes of the
    // command itself.
    EXPECT_EQ(8u * 1024u * 1024u, m_Manager->GetStagingRingSize());
    EXPECT_EQ(5000000u, m_Manager->GetStagingSize());
    EXPECT_EQ(1, m_Manager->GetBusySlotCount());
    EXPECT_EQ(0, m_Manager->GetQueuedCount());
    WaitForReads();
    Step(2, 4);
    EXPECT_FALSE(m_Manager->IsCommandPending(command, fence));
    ASSERT_EQ(1u, m_Device.TextureUploads().size());
    EXPECT_EQ(5000000u, m_Device.TextureUploads()[0].bytes.size());
    EXPECT_EQ(8u * 1024u * 1024u, m_Manager->GetLargestStagingEverAllocated());
}

TEST_F(AsyncUploadTest, SyncReturnsAtOnceForAFinishedCommandAndWaitsForAPendingOne)
{
    const std::string path = WriteFile("s.resS", 128);
    AsyncUploadCommand* command = Make(path, 4, 4);
    const uint32_t fence = Queue(command);
    // No step has run yet, so this call alone has to get the file read, wait for it and upload the
    // texture before it returns.
    m_Device.SyncAsyncResourceUpload(2, command, fence, 4);
    EXPECT_FALSE(m_Manager->IsCommandPending(command, fence));
    EXPECT_EQ(1u, m_Device.TextureUploads().size());

    // No frame step runs for a finished command: the next one stays queued.
    AsyncUploadCommand* other = Make(path, 4, 4, 64, 9);
    Queue(other);
    // The fence is already done, so the call must return without doing frame work. Had it run a
    // step, the other command would have left the queue and the count below would be 0.
    m_Device.SyncAsyncResourceUpload(2, command, fence, 4);
    EXPECT_EQ(1, m_Manager->GetQueuedCount());
    EXPECT_EQ(1u, m_Device.TextureUploads().size());
}

TEST_F(AsyncUploadTest, AMissingFilePrintsOnceUploadsNothingAndCompletesTheFence)
{
    LogCapture log;
    log.Expect("Could not open file");
    ConsoleCapture console;
    const std::string path = m_Folder + "/missing.resS";
    AsyncUploadCommand* command = Make(path, 4, 4);
    const uint32_t fence = Queue(command);
    Step();
    WaitForReads();
    Step();
    // One step more than the command needs, to show that the failure is not reported again.
    Step();
    EXPECT_FALSE(m_Manager->IsCommandPending(command, fence));
    // The fence completes although nothing was uploaded; otherwise anyone waiting on this command
    // would wait forever.
    EXPECT_EQ(1, Occurrences(console.text(), "async texture load: failed to load sky from " + path + "\n"));
    EXPECT_TRUE(m_Device.TextureUploads().empty());
    EXPECT_EQ(0u, m_Manager->GetStagingRingSize());
}

TEST_F(AsyncUploadTest, AFailedReadBehindReadyUploadsGivesItsBytesBackInOrder)
{
    LogCapture log;
    log.Expect("Could not open file");
    ConsoleCapture console;
    const std::string path = WriteFile("ok.resS", 64);
    AsyncUploadCommand* good = Make(path, 4, 4, 0, 1);
    // Queued second, so its staging bytes lie behind those of the good command. The ring's release
    // takes a byte count and moves the read position forward, so blocks must be given back in the
    // order they were allocated.
    AsyncUploadCommand* bad = Make(m_Folder + "/missing.resS", 4, 4, 0, 2);
    const uint32_t goodFence = Queue(good);
    const uint32_t badFence = Queue(bad);
    Step();
    WaitForReads();
    // A slice of 0 uploads nothing: the good command stays ready, so the
    // failed one may not give back its bytes before it.
    Step(0);
    EXPECT_TRUE(m_Manager->IsCommandPending(good, goodFence));
    EXPECT_TRUE(m_Manager->IsCommandPending(bad, badFence));
    // The failure is reported as soon as it is seen, even though the fence stays pending until the
    // bytes can go back.
    EXPECT_EQ(1, Occurrences(console.text(), "async texture load: failed to load sky from "));
    // The good command uploads and frees its bytes, which lets the failed one behind it finish in
    // the same step.
    Step();
    EXPECT_FALSE(m_Manager->IsCommandPending(good, goodFence));
    EXPECT_FALSE(m_Manager->IsCommandPending(bad, badFence));
    EXPECT_EQ(1u, m_Device.TextureUploads().size());
    Step();
    EXPECT_EQ(0u, m_Manager->GetStagingRingSize());
}

TEST_F(AsyncUploadTest, UploadFailuresLogAndCompleteTheFence)
{
    struct Case
    {
        const char* what;
        int dimension;
        int32_t imageSize;
        int steps;
    };
    // The two cases fail at different points. The wrong dimension is found after the read, so it
    // gets several steps; the size of 1,073,741,828 bytes is refused within the first.
    const Case cases[] = {
        {"a dimension the device cannot take", 3, 64, 3},
        {"a command above the staging cap", 2, (1 << 30) + 4, 1},
    };
    const std::string path = WriteFile("f.resS", 64);
    // Both cases use the same manager, so the second also shows that the first failure left it
    // usable.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        log.Expect("AsyncResourceUpload failed.");
        AsyncUploadCommand* command = Make(path, 4, 4);
        command->dimension = c.dimension;
        command->imageSize = c.imageSize;
        const uint32_t fence = Queue(command);
        for (int i = 0; i < c.steps; ++i)
        {
            Step();
            WaitForReads();
        }
        EXPECT_FALSE(m_Manager->IsCommandPending(command, fence));
        EXPECT_TRUE(m_Device.TextureUploads().empty());
        // The oversized command must not make the ring grow beyond the setting.
        EXPECT_LE(m_Manager->GetStagingRingSize(), 4u * 1024u * 1024u);
        Step();
        EXPECT_EQ(0u, m_Manager->GetStagingRingSize());
    }
}

TEST_F(AsyncUploadTest, CommandsBeyondTheReadSlotsStayQueued)
{
    const std::string path = WriteFile("many.resS", 64);
    std::vector<std::pair<AsyncUploadCommand*, uint32_t>> commands;
    // 40 blocks of 64 bytes are 2,560 bytes, far below the 4 MB ring, so the number of read slots
    // is what holds commands back.
    for (int i = 0; i < 40; ++i)
    {
        AsyncUploadCommand* command = Make(path, 4, 4, 0, i + 1);
        commands.emplace_back(command, Queue(command));
    }
    Step();
    // 32 commands take the slots and 40 - 32 = 8 wait.
    EXPECT_EQ(32, m_Manager->GetBusySlotCount());
    EXPECT_EQ(8, m_Manager->GetQueuedCount());
    // The bound turns a stalled queue into a failed expectation below instead of an endless loop.
    for (int i = 0; i < 10 && m_Device.TextureUploads().size() < 40; ++i)
    {
        WaitForReads();
        Step(1000);
    }
    EXPECT_EQ(40u, m_Device.TextureUploads().size());
    for (const auto& entry : commands)
        EXPECT_FALSE(m_Manager->IsCommandPending(entry.first, entry.second));
    EXPECT_EQ(0, m_Manager->GetQueuedCount());
}

TEST_F(AsyncUploadTest, ConvertedCopiesGoToBothTextureIDs)
{
    // 3 x 3 on a device that needs power-of-two sizes: a scaled copy at the
    // texture ID and a padded one at the unscaled ID, both 4 x 4.
    const std::string path = WriteFile("odd.resS", 36, 10);
    // The file holds 3 x 3 x 4 = 36 bytes. The converted sizes below are 4 x 4 x 4 = 64 bytes
    // each.
    AsyncUploadCommand* command = Make(path, 3, 3, 0, 5);
    command->needsConvertedCopy = true;
    command->convertedFormat = kTexFormatRGBA32;
    command->convertedGLWidth = command->convertedGLHeight = 4;
    command->convertedImageSize = 64;
    command->convertedImageCount = 1;
    command->ownGLWidth = command->ownGLHeight = 4;
    command->ownImageSize = 64;
    command->ownImageCount = 1;
    command->secondUpload = true;
    command->secondTextureID = 6;
    const uint32_t fence = Queue(command);
    Step();
    WaitForReads();
    // The test does not fix how many steps the conversion takes; it accepts up to 100 and then
    // checks the fence.
    for (int i = 0; i < 100 && m_Manager->IsCommandPending(command, fence); ++i)
        Step();
    EXPECT_FALSE(m_Manager->IsCommandPending(command, fence));
    ASSERT_EQ(2u, m_Device.TextureUploads().size());
    // The order matters: the scaled copy is uploaded first, the padded one second.
    const auto& scaled = m_Device.TextureUploads()[0];
    const auto& padded = m_Device.TextureUploads()[1];
    EXPECT_EQ(5, scaled.texture);
    EXPECT_EQ(6, padded.texture);
    EXPECT_EQ(4, scaled.width);
    EXPECT_EQ(4, padded.width);
    ASSERT_EQ(64u, padded.bytes.size());
    // The padded copy keeps the pixels at their own place.
    EXPECT_EQ(std::vector<uint8_t>({10, 11, 12, 13}),
              std::vector<uint8_t>(padded.bytes.begin(), padded.bytes.begin() + 4));
    // Source row 1 starts at byte 3 x 4 = 12, whose value is 10 + 12 = 22.
    EXPECT_EQ(22, padded.bytes[16 + 0]); // row 1 starts after 4 pixels
    EXPECT_EQ(2, m_Device.Count("SetTextureParams"));
}

TEST_F(AsyncUploadTest, CubeMapsUploadAllFacesWithTheirFaceSize)
{
    const std::string path = WriteFile("cube.resS", 6 * 16);
    AsyncUploadCommand* command = Make(path, 2, 2);
    command->dimension = 4;
    // Make counts a single 2 x 2 image of 16 bytes. A cube needs six of them, 96 bytes, so the
    // size is replaced before queueing.
    command->imageSize = 6 * 16;
    const uint32_t fence = Queue(command);
    Step();
    WaitForReads();
    Step();
    EXPECT_FALSE(m_Manager->IsCommandPending(command, fence));
    // Without this count the loop below could pass by finding no cube upload to check.
    ASSERT_EQ(1, m_Device.Count("UploadTextureCube"));
    for (const auto& call : m_Device.Calls())
    {
        if (call.name == "UploadTextureCube")
        {
            EXPECT_EQ(96, call.b);
            EXPECT_EQ(16, call.c);
            EXPECT_EQ(2, call.d);
        }
        if (call.name == "SetTextureParams")
        {
            EXPECT_EQ(4, call.b);
        }
    }
}

TEST(AsyncUploadManagerProcess, TheStartUpRegistrationInstallsTheManager)
{
    // Runs without the fixture, so it sees the process-wide manager. It does not depend on test
    // order, because the fixture restores the previous manager each time.
    EXPECT_NE(nullptr, GetAsyncUploadManager());
}
} // namespace
