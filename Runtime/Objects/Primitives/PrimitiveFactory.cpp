/*
 * Builds ready-made game objects from a table with one row per shape. A checked kind selects the
 * row, the row's component classes are filtered against the class registry and added to a new game
 * object, and a final step adjusts the collider as the row asks. The physics module is reached
 * only through its interface slot, so objects are still built without it.
 */
#include "Runtime/Objects/Primitives/PrimitiveFactory.h"

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"

namespace
{
constexpr int kColliderClassID = 56;
constexpr int kCapsuleColliderClassID = 136;
constexpr float kCapsuleHeight = 2.0f;

enum ColliderStep
{
    kKeepCollider,
    kCapsuleHeightTwo,
    kResetCollider,
};

struct PrimitiveRow
{
    const char* name;
    const char* colliderClass;
    const char* meshName;
    ColliderStep colliderStep;
};

// Indexed directly by PrimitiveType, so the row order must match the enum: kind 3 has to find Cube
// here.
const PrimitiveRow kPrimitiveRows[] = {
    {"Sphere", "SphereCollider", "New-Sphere.fbx", kKeepCollider},
    {"Capsule", "CapsuleCollider", "New-Capsule.fbx", kCapsuleHeightTwo},
    {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx", kCapsuleHeightTwo},
    {"Cube", "BoxCollider", "Cube.fbx", kResetCollider},
    {"Plane", "MeshCollider", "New-Plane.fbx", kResetCollider},
    {"Quad", "MeshCollider", "Quad.fbx", kResetCollider},
};

bool IsPrimitiveKind(int32_t kind)
{
    return kind >= kPrimitiveSphere && kind <= kPrimitiveQuad;
}
} // namespace

const char* GetPrimitiveMeshName(int32_t kind)
{
    return IsPrimitiveKind(kind) ? kPrimitiveRows[kind].meshName : nullptr;
}

// The kind indexes the table unchecked and must be 0 to 5; CreatePrimitive tests that first.
GameObject& BuildPrimitive(const char* name, PrimitiveType kind)
{
    const PrimitiveRow& row = kPrimitiveRows[kind];
    // A class name that no registered class carries adds nothing, silently.
    const char* names[3];
    int count = 0;
    // Names are packed from the front: if the collider class is unregistered, the list is
    // MeshFilter, MeshRenderer and count is 2.
    for (const char* className : {"MeshFilter", row.colliderClass, "MeshRenderer"})
    {
        if (StringToClassID(className) != -1)
            names[count++] = className;
    }
    GameObject& gameObject = CreateGameObject(name, nullptr);
    AddComponentsByNameList(gameObject, names, count);

    // The built-in mesh and the default material come from the meshes and
    // materials code, which the engine does not have yet: the mesh filter and
    // the renderer keep their empty references.
    switch (row.colliderStep)
    {
    case kCapsuleHeightTwo:
        // Capsule and Cylinder share this step. Without the collider or a physics module the
        // height is simply not set.
        if (Component* capsule = gameObject.FindComponentByExactClassID(kCapsuleColliderClassID))
        {
            if (IPhysics* physics = GetIPhysics())
                physics->SetCapsuleHeight(reinterpret_cast<Collider*>(capsule), kCapsuleHeight);
        }
        break;
    case kResetCollider:
        // Looked up by base class, so one step serves both the box and the mesh colliders.
        if (Component* collider = gameObject.FindComponentDerivedFrom(kColliderClassID))
            ResetAndAwake(*collider);
        break;
    case kKeepCollider:
        break;
    }
    return gameObject;
}

GameObject* CreatePrimitive(int32_t kind)
{
    if (!IsPrimitiveKind(kind))
        return nullptr;
    return &BuildPrimitive(kPrimitiveRows[kind].name, static_cast<PrimitiveType>(kind));
}
