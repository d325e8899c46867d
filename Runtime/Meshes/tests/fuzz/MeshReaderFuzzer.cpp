// libFuzzer target over the mesh reader. The input is taken as the stored
// bytes of one Mesh object and read into a fresh mesh through the plain, the
// byte-swapped and the converting read (guided by the type tree of the
// current Mesh layout, in both byte orders); the meshes are then read back
// through their public accessors. Seeds come from WriteMeshFuzzSeeds.
#include <cstddef>
#include <cstdint>
#include <cstdarg>
#include <vector>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/TestSupport.h"

namespace
{
TypeTree* gTree = nullptr;

int DiscardConsole(int, const char*, va_list)
{
    return 0;
}

Mesh* NewMesh()
{
    return static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister));
}

void Inspect(Mesh& mesh)
{
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    mesh.GetTriangles(triangles);
    std::vector<Vector3f> positions(mesh.GetVertexCount() <= Mesh::kMaxVertexCount ? mesh.GetVertexCount()
                                                                                   : 0);
    if (!positions.empty())
        mesh.GetVertices(positions.data());
    mesh.RecalculateBounds();
    DestroyAndFreeObject(&mesh);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OrvexTestRuntimeInitialize();
    SetConsoleCallback(DiscardConsole);
    Mesh* mesh = NewMesh();
    gTree = new TypeTree();
    TypeTreeBuild builder(*gTree, 0);
    builder.Transfer(*mesh, "Base");
    DestroyAndFreeObject(mesh);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RecordingGfxDevice device;
    ScopedGfxDevice scoped(&device);
    MemoryStream stream;
    stream.SetBytes(std::vector<uint8_t>(data, data + size));
    {
        Mesh* mesh = NewMesh();
        StreamRead reader;
        stream.Read(*mesh, reader);
        Inspect(*mesh);
    }
    {
        Mesh* mesh = NewMesh();
        SwappedStreamRead reader;
        stream.Read(*mesh, reader);
        Inspect(*mesh);
    }
    for (uint32_t order : {0u, uint32_t(kTransferOtherByteOrder)})
    {
        Mesh* mesh = NewMesh();
        MemoryCacherReadBlocks blocks(stream.writer.GetCacheBlocks(), static_cast<int32_t>(size), 256);
        ConvertingRead transfer(gTree->Root(), 0, size, order, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(blocks, 0, size);
        transfer.Transfer(*mesh, "Base");
        transfer.GetCachedReader().EndRead();
        Inspect(*mesh);
    }
    return 0;
}
