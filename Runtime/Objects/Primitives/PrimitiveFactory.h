#pragma once

#include <cstdint>

class GameObject;

enum PrimitiveType : int32_t
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5,
};

// One of the six ready-made game objects, named after its shape, with a mesh
// filter, a matching collider and a mesh renderer, in that order. Null for a
// kind outside 0 to 5. A component whose class has no code in the engine is
// left out (its refusal is logged), the rest of the object is still made.
// Main thread.
GameObject* CreatePrimitive(int32_t kind);
GameObject& BuildPrimitive(const char* name, PrimitiveType kind);

// The name of the built-in mesh of the kind ("Cube.fbx" ...); null outside 0 to 5.
const char* GetPrimitiveMeshName(int32_t kind);
