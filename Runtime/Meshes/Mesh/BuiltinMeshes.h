#pragma once

class Mesh;

// The built-in meshes the render loops draw light and probe volumes with:
// "Cube.fbx" (edge 1 around the origin, 24 corners so that every face has
// its own normal and texture coordinates 0..1), "icosahedron.fbx" (20
// faces), "icosphere.fbx" (320 faces), both around a sphere of radius 1 that
// they enclose, and "pyramid.fbx" (apex at the origin, base (-1..1, -1..1)
// at z 1). Front faces wind clockwise seen from outside.

// Fills the mesh with the geometry of the named built-in mesh (positions,
// normals, one triangle list); false and nothing changed for other names.
bool GenerateBuiltinMeshGeometry(Mesh& mesh, const char* name);

// The built-in mesh of one of the names above: the live or loadable object
// of the built-in resources, else one generated under the resource's
// instance ID; while the resource table is not filled, one generated under a
// fresh instance ID and kept by name. Null for other names. Main thread.
Mesh* GetBuiltinMesh(const char* name);

// Destroys every mesh GetBuiltinMesh generated that is still alive (the next
// call generates it again). Runs by itself at shutdown, so nothing else need
// destroy them; callers that take down the device the meshes were uploaded
// to may call it first. Main thread.
void ReleaseGeneratedBuiltinMeshes();
