/*
 * Connects the kit's CPU systems to the shared atlas textures. The manager builds each system with
 * a pixel source; when the kit asks for an output texture, the system gets its atlas address and
 * pitch from that source and wraps them in an updater and a texture. Finished outputs are
 * committed and flagged dirty for the main thread's upload. Each output made holds one use of the
 * atlas set, which the destructor returns.
 */
#include "Runtime/Lighting/GI/AtlasedSystem.h"

#include <cstring>
#include <new>

#include "Platform/GIKit/GIGpuTexture.h"
#include "Platform/GIKit/GeoMemory.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Lighting/GI/AtlasTextureSet.h"
#include "Runtime/Lighting/GI/OrvexGPUTexture.h"

namespace
{
// The updater's fixed mode value.
constexpr int kUpdaterMode = 5;

// Copies the words bit for bit, so the kit's guid serves as the key for lookups in the scene
// mapping.
Hash128 ToHash(const gikit::Guid& guid)
{
    Hash128 hash;
    std::memcpy(hash.u64, guid.m_Words, sizeof(hash.u64));
    return hash;
}
} // namespace

AtlasedSystem::AtlasedSystem(const gikit::RadSystemCore* core, const gikit::InputWorkspace* workspace,
                             const void* visibility, IGIAtlasPixelSource* source)
    : CpuSystem(core, workspace, visibility), m_Source(source)
{
}

AtlasedSystem::~AtlasedSystem()
{
    for (int i = 0; i < kOutputCount; ++i)
    {
        // One use goes back per output texture made: with outputs 0 and 1 both present, the count
        // drops by two.
        if (m_Set != nullptr && m_OutputTextures[i] != nullptr)
            m_Set->m_UserCount.fetch_sub(1, std::memory_order_seq_cst);
        m_OutputUpdated[i].store(false, std::memory_order_release);
        if (m_OutputTextures[i] != nullptr)
            m_OutputTextures[i]->Release();
        m_OutputTextures[i] = nullptr;
    }
}

gikit::Enlighten::IGpuTexture* AtlasedSystem::CreateOutputTexture(int index, int format)
{
    // An output that already exists is refused, since a second request would take a use that the
    // destructor never returns.
    if (index < 0 || index >= kOutputCount || m_Source == nullptr || m_OutputTextures[index] != nullptr)
        return nullptr;
    const Hash128 guid = ToHash(GetGuid());
    const int rowPitch = m_Source->GetAtlasRowBytes(guid);
    AtlasTextureSet* set = nullptr;
    uint8_t* data = m_Source->GetAtlasTexturePixels(guid, index, &set);
    if (set == nullptr)
        return nullptr;
    m_Set = set;
    // Width and height are the system's own while the pitch is the atlas's, which lets its rows
    // lie beside those of other systems.
    OrvexGPUTextureUpdater* updater =
        CreateOrvexGPUTextureUpdater(format, rowPitch, data, GetOutputWidth(), GetOutputHeight(),
                                     GetActiveColorSpace(), kUpdaterMode, index);
    gikit::Enlighten::IGpuTexture* texture = nullptr;
    if (updater != nullptr)
    {
        // Set before the texture is made, so no texture is handed out whose updater lacks the lock
        // that the upload takes.
        updater->SetPublishLock(&set->m_PublishLock);
        texture = CreateOrvexGPUTexture(updater);
        // No texture took the updater over, so it is released here.
        if (texture == nullptr)
            updater->Release();
    }
    if (texture == nullptr)
    {
        // The use taken above goes with the output that was not made.
        set->m_UserCount.fetch_sub(1, std::memory_order_seq_cst);
        return nullptr;
    }
    m_OutputTextures[index] = texture;
    return texture;
}

void AtlasedSystem::FinishOutputUpdate()
{
    for (int i = 0; i < kOutputCount; ++i)
    {
        if (!m_OutputUpdated[i].load(std::memory_order_acquire))
            continue;
        if (m_OutputTextures[i] != nullptr)
        {
            if (gikit::Enlighten::IGpuTextureUpdater* updater = m_OutputTextures[i]->GetTextureUpdater())
                updater->CommitUpdate();
        }
        m_OutputUpdated[i].store(false, std::memory_order_release);
        // Raised after the commit: an earlier flag could be cleared by an upload of the old
        // texels, and the new ones would stay behind.
        if (m_Set != nullptr)
            m_Set->m_Dirty[GetAtlasTextureIndexForOutput(i)].store(true, std::memory_order_release);
    }
}

HLRTManager::HLRTManager(const gikit::Enlighten::UpdateManagerProperties& properties,
                         IGIAtlasPixelSource* source)
    : MultithreadCpuUpdateManager(properties), m_Source(source)
{
}

gikit::Enlighten::CpuSystem* HLRTManager::CreateSystem(const gikit::RadSystemCore* core,
                                                       const gikit::InputWorkspace* workspace,
                                                       const void* visibility)
{
    void* memory = gikit::Geo::GeoAlignedMalloc(sizeof(AtlasedSystem), 16, "AtlasedSystem");
    if (memory == nullptr)
        return nullptr;
    // The source is borrowed and must outlive the systems built here.
    return new (memory) AtlasedSystem(core, workspace, visibility, m_Source);
}
