/*
 * Gives mesh drawing tests a fixture whose graphics device records what reaches it, so that a test
 * can check the calls, vertex layouts and index ranges after the drawing code has run. The device
 * stays current for the fixture's lifetime. Meshes made through the fixture are entered in one
 * list, which its destructor frees; a test that destroys a mesh itself must take it off that list
 * first.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

// A recording device that hands out a declaration per layout and keeps the
// layouts it was asked for.
class DeclarationRecordingDevice : public RecordingGfxDevice
{
public:
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override
    {
        RecordingGfxDevice::GetVertexDeclaration(layout);
        // Stored before the handle is made, so size() is at least 1: the first call returns 16 and
        // the second 32. A layout asked for twice is stored twice and gets two handles.
        layouts.push_back(layout);
        // Distinct non-null handles; never dereferenced.
        return reinterpret_cast<VertexDeclaration*>(uintptr_t(layouts.size()) * 16);
    }
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* drawRanges, int rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& channels) override
    {
        RecordingGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, drawRanges, rangeCount,
                                        declaration, channels);
        ranges.insert(ranges.end(), drawRanges, drawRanges + rangeCount);
    }
    std::vector<VertexChannelsLayout> layouts;
    std::vector<DrawBuffersRange> ranges;
};

// The recording device as the current one (default capabilities), and meshes
// made from code, freed with the fixture.
class MeshDrawingTest : public testing::Test
{
protected:
    MeshDrawingTest() : m_Scoped(&m_Device) { GetGraphicsCaps().SetDefaults(); }
    ~MeshDrawingTest() override
    {
        // Runs before the members are destroyed, so the meshes are freed while the recording
        // device is still current.
        for (Mesh* mesh : m_Meshes)
            DestroyAndFreeObject(mesh);
        // The capabilities are global, so what a test changed would otherwise carry over into the
        // next one.
        GetGraphicsCaps().SetDefaults();
    }
    Mesh& NewMesh()
    {
        Mesh* mesh = static_cast<Mesh*>(
            AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
        m_Meshes.push_back(mesh);
        return *mesh;
    }
    // The fixture no longer frees the mesh.
    void Forget(Mesh& mesh) { std::erase(m_Meshes, &mesh); }
    // A unit quad in the xy plane around the origin (uv0, two triangles), with
    // normals on request.
    Mesh& Quad(bool withNormals = false)
    {
        Mesh& mesh = NewMesh();
        const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0),
                                       Vector3f(0.5f, 0.5f, 0), Vector3f(-0.5f, 0.5f, 0)};
        const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
        mesh.SetVertices(positions, 4);
        mesh.SetUv(0, uvs, 4);
        if (withNormals)
        {
            const Vector3f normals[4] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1),
                                         Vector3f(0, 0, -1)};
            mesh.SetNormals(normals, 4);
        }
        // Both triangles share the diagonal from corner 0 to corner 2.
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
        mesh.UploadToGfxDevice();
        return mesh;
    }
    const RecordingGfxDevice::Call& LastCall(const char* name) const
    {
        // Returned when no call has that name, so the reference stays valid and a check on its
        // fields fails normally. The search runs from the back, so the latest matching call wins.
        static const RecordingGfxDevice::Call kNone{};
        const std::vector<RecordingGfxDevice::Call>& calls = m_Device.Calls();
        auto found =
            std::find_if(calls.rbegin(), calls.rend(), [&](const auto& call) { return call.name == name; });
        return found != calls.rend() ? *found : kNone;
    }

    // Must stay above m_Scoped: members are built in this order and destroyed in reverse, so the
    // device outlasts the scope that points to it.
    DeclarationRecordingDevice m_Device;
    ScopedGfxDevice m_Scoped;
    std::vector<Mesh*> m_Meshes;
};
