// Fuzz target over the animation blobs read from serialized data: the
// first byte picks the blob (0 controller, 1 avatar, 2 muscle clip), the
// rest is its stored form, read through the plain, the byte-swapped and the
// converting read (against the blob's own type tree, in both byte orders).
// A blob read whole is validated (the controller) and written back, which
// follows every offset and count it holds.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Animation/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/Clip/ClipMuscle.h"
#include "Runtime/Animation/Kinetra/Controller/ControllerConstant.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Animation/Kinetra/tests/KinetraBuilders.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"

namespace
{
TypeTree* gTrees[3] = {};

int DiscardConsole(int, const char*, va_list)
{
    return 0;
}

template <class T> void Check(T&) {}
template <> void Check(kinetra::ControllerConstant& constant)
{
    kinetra::ValidateControllerConstant(constant);
}

template <class T> void ReadEveryWay(const std::vector<uint8_t>& bytes, const TypeTree& tree)
{
    for (int way = 0; way < 4; ++way)
    {
        kinetra::memory::ChainedAllocator blob;
        T read;
        bool sound = false;
        if (way == 0)
            sound = kinetra_testing::ReadBlob<StreamRead>(bytes, read, &blob);
        else if (way == 1)
            sound = kinetra_testing::ReadBlob<SwappedStreamRead>(bytes, read, &blob);
        else
            sound = kinetra_testing::ConvertingReadBlob(bytes, tree, read, &blob, way == 3);
        if (sound)
        {
            Check(read);
            kinetra_testing::WriteBlob(read, &blob);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OrvexTestRuntimeInitialize();
    // Damaged blobs are meant to give errors: none is a failure here.
    RemoveTestLogListener();
    SetConsoleCallback(DiscardConsole);
    kinetra::ControllerConstant controller;
    kinetra::AvatarConstant avatar;
    kinetra::ClipMuscleConstant clip;
    for (TypeTree*& tree : gTrees)
        tree = new TypeTree();
    kinetra_testing::DescribeBlob(controller, *gTrees[0]);
    kinetra_testing::DescribeBlob(avatar, *gTrees[1]);
    kinetra_testing::DescribeBlob(clip, *gTrees[2]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    switch (data[0] % 3)
    {
    case 0:
        ReadEveryWay<kinetra::ControllerConstant>(bytes, *gTrees[0]);
        break;
    case 1:
        ReadEveryWay<kinetra::AvatarConstant>(bytes, *gTrees[1]);
        break;
    default:
        ReadEveryWay<kinetra::ClipMuscleConstant>(bytes, *gTrees[2]);
        break;
    }
    return 0;
}
