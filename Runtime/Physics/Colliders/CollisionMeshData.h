#pragma once

#include <cstdint>

#include "Platform/PhysicsKit/KitStreams.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Strings/EngineString.h"

class Mesh;

// "Mesh asset path" with the mesh's asset path (empty in the player), a space,
// "Mesh name" with its name, each value in quotation marks.
EngineString FormatMeshAssetAndName(const Mesh& mesh);

// The collision data of a mesh: its positions with equal ones welded, every
// submesh as one 16-bit triangle list over the welded positions, and for each
// mesh vertex its index among the welded positions. False, with the reason
// logged as an error naming the mesh, when the mesh cannot give it (no
// vertices is refused quietly).
bool ExtractCollisionMeshData(const Mesh& mesh, dynamic_array<Vector3f>& positions,
                              dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& vertexMap);

// Cooks the mesh's collision data, moved by the matrix unless the
// transform-type bits are 0, into the stream: a convex hull of at most 256
// vertices, or a 16-bit triangle mesh whose normals are flipped when bit 4
// (mirrored) is set. False when nothing was cooked.
bool CookCollisionMeshToStream(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformType,
                               physicskit::OutputStream& stream);
