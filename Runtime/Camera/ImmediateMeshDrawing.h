#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

class Mesh;
struct MeshBuffers;
struct VertexChannelBindings;

// Drawing a mesh at once with the pass the caller has applied, outside the
// render queues. The pass's channel bindings say which mesh channels to feed.
// Main thread, through the current device; without a device nothing is drawn.

// The mesh under the current camera's view (the device's current view when
// there is no camera) with the given world matrix and transform type; sub-mesh
// -1 draws every sub-mesh. The device's view and world matrices are restored.
void DrawMeshWithMatrix(const VertexChannelBindings& pass, Mesh& mesh, const Matrix4x4f& matrix,
                        int subMeshIndex, int transformType);
void DrawMeshNow(const VertexChannelBindings& pass, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex);
// One sub-mesh from the mesh's own buffers (plus the extra mesh's streams).
void DrawMeshSubset(const VertexChannelBindings& pass, Mesh& mesh, int subMeshIndex,
                    const Mesh* extraStreams);
// One sub-mesh (clamped to the last) from assembled buffers.
void DrawMeshBuffers(const MeshBuffers& buffers, const Mesh& mesh, const VertexChannelBindings& pass,
                     int subMeshIndex);
// The mesh's vertices for a channel mask. The devices of this system draw it
// from the mesh's own buffers.
void DrawMeshDynamic(const VertexChannelBindings& pass, Mesh& mesh, uint32_t channelMask);
// Draws without geometry; several instances need instancing support.
void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount);
// Draws without geometry from an argument buffer (its GPU handle, 0 = none).
void DrawProceduralIndirect(GfxPrimitiveType topology, int argumentBufferID, int byteOffset);

// The draw range of a sub-mesh under the topology rule: strips while a hull
// or domain program is active, quads otherwise, are drawn as the triangle
// list the upload made for them.
struct SubMesh;
DrawBuffersRange GetSubMeshDrawBuffersRange(const SubMesh& subMesh);
