// Reads through a file mapping: the bytes as written, and a failed read
// (not a crashed process) when the file is cut short under the mapping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Runtime/Shaders/Procedural/GuardedFileMapping.h"

namespace
{
// 1 MiB, many pages, so that cutting the file to 4096 bytes leaves most of the mapping without a
// file behind it.
constexpr size_t kFileBytes = 1u << 20;

struct Sum
{
    const uint8_t* bytes;
    size_t size;
    uint64_t total;
};

// Touches every byte and always returns true, so a false from Read cannot come from this callback.
bool AddUp(void* context)
{
    auto& sum = *static_cast<Sum*>(context);
    sum.total = 0;
    for (size_t i = 0; i < sum.size; ++i)
        sum.total += sum.bytes[i];
    return true;
}

bool Refuse(void*)
{
    return false;
}

class GuardedFileMappingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkstemp writes the final name over the X characters, so this must be a writable array
        // and is copied to m_Path only afterwards.
        char path[] = "/tmp/guarded-mapping-XXXXXX";
        m_Descriptor = mkstemp(path);
        ASSERT_GE(m_Descriptor, 0);
        m_Path = path;
        std::vector<uint8_t> bytes(kFileBytes);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7);
        for (uint8_t byte : bytes)
            m_Expected += byte;
        // Leaves the descriptor's offset at the end of the file, which matters to any later write
        // through it.
        ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(m_Descriptor, bytes.data(), bytes.size()));
    }

    void TearDown() override
    {
        close(m_Descriptor);
        unlink(m_Path.c_str());
    }

    int m_Descriptor = -1;
    std::string m_Path;
    uint64_t m_Expected = 0;
};
} // namespace

TEST_F(GuardedFileMappingTest, ReadsTheMappedBytesAndPassesTheReadersAnswerOn)
{
    GuardedFileMapping mapping;
    ASSERT_TRUE(mapping.Map(m_Descriptor, kFileBytes));
    // The refused second call must leave the first mapping in place, because the sum below still
    // reads from it.
    EXPECT_FALSE(mapping.Map(m_Descriptor, kFileBytes)) << "one mapping per object";
    Sum sum{mapping.GetData(), mapping.GetSize(), 0};
    EXPECT_TRUE(mapping.Read(&AddUp, &sum));
    EXPECT_EQ(m_Expected, sum.total);
    EXPECT_FALSE(mapping.Read(&Refuse, nullptr));

    GuardedFileMapping empty;
    EXPECT_FALSE(empty.Map(m_Descriptor, 0));
    // sum still points at readable bytes, so AddUp would succeed if its answer were used. The
    // false shows that an object without a mapping refuses the read.
    EXPECT_FALSE(empty.Read(&AddUp, &sum));
}

TEST_F(GuardedFileMappingTest, AFileCutShortUnderTheMappingFailsTheRead)
{
    GuardedFileMapping mapping;
    ASSERT_TRUE(mapping.Map(m_Descriptor, kFileBytes));
    ASSERT_EQ(0, ftruncate(m_Descriptor, 4096));
    Sum sum{mapping.GetData(), mapping.GetSize(), 0};
    // The mapping keeps its full length, so AddUp runs off the shortened file and gets a bus
    // error, which Read turns into false. sum.total is not meaningful after that.
    EXPECT_FALSE(mapping.Read(&AddUp, &sum));
    // The guard is left as it was: the next read of a whole file works.
    ASSERT_EQ(0, ftruncate(m_Descriptor, 0));
    std::vector<uint8_t> bytes(kFileBytes);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    // pwrite at offset 0 rather than write, which would continue at the old offset and leave a
    // hole of zeros in front.
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), pwrite(m_Descriptor, bytes.data(), bytes.size(), 0));
    GuardedFileMapping again;
    ASSERT_TRUE(again.Map(m_Descriptor, kFileBytes));
    Sum whole{again.GetData(), again.GetSize(), 0};
    EXPECT_TRUE(again.Read(&AddUp, &whole));
    EXPECT_EQ(m_Expected, whole.total);
}

TEST_F(GuardedFileMappingTest, ABusErrorOutsideAGuardedReadStillEndsTheProcess)
{
    GuardedFileMapping mapping;
    ASSERT_TRUE(mapping.Map(m_Descriptor, kFileBytes));
    ASSERT_EQ(0, ftruncate(m_Descriptor, 4096));
    // The pointer is used directly and not through Read, so no guard covers the access.
    const uint8_t* bytes = mapping.GetData();
    EXPECT_DEATH(
        {
            volatile uint8_t last = bytes[kFileBytes - 1];
            (void)last;
        },
        "");
}
