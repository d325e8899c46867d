/*
 * Draws meshes and geometry-free primitives straight through the device, with whatever pass is
 * already applied. The mesh calls narrow down step by step: DrawMeshWithMatrix sets the matrices
 * and picks the sub-meshes, DrawMeshSubset gathers the buffers for the channels the pass reads,
 * and DrawMeshBuffers works out the range and issues the draw. The procedural calls skip all that,
 * check the device's capabilities first and record their own frame statistics.
 */
#include "Runtime/Camera/ImmediateMeshDrawing.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh/Mesh.h"

DrawBuffersRange GetSubMeshDrawBuffersRange(const SubMesh& subMesh)
{
    // No back end of this system runs hull or domain programs.
    const bool tessellating = false;
    const SubMeshDrawRange range = GetSubMeshDrawRange(subMesh, tessellating);
    DrawBuffersRange draw;
    // The assertion compares sizes only; the copy also relies on both structs keeping the same
    // fields in the same order.
    static_assert(sizeof(draw) == sizeof(range));
    std::memcpy(&draw, &range, sizeof(draw));
    return draw;
}

void DrawMeshBuffers(const MeshBuffers& buffers, const Mesh& mesh, const VertexChannelBindings& pass,
                     int subMeshIndex)
{
    if (!IsGfxDevice())
        return;
    const int count = mesh.GetSubMeshCount();
    if (count == 0)
        return;
    // Clamping needs the zero count ruled out above. With three sub-meshes, 7 becomes 2 and -1
    // becomes 0, so the meaning of -1 as the whole mesh exists only in DrawMeshWithMatrix.
    const int index = std::clamp(subMeshIndex, 0, count - 1);
    const DrawBuffersRange range = GetSubMeshDrawBuffersRange(mesh.GetSubMesh(index));
    if (range.indexCount == 0)
        return;
    GetGfxDevice().DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &range,
                               1, buffers.vertexDecl, pass);
}

void DrawMeshSubset(const VertexChannelBindings& pass, Mesh& mesh, int subMeshIndex, const Mesh* extraStreams)
{
    MeshBuffers buffers;
    // Asks only for the channels in the pass's source mask; if the mesh cannot supply its buffers,
    // nothing is drawn.
    if (!mesh.GetMeshBuffers(buffers, pass.sourceMask, extraStreams, 0))
        return;
    if (buffers.vertexStreamCount > 0)
        DrawMeshBuffers(buffers, mesh, pass, subMeshIndex);
}

void DrawMeshWithMatrix(const VertexChannelBindings& pass, Mesh& mesh, const Matrix4x4f& matrix,
                        int subMeshIndex, int transformType)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    if (Camera* camera = GetCameraRenderRegistry().GetCurrentCamera())
        device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    device.SetWorldMatrixAndType(matrix, transformType);
    if (subMeshIndex == -1)
    {
        for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawMeshSubset(pass, mesh, i, nullptr);
    }
    else
    {
        DrawMeshSubset(pass, mesh, subMeshIndex, nullptr);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void DrawMeshNow(const VertexChannelBindings& pass, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex)
{
    DrawMeshWithMatrix(pass, mesh, matrix, subMeshIndex, 1);
}

void DrawMeshDynamic(const VertexChannelBindings& pass, Mesh& mesh, uint32_t channelMask)
{
    (void)channelMask;
    DrawMeshSubset(pass, mesh, 0, nullptr);
}

void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    // A single instance passes even without instancing support.
    if (instanceCount > 1 && !GetGraphicsCaps().instancedDraws)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometry(topology, vertexCount, instanceCount);
    // Counts vertices over all instances: 6 vertices in 100 instances are recorded as 600.
    device.GetFrameStats().AddDrawCall(0, vertexCount * instanceCount, 1);
    device.GetFrameStats().AddBatch(0, 0, 0);
}

void DrawProceduralIndirect(GfxPrimitiveType topology, int argumentBufferID, int byteOffset)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Either the GLES flag for indirect draws is set, or the device is not GLES and has compute
    // shaders.
    const bool indirectArguments = caps.gles.hasDrawIndirect || (!caps.isGLES && caps.computeShaders);
    if (!caps.instancedDraws || !indirectArguments)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (argumentBufferID == 0)
    {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometryIndirect(topology, argumentBufferID, byteOffset);
    // The vertex count is recorded as 0, since the real one sits in the argument buffer and is not
    // known here.
    device.GetFrameStats().AddDrawCall(0, 0, 1);
    device.GetFrameStats().AddBatch(0, 0, 0);
}
