// The stored form of reference fields as lights ("m_Flare") and cubemaps
// ("m_SourceTextures") hold them, through the reference transfer.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"

// A reference is stored as a four-byte file ID followed by an eight-byte path ID. The fake manager
// splits instance ID 0 into 0 / 1000 and 0 % 1000, so the twelve bytes are zero.
TEST(ReferenceFieldTransfer, AnEmptyReferenceIsStoredAsFileZeroPathZero)
{
    FakePersistentManager persistent;
    PPtr<Object> flare;
    MemoryStream stream;
    stream.Write(flare, kTransferFileRelativeReferences);
    EXPECT_EQ(std::vector<uint8_t>(12, 0), stream.Bytes());

    PPtr<Object> read;
    // Starts from a nonzero ID so that the final 0 must come from the read and not from the
    // default value.
    read.SetInstanceID(77);
    StreamRead reader(kTransferFileRelativeReferences, kMemSerialization);
    EXPECT_EQ(12u, stream.Read(read, reader));
    EXPECT_EQ(0, read.GetInstanceID());
}

TEST(ReferenceFieldTransfer, AStoredListReplacesALongerOneWholly)
{
    FakePersistentManager persistent;
    std::vector<PPtr<Object>> stored(3);
    for (int i = 0; i < 3; ++i)
        stored[static_cast<size_t>(i)].SetInstanceID(1000 + i + 1); // file 1, path IDs 1 to 3
    MemoryStream stream;
    stream.Write(stored, kTransferFileRelativeReferences);
    // Four bytes of element count, then twelve per reference: 40 in total.
    EXPECT_EQ(4u + 3u * 12u, stream.Bytes().size());

    std::vector<PPtr<Object>> list(5);
    // Stale IDs that must not survive, neither in the first three entries nor as a tail.
    for (PPtr<Object>& entry : list)
        entry.SetInstanceID(9);
    StreamRead reader(kTransferFileRelativeReferences, kMemSerialization);
    stream.Read(list, reader);
    ASSERT_EQ(3u, list.size());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(1000 + i + 1, list[static_cast<size_t>(i)].GetInstanceID());
}
