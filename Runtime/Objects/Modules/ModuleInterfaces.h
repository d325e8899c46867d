#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

class AudioCustomFilter;
class Mesh;
class Collider;
class Object;
class WWW;
struct JobFenceListSlot;
namespace audiokit
{
class DSP;
}

// The interfaces through which the core reaches its optional modules. The
// core never links a module directly: a module publishes its interface object
// when it initialises and withdraws it when it is cleaned up, and every
// caller tests the getter for null and skips the work when the module is
// absent. The operations' meaning belongs to the modules.

// What one curve of a clip animates: the hashed transform path, the
// attribute (a property hash, a transform channel kind 1 position, 2
// rotation, 3 scale, 4 Euler degrees, or whatever a custom binding assigns),
// the script of a script property, the class ID of the animated component,
// the custom binding type (0 for none) and whether the curve holds object
// references. Kept and walked as 16-byte records in clips and binding sets.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    PPtr<Object> script;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    static const char* GetTypeString() { return "GenericBinding"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(script, "script");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    }
};
static_assert(sizeof(GenericBinding) == 16, "bindings are kept and walked as 16-byte records");

class IAnimationBinding;

// Kinds of a bound curve besides the custom binding types (1 to 25).
enum BoundCurveKind : int32_t
{
    kUnbound = 0,
    kBindFloat = 5,
    kBindBool = 6,
    kBindGameObjectActive = 7,
    kBindScriptObjectReference = 9,
};

// A binding resolved against its target: the address of the value inside
// its object (null for custom bindings unless the binding sets it), the
// kind, the custom binding that reads and writes the value, the owner of
// the value, and a slot custom bindings keep their own attribute in (beside
// the kind, so that a curve is 32 bytes: animators walk thousands a frame).
struct BoundCurve
{
    void* targetPtr = nullptr;
    int32_t kind = kUnbound;
    uint32_t attribute = 0;
    IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;
};

// A custom animation binding a module registers for a binding type.
class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float GetFloatValue(const BoundCurve& /*bound*/) const { return 0.0f; }
    virtual void SetFloatValue(const BoundCurve& /*bound*/, float /*value*/) const {}
    virtual void SetPPtrValue(const BoundCurve& /*bound*/, int32_t /*instanceID*/) const {}
    virtual int32_t GetPPtrValue(const BoundCurve& /*bound*/) const { return 0; }
    // False when the attribute path is not one of this binding's.
    virtual bool GenerateBinding(const char* /*attribute*/, bool /*isPPtrCurve*/,
                                 GenericBinding& /*out*/) const
    {
        return false;
    }
    // Resolves the binding on a target; returns the value type: -1 refuses
    // the binding, 100001 a boolean-like value, 100002 a float, or the class
    // ID of a referenced object type.
    virtual int BindValue(Object& /*target*/, const GenericBinding& /*binding*/, BoundCurve& /*out*/) const
    {
        return -1;
    }
    // Takes back what this binding's curves wrote to a target they were bound
    // to, where the target keeps it apart from its own state.
    virtual void ClearAnimatedValues(Object& /*target*/) const {}
};

class IAnimation
{
public:
    // Bone name IDs to indices into the skeleton of the animator's avatar,
    // in order up to the first ID the skeleton lacks (stored as -1). False
    // for that mismatch, and when the animator keeps its bone transforms or
    // has no avatar; true for a count of 0.
    virtual bool GetSkeletonBoneIndices(Object& animator, const uint32_t* boneNameIDs, int count,
                                        int16_t* boneIndices) = 0;
    virtual void RegisterAnimationBinding(int classID, int bindingType, IAnimationBinding* binding) = 0;
    // The fence of the animator's pending evaluation job; null when none runs.
    virtual const JobFenceListSlot* GetAnimatorJobWaitHandle(Object& animator) = 0;
    virtual ~IAnimation() = default;
};

class IAudio
{
public:
    virtual ~IAudio() = default;
    // The listener's pause flag (scripts' AudioListener.pause); the mixer
    // state is re-applied when it changes.
    virtual void SetListenerPaused(bool paused) = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual void FixedUpdate() = 0;
    // Also updates the sound manager.
    virtual void Update() = 0;
    // The module's list of media (nothing in the engine fills it).
    virtual int GetMediaCount() = 0;
    virtual Object* GetMedia(int index) = 0;
    virtual void AddMedia(Object* media) = 0;
    virtual void RemoveMedia(Object* media) = 0;
    virtual void ClearMedia() = 0;
    // A clip over a download (a WWW); null when it cannot be opened.
    virtual Object* CreateAudioClipFromStream(WWW* stream, bool streaming, bool decompress,
                                              int soundType) = 0;
    virtual bool IsFormatSupported(const char* extension) = 0;
    // The script filter's kit unit, made first when missing.
    virtual audiokit::DSP* GetOrCreateFilterDSP(AudioCustomFilter* filter) = 0;
    virtual AudioCustomFilter* CreateAudioCustomFilter(Object* behaviour) = 0;
    // Deletes the filter and its unit; nothing for null.
    virtual void DestroyAudioCustomFilter(AudioCustomFilter* filter) = 0;
    // The filter's unit, null when none exists.
    virtual audiokit::DSP* GetFilterDSP(AudioCustomFilter* filter) = 0;
    // The kit's result of setting the unit's bypass.
    virtual int SetFilterBypass(audiokit::DSP* dsp, bool bypass) = 0;
    // The audio manager's AwakeAfterLoad with the load mode.
    virtual void ReapplySettings(int loadMode) = 0;
};

// The realtime GI runtime. Its owner destroys it through its own type: the
// interface is never deleted through.
class IEnlighten
{
public:
    // The colour (gamma space) becomes the material colour of the renderer's
    // instance in its system's albedo, and the system is queued for an albedo
    // update; false when the renderer is not mapped or its data not loaded.
    virtual bool UpdateRendererAlbedoColor(Object* renderer, const ColorRGBAf& colour) = 0;
    // Queues the renderer's system for a full albedo recomputation; false
    // when the renderer is not mapped.
    virtual bool QueueRendererAlbedoUpdate(int32_t rendererInstanceID) = 0;
    // Loads the GI data of the scene's folder and syncs the kit with it.
    virtual void LoadSceneGIData(int32_t sceneHandle) = 0;
    // Brings the kit's systems and probe sets in line with the loaded scenes
    // ("" when no folder is loaded from).
    virtual void SyncSceneGIData(const char* dataFolder) = 0;
    virtual void QueueAllAlbedoUpdates() = 0;

protected:
    ~IEnlighten() = default;
};

// A segment of a batched segment cast: 32 bytes; the first and last four
// belong to the caller.
struct RaycastSegment
{
    uint32_t userData;
    float start[3];
    float end[3];
    uint32_t userTag;
};
static_assert(sizeof(RaycastSegment) == 32 && offsetof(RaycastSegment, start) == 4 &&
                  offsetof(RaycastSegment, end) == 16,
              "segment records are shared with the physics modules");

struct RaycastHit2D;
struct Collision2DRecord;

// What a batched 2D segment cast writes for a segment that hit something:
// the segment's first word, the hit point and normal (z of the point from
// the segment's end), the collider and its body.
struct RaycastSegmentResult2D
{
    int32_t index;
    float position[3];
    float normal[3];
    int32_t colliderInstanceID;
    // The collider's attached body, or the collider itself without one.
    int32_t bodyOrColliderInstanceID;
};
static_assert(sizeof(RaycastSegmentResult2D) == 9 * 4, "a segment result is nine 32-bit words");

// The 2D physics module, in its slot order: the fixed step, the per-frame
// pose interpolation, the managed form of a collision record, the single ray
// test of the camera, the game object a hit stands for, and batched segment
// casts for the particle collision module.
class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
    virtual void FixedUpdate() = 0;
    virtual void InterpolatePoses() = 0;
    virtual void* CreateManagedCollision2D(const Collision2DRecord& record) = 0;
    // True when exactly one hit was found (it is written to hit).
    virtual bool GetRayIntersection(const Ray& ray, int layerMask, RaycastHit2D& hit, float distance) = 0;
    virtual Object* GetHitGameObject(const RaycastHit2D& hit) = 0;
    // One circle cast per segment (radius in the segment's last word)
    // against at most shapeLimit colliders of the layer mask that overlap the
    // box of all segments grown by 1e-5 (none for a limit of 0 or less); at
    // most count records (the room of results), one per segment hit, the
    // nearest. Returns the records written.
    virtual size_t RaycastSegments(const RaycastSegment* segments, size_t segmentCount,
                                   RaycastSegmentResult2D* results, int layerMask, int shapeLimit,
                                   size_t count) = 0;
};

// What a rigid body's state is read and set as (position, rotation, linear
// and angular velocity).
struct RigidbodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

// The 3D physics module, in its slot order. Kit meshes and height fields are
// the module's own objects; the core only keeps and hands back their
// addresses. The bodies here are what a build without the operation does,
// so that a stand-in overrides only what it records.
class IPhysics
{
public:
    IPhysics() = default;
    IPhysics(const IPhysics&) = delete;
    IPhysics& operator=(const IPhysics&) = delete;
    virtual ~IPhysics() = default;

    // Moves the body to the state's pose and gives it the state's velocities.
    virtual void SetRigidbodyState(Object& rigidbody, const RigidbodyState& state)
    {
        (void)rigidbody, (void)state;
    }
    virtual void GetRigidbodyState(Object& rigidbody, RigidbodyState& state) { (void)rigidbody, (void)state; }
    virtual Vector3f GetRigidbodyVelocity(Object& rigidbody)
    {
        (void)rigidbody;
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    virtual Vector3f GetGravity() { return Vector3f(0.0f, 0.0f, 0.0f); }
    virtual void SetCapsuleHeight(Collider* capsuleCollider, float height)
    {
        (void)capsuleCollider, (void)height;
    }
    // The managed collision object of a collision record (the data of
    // "OnCollisionEnter", "OnCollisionStay" and "OnCollisionExit"), or null.
    virtual void* CreateManagedCollision(void* collision)
    {
        (void)collision;
        return nullptr;
    }
    // Instance IDs of the collider's material and of the mesh collider's mesh.
    virtual int32_t GetColliderMaterial(Collider& collider)
    {
        (void)collider;
        return 0;
    }
    virtual int32_t GetMeshColliderSharedMesh(Collider& meshCollider)
    {
        (void)meshCollider;
        return 0;
    }
    // Cooks a convex (flag set) or triangle kit mesh from the mesh's collision
    // data under the transform (transform-type bits: 1 uniform scale, 2
    // non-uniform scale, 4 mirrored); null when the mesh has none to give.
    virtual void* CookMesh(Mesh* mesh, bool convex, const Matrix4x4f& transform, int transformType)
    {
        (void)mesh, (void)convex, (void)transform, (void)transformType;
        return nullptr;
    }
    // Cooks into bytes instead of a kit mesh; false when nothing was cooked.
    virtual bool BakeCollisionMesh(Mesh& mesh, bool convex, int targetPlatform,
                                   dynamic_array<uint8_t>& output)
    {
        (void)mesh, (void)convex, (void)targetPlatform, (void)output;
        return false;
    }
    // Hands a cloth the skinned vertices (normals may be null; `unread` is
    // not looked at), each advancing by the stride; with the flag the
    // simulated cloth is also read back into the positions and normals.
    virtual void UpdateClothFromSkin(void* cloth, void* positions, void* normals, const void* unread,
                                     uint32_t stride, bool readBack)
    {
        (void)cloth, (void)positions, (void)normals, (void)unread, (void)stride, (void)readBack;
    }
    virtual void ReleaseHeightField(void* heightField) { (void)heightField; }
    virtual void* CreateHeightField(const void* description)
    {
        (void)description;
        return nullptr;
    }
    virtual void ReleaseTriangleMesh(void* triangleMesh) { (void)triangleMesh; }
    virtual void ReleaseConvexMesh(void* convexMesh) { (void)convexMesh; }
    // A convex (flag set) or triangle kit mesh from baked bytes, or null.
    virtual void* CreateMeshFromBakedData(bool convex, const void* data, size_t size)
    {
        (void)convex, (void)data, (void)size;
        return nullptr;
    }
    // Frees what the module handed out with the global new; null is ignored.
    virtual void Free(void* pointer) { (void)pointer; }
};

// A cloth's world bounds for the skinned renderer that drives it; false when
// it has none. The physics module installs it with its interface.
typedef bool (*ClothBoundsFunction)(void* cloth, Vector3f& center, Vector3f& extents);

struct Rectf;
class UTF16String;

namespace TextRendering
{
// The text module as the core reaches it. A generator is the module's
// laid-out text, kept in its cache (swept once unused for a few frames, and
// emptied by ClearTextMeshGeneratorCache); cursor positions and indices are
// in the space of the rectangle the text is placed in. Main thread only.
class ITextRendering
{
public:
    virtual ~ITextRendering() = default;
    // The cached generator of the text laid out with these settings, made on
    // a miss; null when the font is not a font. anchor 0..8, alignment 0..2
    // or 3 (the anchor's column), colour RGBA8 with red in the low byte.
    virtual void* GetTextMeshGenerator(const UTF16String& text, Object& font, int32_t anchor,
                                       int32_t alignment, bool richText, bool pixelCorrect, uint32_t color,
                                       int32_t fontSize, float wrapWidth, float tabSize, float lineSpacing,
                                       float pixelScale, int32_t fontStyle) = 0;
    virtual Vector2f GetCursorPosition(void* generator, const Rectf& rect, int32_t characterIndex) = 0;
    virtual int32_t GetCursorIndexAtPoint(void* generator, const Rectf& rect, const Vector2f& point) = 0;
    virtual void ClearTextMeshGeneratorCache() = 0;
    // How many of the count UTF-16 units fit in width at this size and style.
    virtual int32_t GetCharacterIndexAtWidth(Object& font, const uint16_t* text, int32_t count,
                                             int32_t fontSize, int32_t fontStyle, float width) = 0;
};
} // namespace TextRendering

// A ray hit of the 3D queries. The managed struct of the same name has this
// layout with a collider reference in the last field.
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    // The source triangle for a mesh collider, -1 for every other geometry.
    int32_t triangleIndex = -1;
    float distance = 0.0f;
    Vector2f barycentric;
    Collider* collider = nullptr;
};

// What a batched segment cast writes for a segment that hit something.
struct RaycastSegmentHit
{
    int32_t segmentIndex;
    Vector3f point;
    Vector3f normal;
    int32_t colliderInstanceID;
    // The collider's attached body, or the collider itself without one.
    int32_t rigidbodyOrColliderInstanceID;
};

// The 3D ray queries, in their slot order. A ray is an origin and a unit
// direction; the trigger mode is 0 (the physics settings decide), 1 (ignore
// triggers) or 2 (hit triggers).
class IRaycast
{
public:
    IRaycast() = default;
    IRaycast(const IRaycast&) = delete;
    IRaycast& operator=(const IRaycast&) = delete;
    virtual ~IRaycast() = default;
    // Closest solid hit per segment, for at most maxCandidates shapes around
    // the batch; returns the number of records written (hits needs room for
    // one per segment).
    virtual int RaycastSegments(const RaycastSegment* segments, size_t segmentCount, RaycastSegmentHit* hits,
                                int layerMask, bool includeDynamic, int maxCandidates, int triggerMode,
                                bool acceptAny) = 0;
    virtual bool Raycast(const Ray& ray, int layerMask, int triggerMode, RaycastHit& hit,
                         float maxDistance) = 0;
    // Appends every hit, in the order the physics world finds them.
    virtual void RaycastAll(const Ray& ray, int layerMask, int triggerMode, dynamic_array<RaycastHit>& hits,
                            float maxDistance) = 0;
    // The game object of the hit collider's body, else of the collider; null without a collider.
    virtual Object* GetHitGameObject(const RaycastHit& hit) = 0;
};

class IParticleSystem
{
public:
    virtual ~IParticleSystem() = default;
    virtual void UpdateAll() = 0;
};

class Camera;
class LODGroupManager;

// The terrain module. No terrain module is registered in this engine; one
// that is registers its interface at start-up.
class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;
    // Puts the LOD group managers of the terrains that the camera draws into
    // their slots of the list (count entries, one per registered manager
    // handle; slot 0 holds the scene's manager and is left alone).
    virtual void AddLODGroupManagers(const Camera* camera, LODGroupManager** managers, uint32_t count) = 0;
};

struct RenderSurfaceBase;

// A stereo (VR) device's part in the graphics device. No such device is
// registered in this engine; a module that drives one registers it at
// start-up.
class IVRDevice
{
public:
    virtual ~IVRDevice() = default;
    // True while the device paces the frames itself: the threaded device then
    // does not wait for the previous present at the start of a frame.
    virtual bool SkipsPresentWait() = 0;
    // Gives a render surface made for the device (flag 0x400) its storage
    // under the GL texture name; false leaves the storage to the back end.
    virtual bool CreateSurfaceTexture(uint32_t glTexture, RenderSurfaceBase& surface) = 0;
    // The graphics device's stereo notifications 1 to 3, with their argument.
    virtual void NotifyStereoDevice(int notification, void* arg) = 0;
};

// The slots. Written on the main thread during start-up and shutdown only,
// read from any thread in between. Inline so that every library reaches the
// same registry without linking the player's. The immediate-mode GUI slot
// lives with its interface (Runtime/IMGUI/IIMGUI.h).
namespace ModuleInterfaceSlots
{
inline IAnimation* s_Animation = nullptr;
inline IEnlighten* s_Enlighten = nullptr;
inline IPhysics2D* s_Physics2D = nullptr;
inline IPhysics* s_Physics = nullptr;
inline ClothBoundsFunction s_ClothBounds = nullptr;
inline TextRendering::ITextRendering* s_TextRendering = nullptr;
inline IRaycast* s_Raycast = nullptr;
inline IAudio* s_Audio = nullptr;
inline IParticleSystem* s_ParticleSystem = nullptr;
inline IVRDevice* s_VRDevice = nullptr;
inline ITerrainManager* s_TerrainManager = nullptr;
} // namespace ModuleInterfaceSlots

inline IAnimation* GetIAnimation()
{
    return ModuleInterfaceSlots::s_Animation;
}
inline void SetIAnimation(IAnimation* module)
{
    ModuleInterfaceSlots::s_Animation = module;
}
inline IEnlighten* GetIEnlighten()
{
    return ModuleInterfaceSlots::s_Enlighten;
}
inline void SetIEnlighten(IEnlighten* module)
{
    ModuleInterfaceSlots::s_Enlighten = module;
}
inline IPhysics2D* GetIPhysics2D()
{
    return ModuleInterfaceSlots::s_Physics2D;
}
inline void SetIPhysics2D(IPhysics2D* module)
{
    ModuleInterfaceSlots::s_Physics2D = module;
}
inline IPhysics* GetIPhysics()
{
    return ModuleInterfaceSlots::s_Physics;
}
inline void SetIPhysics(IPhysics* physics)
{
    ModuleInterfaceSlots::s_Physics = physics;
}
inline ClothBoundsFunction GetClothBoundsFunction()
{
    return ModuleInterfaceSlots::s_ClothBounds;
}
inline void SetClothBoundsFunction(ClothBoundsFunction function)
{
    ModuleInterfaceSlots::s_ClothBounds = function;
}
inline TextRendering::ITextRendering* GetITextRendering()
{
    return ModuleInterfaceSlots::s_TextRendering;
}
inline void SetITextRendering(TextRendering::ITextRendering* module)
{
    ModuleInterfaceSlots::s_TextRendering = module;
}
inline IRaycast* GetIRaycast()
{
    return ModuleInterfaceSlots::s_Raycast;
}
inline void SetIRaycast(IRaycast* module)
{
    ModuleInterfaceSlots::s_Raycast = module;
}
inline IAudio* GetIAudio()
{
    return ModuleInterfaceSlots::s_Audio;
}
inline void SetIAudio(IAudio* module)
{
    ModuleInterfaceSlots::s_Audio = module;
}
inline IParticleSystem* GetIParticleSystem()
{
    return ModuleInterfaceSlots::s_ParticleSystem;
}
inline void SetIParticleSystem(IParticleSystem* module)
{
    ModuleInterfaceSlots::s_ParticleSystem = module;
}
inline IVRDevice* GetVRDeviceInterface()
{
    return ModuleInterfaceSlots::s_VRDevice;
}
inline void SetVRDeviceInterface(IVRDevice* device)
{
    ModuleInterfaceSlots::s_VRDevice = device;
}
inline ITerrainManager* GetTerrainManagerInterface()
{
    return ModuleInterfaceSlots::s_TerrainManager;
}
inline void SetTerrainManagerInterface(ITerrainManager* module)
{
    ModuleInterfaceSlots::s_TerrainManager = module;
}

// The box around every end point of the segments; the inverted box (+inf
// minimum, -inf maximum) for none.
MinMaxAABB ComputeSegmentBatchBounds(const RaycastSegment* segments, size_t count);
// Whether the segment's own box overlaps any of the boxes, first match wins.
bool SegmentOverlapsAnyBox(const RaycastSegment& segment, const AABB* boxes, size_t count);
