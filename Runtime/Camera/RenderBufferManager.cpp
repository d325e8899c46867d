/*
 * Lends temporary render textures by description and takes them back for reuse. A request first
 * searches the free list for an exact match and creates a texture only when none fits. The ID then
 * sits in the in-use set until ReleaseTempBuffer moves it to the free list, stamped with the frame
 * counter. The per-frame hook advances that counter and destroys entries left unused too long.
 * Textures are tracked by instance ID and looked up again when needed, so one destroyed elsewhere
 * is noticed rather than dereferenced.
 */
#include "Runtime/Camera/RenderBufferManager.h"

#include <climits>
#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/GrabPassTextures.h"
#include "Runtime/Foundation/Containers/MemoryPool.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
RenderBufferManager* s_Manager = nullptr;
// A texture released while the counter is 100 survives the collections up to 115 and is destroyed
// by the one that raises the counter to 116.
constexpr int kPerFrameMaxAge = 15;
constexpr int kTempBufferHideFlags = 61;
constexpr int kDimension2D = 2;
constexpr int kDimensionCube = 4;

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 6 & 5 is 4. The
// test for a positive value keeps out zero, which would otherwise pass.
bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Null when the ID no longer names an object or names one of another class, so callers must expect
// null for a texture that was in the pool a moment ago.
RenderTexture* ResolveTexture(int32_t id)
{
    Object* object = InstanceIDToObject(id, 0);
    return object != nullptr && object->GetClassID() == RenderTexture::kClassID
               ? static_cast<RenderTexture*>(object)
               : nullptr;
}

void DestroyTexture(int32_t id)
{
    if (RenderTexture* texture = ResolveTexture(id))
        DestroyObjectImmediate(texture, 0);
}

void GarbageCollectPerFrame()
{
    if (s_Manager == nullptr)
        return;
    // The frame's grab-pass textures go back to the pool first.
    Tintforge::ReleaseGrabTextures();
    // Entries released just before this call carry the old counter value, so they count as one
    // collection old here.
    s_Manager->GarbageCollect(kPerFrameMaxAge);
}

// The constructor of the static instance fills in the hooks during static initialization, so the
// player loop can reach the pool without calling into it by name. GetPlayerServiceHooks must
// therefore work that early.
struct HookInstaller
{
    HookInstaller()
    {
        PlayerServiceHooks& hooks = GetPlayerServiceHooks();
        hooks.initializeRenderBufferManager = &InitializeRenderBufferManager;
        hooks.cleanupRenderBufferManager = &CleanupRenderBufferManager;
        hooks.garbageCollectRenderBuffers = &GarbageCollectPerFrame;
    }
} s_HookInstaller;
} // namespace

RenderBufferManager::RenderBufferManager() {}

// Frees the list entries only; the textures they name are left alone, which is why the clean-up
// calls ReleaseAll first. The loop ends because destroying an entry takes its link off the list.
RenderBufferManager::~RenderBufferManager()
{
    while (ListNode<FreeTempBuffer>* node = m_FreeList.front())
        RemoveFreeEntry(node->GetData());
}

// Entries are built with placement new in the node pool, so the destructor is run by hand before
// the memory goes back. The entry is gone afterwards: callers must read its textureID first.
void RenderBufferManager::RemoveFreeEntry(FreeTempBuffer* entry)
{
    entry->~FreeTempBuffer();
    m_NodePool->Deallocate(entry);
    --m_FreeCount;
}

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, int depthFormat, int colorFormat,
                                                  uint32_t flags, int readWrite, int antiAliasing)
{
    const bool hasDevice = IsGfxDevice();
    const int defaultHDR = hasDevice ? GetGfxDevice().GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
    // The two placeholder formats are resolved before the search, because free textures are
    // compared by their concrete format.
    if (colorFormat == kRTFormatDefaultHDR)
        colorFormat = defaultHDR;
    else if (colorFormat == kRTFormatDefault)
        colorFormat = hasDevice ? GetGfxDevice().GetDefaultRTFormat() : 0;
    // A readWrite of 0 follows the active colour space. The default HDR format is never marked
    // sRGB, even when the caller asks for it.
    const bool sRGB =
        (readWrite == 2 || (readWrite == 0 && GetActiveColorSpace() == 1)) && colorFormat != defaultHDR;

    const bool cube = (flags & kRBCubemap) != 0;
    // A negative size divides the camera's; the most negative int has no
    // positive divisor.
    if (width == INT_MIN || height == INT_MIN)
    {
        ErrorString(FormatString("Cannot make a temporary render texture of %d x %d", width, height).c_str());
        return nullptr;
    }
    // If either size is below 1, both are worked out from the viewport. With a 1920 x 1080
    // viewport, -2 x -2 gives 960 x 540 and 0 x 0 gives the full size.
    if (width < 1 || height < 1)
    {
        if (cube)
            return nullptr;
        Camera* camera = GetCameraRenderRegistry().GetCurrentCamera();
        if (camera == nullptr)
            return nullptr;
        const RectInt rect = camera->GetScreenViewportRect();
        width = width < 0 ? rect.width / -width : rect.width;
        height = height < 0 ? rect.height / -height : rect.height;
    }
    if (antiAliasing < 1 || antiAliasing > 8 || !IsPowerOfTwo(antiAliasing))
        return nullptr;
    if (cube && (width != height || !IsPowerOfTwo(width)))
        return nullptr;
    // Dividing the viewport can round down to nothing: a width of 3 with a request of -4 gives 0.
    if (width < 1 || height < 1)
        return nullptr;
    const int dimension = cube ? kDimensionCube : kDimension2D;
    const bool randomWrite = (flags & kRBRandomWrite) != 0;
    const bool lazily = (flags & kRBCreateLazily) != 0;

    // Releases append at the back, so the match released longest ago is taken first. Entries whose
    // texture has vanished are passed over and stay until GarbageCollect ages them out.
    for (ListNode<FreeTempBuffer>* node = m_FreeList.begin(); node != m_FreeList.end();
         node = node->GetNext())
    {
        FreeTempBuffer* entry = node->GetData();
        RenderTexture* texture = ResolveTexture(entry->textureID);
        if (texture == nullptr || texture->GetDepthFormat() != depthFormat ||
            texture->GetColorFormat() != colorFormat || texture->GetDimension() != dimension ||
            texture->GetSRGBReadWrite() != sRGB || texture->GetAntiAliasing() != antiAliasing ||
            texture->GetRandomWrite() != randomWrite || texture->GetWidth() != width ||
            texture->GetHeight() != height)
            continue;
        m_InUse.insert(entry->textureID);
        RemoveFreeEntry(entry);
        // The last user may have changed the sampling settings, and they are not part of the
        // match, so they are set back to fixed values before the texture is lent again.
        texture->SetFilterMode(1);
        texture->SetAnisoLevel(0);
        texture->GetSettings().m_MipBias = 0.0f;
        texture->SetWrapMode(1);
        texture->ApplySettings();
        texture->SetCreateLazily(lazily);
        // Lazy creation is not part of the match either, so a lazy request can receive a texture
        // that already has its surfaces; its old contents are then dropped.
        if (lazily && texture->IsCreated())
            texture->DiscardContents(true, true);
        return texture;
    }

    // Counted before the object is produced, so a failed attempt also uses up a number. The number
    // goes into the texture's name.
    ++m_CreatedCount;
    Object* object = ProduceObject(RenderTexture::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    if (object == nullptr)
        return nullptr;
    RenderTexture* texture = static_cast<RenderTexture*>(object);
    texture->Reset();
    texture->SetHideFlags(kTempBufferHideFlags);
    const EngineString name = FormatString("TempBuffer %d %ix%i", m_CreatedCount, width, height);
    texture->SetName(name.c_str());
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGBReadWrite(sRGB);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetRandomWrite(randomWrite);
    texture->SetCreateLazily(lazily);
    texture->AwakeAfterLoad(4);
    if (!lazily)
        texture->Create();
    m_InUse.insert(texture->GetInstanceID());
    return texture;
}

// Erasing the ID doubles as the ownership check: a foreign texture, or one released twice, is not
// in the set and is reported without adding a list entry.
void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    const int32_t id = texture->GetInstanceID();
    if (m_InUse.erase(id) == 0)
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", id);
        return;
    }
    // The node pool is made on the first release, so a manager that never gets a texture back
    // never allocates it.
    if (m_NodePool == nullptr)
    {
        void* memory = MemoryManagerAllocate(sizeof(MemoryPool), alignof(MemoryPool), kMemPoolAlloc,
                                             kAllocateOptionNone, __FILE__, __LINE__);
        m_NodePool =
            new (memory) MemoryPool(false, "mempoolalloc", sizeof(FreeTempBuffer), 0x8000, kMemPoolAlloc);
        RegisterMemoryPool(m_NodePool);
    }
    FreeTempBuffer* entry = new (m_NodePool->Allocate()) FreeTempBuffer(m_FrameCounter, id);
    m_FreeList.push_back(entry->link);
    ++m_FreeCount;
}

void RenderBufferManager::GarbageCollect(int maxAge)
{
    ++m_FrameCounter;
    for (ListNode<FreeTempBuffer>* node = m_FreeList.begin(); node != m_FreeList.end();)
    {
        ListNode<FreeTempBuffer>* next = node->GetNext();
        FreeTempBuffer* entry = node->GetData();
        // The subtraction is unsigned, so the age survives a wrap of the counter: stamp 0xFFFFFFFE
        // and counter 2 give 4. Since the counter was advanced first, an entry is at least 1 old
        // and a maxAge of 0 empties the list.
        const int32_t age = static_cast<int32_t>(m_FrameCounter - entry->stamp);
        if (age > maxAge || age < 0)
        {
            const int32_t id = entry->textureID;
            RemoveFreeEntry(entry);
            DestroyTexture(id);
        }
        node = next;
    }
}

// Destroys lent textures as well as free ones, so pointers still held by callers become invalid.
// The in-use set is swapped out first, so a release arriving during the destruction cannot change
// the set being walked.
void RenderBufferManager::ReleaseAll()
{
    // Every texture goes, the frame's grab textures with them.
    if (this == s_Manager)
        Tintforge::ResetGrabTextures();
    std::set<int32_t> inUse;
    inUse.swap(m_InUse);
    for (int32_t id : inUse)
        DestroyTexture(id);
    while (ListNode<FreeTempBuffer>* node = m_FreeList.front())
    {
        const int32_t id = node->GetData()->textureID;
        RemoveFreeEntry(node->GetData());
        DestroyTexture(id);
    }
}

void InitializeRenderBufferManager()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = new RenderBufferManager();
    InstallGrabPassServices();
}

void CleanupRenderBufferManager()
{
    if (s_Manager == nullptr)
        return;
    // The order matters: ReleaseAll resets the grab textures only while s_Manager still points at
    // this manager, so the pointer is cleared last.
    RemoveGrabPassServices();
    s_Manager->ReleaseAll();
    delete s_Manager;
    s_Manager = nullptr;
}

RenderBufferManager* GetRenderBufferManagerPtr()
{
    return s_Manager;
}

// Creates the manager on demand, even after the clean-up. Code that must not bring it back uses
// GetRenderBufferManagerPtr and checks for null.
RenderBufferManager& GetRenderBufferManager()
{
    InitializeRenderBufferManager();
    return *s_Manager;
}
