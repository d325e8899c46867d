// Writes seeds for MeshReaderFuzzer into the folder given as the argument:
// one mesh stored in full and at each compression level, with and without
// skin and colours.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"
#include "Testing/TestSupport.h"

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 1;
    }
    // The corpus folder is made here (the suite's corpus step and `make fuzz` name a new one).
    std::filesystem::create_directories(argv[1]);
    OrvexTestRuntimeInitialize();
    {
        // The device lives in this inner block so that it is uninstalled and destroyed before the
        // runtime cleanup below.
        RecordingGfxDevice device;
        ScopedGfxDevice scoped(&device);
        int written = 0;
        // Four levels, each without and with extras, give eight files: mesh-0 to mesh-7, where the
        // number is level * 2 plus 1 for extras.
        for (int level = 0; level <= 3; ++level)
            for (bool extras : {false, true})
            {
                Mesh* mesh =
                    static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister));
                const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                              Vector3f(1, 1, 1)};
                const Vector3f normals[] = {Vector3f(0, 0, 1), Vector3f(0, 0, -1), Vector3f(0, 1, 0),
                                            Vector3f(1, 0, 0)};
                const Vector2f uvs[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
                mesh->SetVertices(positions, 4);
                mesh->SetNormals(normals, 4);
                mesh->SetUv(0, uvs, 4);
                // Two triangles that share the edge between vertices 1 and 2, so the four vertices
                // are all used.
                const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
                mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit);
                if (extras)
                {
                    const ColorRGBA32 colors[] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255),
                                                  ColorRGBA32(0, 0, 255, 255), ColorRGBA32(9, 9, 9, 9)};
                    mesh->SetColors32(colors, 4);
                    // Skin weights are put straight into the shared mesh data, one entry per
                    // vertex to match the four positions. The weights of an entry add up to 1 over
                    // bones 0 to 3.
                    mesh->GetSharedMeshData().GetBoneWeights().resize_fill(
                        4, BoneInfluence{{0.4f, 0.3f, 0.2f, 0.1f}, {0, 1, 2, 3}});
                }
                // Set before the write, so that the stored bytes are those of this level.
                mesh->SetMeshCompression(static_cast<uint8_t>(level));
                MemoryStream stream;
                stream.Write(*mesh);
                DestroyAndFreeObject(mesh);
                const std::string path = std::string(argv[1]) + "/mesh-" + std::to_string(written++);
                // The file holds the bare object bytes with no header around them, because the
                // fuzzer feeds its whole input to the mesh reader as one object.
                if (!WriteBytesToPath(path, stream.Bytes()))
                    return 1;
            }
    }
    OrvexTestRuntimeCleanup();
    return 0;
}
