// libFuzzer target: opens the input as a serialized file and reads every
// object through the plain, swapped and converting reads. Seeds come from
// WriteSerializedFileSeeds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Serialize/tests/SerializedFileTestSupport.h"

namespace
{
// Zero tells the log sink the message is handled and must not be printed.
int DiscardConsole(int, const char*, va_list)
{
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    SetConsoleCallback(DiscardConsole);
    RegisterBuiltinConverters();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InMemorySerializedFile memory(std::vector<uint8_t>(data, data + size));
    int result = 0;
    SerializedFile* file = memory.Open(&result);
    if (result == 0)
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
    file->Release();
    return 0;
}
