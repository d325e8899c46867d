// libFuzzer target over the serialized-file reader. The input is taken as a
// serialized file and
// - opened from memory and every object read through the plain, swapped and
//   converting reads;
// - opened again as a range at a non-zero base offset inside a larger buffer,
//   with the byte-swapped flag given at opening, and every object read again;
// - written behind the same leading bytes to a file and loaded through the
//   persistent manager as an external stream at that offset: every object is
//   produced, read and integrated, its reference resolved to an instance ID
//   and dereferenced while it is read (loading what it points to).
// Seeds come from WriteSerializedFileSeeds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/tests/SerializedFileTestSupport.h"
#include "Testing/ObjectModel/PersistentFixtures.h"

namespace
{
std::string gFilePath;
std::set<int32_t> gLiveAtStart;

// Zero tells the log sink the message is handled and must not be printed.
int DiscardConsole(int, const char*, va_list)
{
    return 0;
}

void ReadEveryObject(SerializedFile* file)
{
    dynamic_array<int64_t> pathIDs;
    for (const SerializedObjectInfo& info : file->GetObjects())
        pathIDs.push_back(info.pathID);
    for (int64_t pathID : pathIDs)
    {
        SampleObject object;
        bool converted = false;
        file->ReadObject(pathID, 0, true, nullptr, &converted, object);
        OldSampleObject old;
        file->ReadObject(pathID, 1, false, nullptr, &converted, old);
    }
}

void ReadFromMemory(const uint8_t* data, size_t size)
{
    InMemorySerializedFile memory(std::vector<uint8_t>(data, data + size));
    int result = 0;
    SerializedFile* file = memory.Open(&result);
    if (result == 0)
        ReadEveryObject(file);
    file->Release();
}

void ReadAsRange(const std::vector<uint8_t>& padded, size_t offset, size_t size, uint32_t flags)
{
    InMemorySerializedFile memory(padded);
    SerializedFile* file = ORVEX_NEW(SerializedFile, kMemSerialization)();
    MemoryCacherReadBlocks* reader = ORVEX_NEW(MemoryCacherReadBlocks, kMemFile)(
        memory.blocks.data(), memory.length, InMemorySerializedFile::kBlockSize);
    if (file->InitWithReader(reader, kMemFile, nullptr, flags, offset, static_cast<int64_t>(size)) == 0)
        ReadEveryObject(file);
    file->Release();
}

void LoadThroughPersistentManager(const std::vector<uint8_t>& padded, size_t offset, size_t size,
                                  uint32_t flags, bool dereference)
{
    FILE* out = fopen(gFilePath.c_str(), "wb");
    if (out == nullptr)
        return;
    bool written = fwrite(padded.data(), 1, padded.size(), out) == padded.size();
    if (fclose(out) != 0 || !written)
        return;
    SetDereferenceDuringRead(dereference);
    PersistentManager& manager = GetPersistentManager();
    const char* name = "fuzz/stream";
    if (manager.LoadExternalStream(name, gFilePath.c_str(), kTransferSerializedFile | flags, offset,
                                   static_cast<int64_t>(size)))
        manager.LoadFileCompletely(name);
    SetDereferenceDuringRead(false);
}

// Back to the state before the input: a fresh persistent manager, no objects
// of the input's and no managers in the slots.
void ResetPersistence()
{
    DestroyPersistentManager();
    // Walking the map's many buckets is slow: only when the input made objects.
    std::vector<int32_t> created;
    if (GetInstanceIDMap()->size() != gLiveAtStart.size())
        GetInstanceIDMap()->ForEach(
            [&](int32_t instanceID, Object*)
            {
                if (gLiveAtStart.count(instanceID) == 0)
                    created.push_back(instanceID);
            });
    for (int32_t instanceID : created)
        DeleteObjectLocked(GetInstanceIDMap()->Find(instanceID));
    for (int slot = 0; slot < kGameManagerSlotCount; ++slot)
        SetGameManagerInSlot(slot, nullptr);
    GetAwakeLog().clear();
    // The manager takes the read manager with it.
    CreateAsyncReadManager();
    CreatePersistentManager();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    SetConsoleCallback(DiscardConsole);
    InitializePersistenceTestClasses();
    CreateFileSystem();
    CreateAsyncReadManager();
    CreatePersistentManager();
    GetInstanceIDMap()->ForEach([](int32_t instanceID, Object*) { gLiveAtStart.insert(instanceID); });
    gFilePath = "/tmp/orvex-serialized-fuzz-" + std::to_string(getpid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadFromMemory(data, size);

    // The input's length picks the leading bytes, the swap flag and whether
    // references are followed while objects are read.
    const size_t offset = 1 + size % 37;
    const uint32_t flags = (size / 37) % 2 == 0 ? 0u : uint32_t(kTransferOtherByteOrder);
    std::vector<uint8_t> padded(offset, 0xA5);
    padded.insert(padded.end(), data, data + size);
    padded.insert(padded.end(), 16, 0x5A);
    ReadAsRange(padded, offset, size, flags);
    LoadThroughPersistentManager(padded, offset, size, flags, (size / 74) % 2 == 0);
    ResetPersistence();
    return 0;
}
