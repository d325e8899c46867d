/*
 * Keeps a process-wide, ordered set of GUI element instance IDs and draws or hit-tests the
 * elements behind them for the camera on the layer's game object. AddGUIElement and
 * RemoveGUIElement only queue changes; Render applies the queue before it resolves, sorts and
 * draws, while HitTest reads the set as the last Render left it. IDs are turned into pointers anew
 * on each use. Start-up also hands the splash screen its image drawing, and clean-up takes that
 * back before it frees the GUI-texture material and the registry.
 */
#include "Runtime/Camera/GUILayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Foundation/Containers/MemoryPool.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Player/Splash/SplashScreen.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace
{
struct GUILayerClassRegistration
{
    // Runs when the static object below is constructed, so the callbacks are installed during
    // static initialisation.
    GUILayerClassRegistration()
    {
        InstallPlayerClassCallbacks(GUILayer::kClassID, &GUILayer::RegisterClass, &GUILayer::InitializeClass,
                                    nullptr, &GUILayer::CleanupClass);
    }
} s_GUILayerClassRegistration;

const int kIgnoreRaycastLayer = 2;
const int kElementPoolBubbleSize = 32 * 1024;

// Tree nodes of the element set, one per block of a fixed-block pool made
// for the node size on first use.
template <class T> struct ElementNodeAllocator
{
    using value_type = T;

    // Takes the address of the pool pointer, not the pool: the set rebinds this allocator from
    // int32_t to its node type, and copies must see the pool that the first allocation creates.
    explicit ElementNodeAllocator(MemoryPool** pool) : pool(pool) {}
    template <class U> ElementNodeAllocator(const ElementNodeAllocator<U>& other) : pool(other.pool) {}

    T* allocate(size_t count)
    {
        // A pool block holds one T, so any other count goes to the global heap. deallocate has to
        // make the same choice from the same count, or memory would go back to the wrong owner.
        if (count != 1)
            return static_cast<T*>(::operator new(count * sizeof(T)));
        if (*pool == nullptr)
        {
            void* memory = MemoryManagerAllocate(sizeof(MemoryPool), alignof(MemoryPool), kMemPoolAlloc,
                                                 kAllocateOptionNone, __FILE__, __LINE__);
            *pool = new (memory) MemoryPool(true, "mempoolalloc", static_cast<int>(sizeof(T)),
                                            kElementPoolBubbleSize, kMemPoolAlloc);
            // The process-wide pool list frees it at shutdown.
            RegisterMemoryPool(*pool);
        }
        return static_cast<T*>((*pool)->Allocate());
    }
    void deallocate(T* pointer, size_t count)
    {
        if (count != 1)
            ::operator delete(pointer);
        else
            (*pool)->Deallocate(pointer);
    }
    template <class U> bool operator==(const ElementNodeAllocator<U>& other) const
    {
        return pool == other.pool;
    }

    MemoryPool** pool;
};

struct GUIElementRegistry
{
    GUIElementRegistry() : elements(std::less<int32_t>(), ElementNodeAllocator<int32_t>(&pool)) {}
    // The nodes go back to the pool; the pool stays with the pool list.
    ~GUIElementRegistry() { elements.clear(); }

    // Replays the queue in order, so the last change to an ID wins: add 7 then remove 7 leaves it
    // out, remove then add leaves it in. Adding an ID twice or removing an absent one changes
    // nothing.
    void ApplyPendingChanges()
    {
        for (const std::pair<bool, int32_t>& change : pendingChanges)
        {
            if (change.first)
                elements.insert(change.second);
            else
                elements.erase(change.second);
        }
        pendingChanges.clear();
    }

    // Must stay declared before elements: members are initialised in declaration order, and if the
    // set allocated in its constructor, a later initialiser would reset the new pool pointer to
    // null.
    MemoryPool* pool = nullptr;
    std::set<int32_t, std::less<int32_t>, ElementNodeAllocator<int32_t>> elements;
    std::vector<std::pair<bool, int32_t>> pendingChanges;
};

GUIElementRegistry* s_Registry = nullptr;

GUIElementRegistry& GetRegistry()
{
    if (s_Registry == nullptr)
        s_Registry = new GUIElementRegistry();
    return *s_Registry;
}

// Null for an ID that does not resolve, is of another type or has no game object. Callers rely on
// the last check, since they use GetGameObject without testing it. Such an ID stays in the set
// until a queued removal is applied.
GUIElement* ResolveElement(int32_t instanceID)
{
    GUIElement* element = dynamic_cast<GUIElement*>(static_cast<Object*>(DereferenceInstanceID(instanceID)));
    if (element == nullptr || element->GetGameObjectPtr() == nullptr)
        return nullptr;
    return element;
}

float LocalZ(const GUIElement& element)
{
    const Transform* transform = element.GetGameObject().GetTransformPtr();
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

Camera* FindCamera(const GUILayer& layer)
{
    GameObject* gameObject = layer.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<Camera*>(gameObject->FindComponentDerivedFrom(Camera::kClassID));
}

// The splash screen draws its images with the GUI-texture drawing.
void DrawSplashImage(Object* image, const SplashRect& rect, const ColorRGBA32& tint)
{
    // An image that is not a Texture becomes null here, for which DrawGUITexture reports an error
    // and draws nothing.
    DrawGUITexture(Rectf(rect.x, rect.y, rect.width, rect.height), dynamic_cast<Texture*>(image), tint);
}
} // namespace

void AddGUIElement(int32_t instanceID)
{
    GetRegistry().pendingChanges.emplace_back(true, instanceID);
}

// Without a registry there is nothing to remove, so none is created for it; a removal that arrives
// after CleanupClass is dropped.
void RemoveGUIElement(int32_t instanceID)
{
    if (s_Registry != nullptr)
        s_Registry->pendingChanges.emplace_back(false, instanceID);
}

GUILayer::GUILayer(MemoryLabel label, CreationMode mode) : Behaviour(label, mode) {}

GUILayer::~GUILayer() = default;

void GUILayer::RegisterClass()
{
    RegisterBaseClassIfNeeded(Behaviour::kClassID);
    RegisterObjectClass(kClassID, Behaviour::kClassID, "GUILayer", sizeof(GUILayer),
                        &ProduceObjectOfClass<GUILayer>, false);
}

void GUILayer::InitializeClass()
{
    GetRegistry();
    SetSplashScreenImageFunctions(nullptr, &DrawSplashImage);
}

// The splash functions are reset first, as a draw through them would create the GUI-texture
// material again after it was freed. Nulling s_Registry lets GetRegistry build a new one later.
void GUILayer::CleanupClass()
{
    ResetSplashScreenImageFunctions();
    CleanupGUITextureMaterial();
    delete s_Registry;
    s_Registry = nullptr;
}

template <class TransferFunction> void GUILayer::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(GUILayer)

void GUILayer::Render()
{
    GUIElementRegistry& registry = GetRegistry();
    // Done before the early returns, so the queue is emptied even when this layer has no camera or
    // there is no device.
    registry.ApplyPendingChanges();
    if (registry.elements.empty())
        return;

    std::vector<GUIElement*> sorted;
    sorted.reserve(registry.elements.size());
    for (int32_t instanceID : registry.elements)
        if (GUIElement* element = ResolveElement(instanceID))
            sorted.push_back(element);
    // Ascending z draws the greatest z last, which agrees with HitTest preferring the greatest z.
    std::sort(sorted.begin(), sorted.end(),
              [](const GUIElement* a, const GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });

    Camera* camera = FindCamera(*this);
    if (camera == nullptr || sorted.empty() || !IsGfxDevice())
        return;
    const uint32_t cullingMask = camera->GetCullingMask();
    const Rectf pixelRect = camera->GetPixelRect();

    GfxDevice& device = GetGfxDevice();
    // sRGB write is off only while the elements draw; the former state is put back for whatever
    // draws next.
    const bool sRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    for (GUIElement* element : sorted)
        if ((cullingMask & element->GetGameObject().GetLayerMask()) != 0)
            element->RenderGUIElement(pixelRect);
    device.SetSRGBWrite(sRGBWrite);
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPosition)
{
    Camera* camera = FindCamera(*this);
    if (camera == nullptr)
        return nullptr;
    const Vector3f viewport =
        camera->ScreenToViewportPoint(Vector3f(screenPosition.x, screenPosition.y, camera->GetNear()));
    // Written as a negated range test so that a NaN coordinate is rejected too.
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
        return nullptr;
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return nullptr;
    const float px = static_cast<float>(screen->GetWidth()) * viewport.x;
    const float py = static_cast<float>(screen->GetHeight()) * viewport.y;

    // Changes still pending are not looked at here.
    if (s_Registry == nullptr)
        return nullptr;
    // 1u << 2 is 4; clearing that bit hides elements of this layer from HitTest, though Render
    // still draws them.
    const uint32_t mask = camera->GetCullingMask() & ~(1u << kIgnoreRaycastLayer);
    const Rectf pixelRect = camera->GetPixelRect();
    GUIElement* best = nullptr;
    float bestZ = -std::numeric_limits<float>::infinity();
    for (int32_t instanceID : s_Registry->elements)
    {
        GUIElement* element = ResolveElement(instanceID);
        if (element == nullptr || (mask & element->GetGameObject().GetLayerMask()) == 0)
            continue;
        const Rectf rect = element->GetScreenRect(pixelRect);
        // Lower bounds are inside, upper bounds are not: x 10 with width 20 holds 10 up to but not
        // including 30, so two elements side by side never both claim the shared edge.
        if (!(px >= rect.x && px < rect.x + rect.width && py >= rect.y && py < rect.y + rect.height))
            continue;
        const float z = LocalZ(*element);
        // Strictly greater, so among equal z the first one visited stays: the lowest instance ID,
        // because the set iterates in ascending order.
        if (z > bestZ)
        {
            bestZ = z;
            best = element;
        }
    }
    return best;
}
