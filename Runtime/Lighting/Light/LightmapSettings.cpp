// The lightmap settings' code: the class, its serialized form, the texture
// tables and decode values, the light-probe forwards and the bookkeeping of
// additive scene loads and unloads. It builds into the camera library with
// the renderers it renumbers.
#include "Runtime/Lighting/Light/LightmapSettings.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Objects/BaseClasses/AwakeAfterLoadQueue.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/PixelAccess/PixelAccess.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
// Transfer writes these two numbers into the data. On reading, settings of version 3 or lower get
// their directional mode replaced, settings of version 1 or lower also their two GI flags, and GI
// settings of version 1 or lower their environment mode.
constexpr int kLightmapSettingsVersion = 6;
constexpr int kGISettingsVersion = 2;
// The first of the two renderer indices that name no lightmap. 0xFFFD is therefore the highest
// index that may be renumbered, the same bound the additive merge tests.
constexpr uint16_t kFirstReservedLightmapIndex = 0xFFFE;
constexpr int kTexture2DClassID = 28;

struct LightmapSettingsClassRegistration
{
    // Runs during static initialisation and only hands over the callback. The class itself is
    // registered when RegisterClass is later called through it.
    LightmapSettingsClassRegistration()
    {
        InstallPlayerClassCallbacks(LightmapSettings::kClassID, &LightmapSettings::RegisterClass, nullptr,
                                    nullptr, nullptr);
    }
} s_LightmapSettingsClassRegistration;

// Both hook functions ignore their user data, hence the null.
InitAndCleanupRegistration s_LightmapSettingsHooks(&InitializeLightmapSettingsHooks,
                                                   &CleanupLightmapSettingsHooks, 0, nullptr);

Texture2D* ResolveTexture(const PPtr<Texture2D>& reference)
{
    // The class check comes before the static cast, so a reference that resolves to nothing or to
    // an object of another class gives null instead of a wrongly typed pointer.
    Object* object = DereferenceInstanceID(reference.GetInstanceID());
    return object != nullptr && IsDerivedFrom(object->GetClassID(), kTexture2DClassID)
               ? static_cast<Texture2D*>(object)
               : nullptr;
}

const GISettings& DefaultGISettings()
{
    // Built on the first call and kept for the rest of the process, so GetGISettings can return a
    // reference even when no settings exist.
    static const GISettings s_Defaults;
    return s_Defaults;
}

// Adds the delta to an index at or above the threshold, leaving the reserved
// values; 16-bit results.
uint16_t ShiftIndex(uint16_t index, const IndexShift& shift)
{
    // With threshold 5 and delta -2, index 7 becomes 5, index 4 stays 4 and 0xFFFF stays 0xFFFF.
    // The threshold is in the numbering from before the removal.
    if (shift.delta == 0 || index < shift.threshold || index >= kFirstReservedLightmapIndex)
        return index;
    // The sum is formed in signed 32 bits because the delta is negative after a removal.
    return static_cast<uint16_t>(static_cast<int32_t>(index) + shift.delta);
}
} // namespace

template <class TransferFunction> void GISettings::Transfer(TransferFunction& transfer)
{
    // The order of the calls below is the serialized layout, so a field moved here changes the
    // format.
    transfer.SetVersion(kGISettingsVersion);
    transfer.Transfer(m_BounceScale, "m_BounceScale");
    transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
    transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
    transfer.Transfer(m_TemporalCoherenceThreshold, "m_TemporalCoherenceThreshold");
    transfer.Transfer(m_EnvironmentLightingMode, "m_EnvironmentLightingMode");
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    // The two flags above are narrower than the other fields. Aligning here lets whatever follows
    // the struct start on a boundary.
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        // Data of version 1 carries a switch in place of the mode: true becomes mode 0 and false
        // mode 1. The local starts as true, which agrees with the member's default of 0.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            bool dynamicEnvironment = true;
            transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
            m_EnvironmentLightingMode = dynamicEnvironment ? 0 : 1;
        }
    }
}

LightmapSettings& GetLightmapSettings()
{
    // Dereferences without a test, so call it only while the slot is filled. Code that can run
    // without a scene takes the pointer form.
    return *GetLightmapSettingsPtr();
}

LightmapSettings* GetLightmapSettingsPtr()
{
    // The cast is unchecked: the slot must hold lightmap settings or null.
    return static_cast<LightmapSettings*>(GetGameManagerPtrFromSlot(kLightmapSettingsSlot));
}

LightProbes* GetLightProbes()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

const GISettings& GetGISettings()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetGISettings() : DefaultGISettings();
}

Vector4f GetRealtimeLightmapDecodeValues()
{
    // The colour space is read on each call, so a switch between gamma and linear shows in the
    // next result.
    return Vector4f(5.0f, GetActiveColorSpace() == kGammaColorSpace ? 0.45454547f : 1.0f, 0.0f, 0.0f);
}

int32_t GetTextureIDOrBlack(Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID() : GetBuiltinBlackTextureID();
}

LightmapSettings::LightmapSettings(MemoryLabel label, CreationMode mode)
    : LevelGameManager(label, mode), m_Lightmaps(kMemDynamicArray), m_LightmapSceneRanges(kMemDynamicArray)
{
}

LightmapSettings::~LightmapSettings()
{
    // The two texture tables are plain arrays owned by this object, unlike the containers, which
    // free themselves.
    FreeTextureTables();
}

void LightmapSettings::RegisterClass()
{
    // The base class goes first because the registration below names it as the parent.
    RegisterBaseClassIfNeeded(LevelGameManager::kClassID);
    RegisterObjectClass(kClassID, LevelGameManager::kClassID, "LightmapSettings", sizeof(LightmapSettings),
                        &ProduceObjectOfClass<LightmapSettings>, false);
}

void LightmapSettings::Reset()
{
    // Resets only the mode, the CPU usage and the GI settings. The lightmaps, light probes, scene
    // ranges and texture tables stay as they are.
    LevelGameManager::Reset();
    m_LightmapsMode = kLightmapsModeCombinedDirectional;
    m_RuntimeCPUUsage = 25;
    m_GISettings = GISettings();
}

void LightmapSettings::AwakeAfterLoad(int awakeMode)
{
    // GPU texture IDs are not serialized, so they are derived here from the lightmap references
    // that have been loaded by now.
    LevelGameManager::AwakeAfterLoad(awakeMode);
    RebuildLightmapTextures();
}

template <class TransferFunction> void LightmapSettings::Transfer(TransferFunction& transfer)
{
    // The scene ranges and the texture tables are left out of the serialized form: the scene hooks
    // fill the ranges, and loading rebuilds the lightmap table.
    transfer.SetVersion(kLightmapSettingsVersion);
    transfer.Transfer(m_EnlightenSceneMapping, "m_EnlightenSceneMapping");
    // Only a read brings in a mapping from outside, so writing skips the check. The text
    // identifies this object by its instance ID.
    if constexpr (TransferFunction::kIsReading)
        m_EnlightenSceneMapping.ValidateAfterRead(
            FormatString("the lightmap settings %d", GetInstanceID()).c_str());
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Align();
    transfer.Transfer(m_GISettings, "m_GISettings");
    transfer.Transfer(m_RuntimeCPUUsage, "m_RuntimeCPUUsage");
    // These conversions come after all fields have been read, so that they override what the read
    // left in the members.
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(3))
            m_LightmapsMode = kLightmapsModeCombinedDirectional;
        // Version 1 passes both tests and gets both changes. Realtime lightmaps must be switched
        // off explicitly because the member's default is on.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            m_GISettings.m_EnableBakedLightmaps = true;
            m_GISettings.m_EnableRealtimeLightmaps = false;
        }
    }
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(LightmapSettings)

LightProbes* LightmapSettings::GetLightProbes() const
{
    // The dynamic cast also turns an object of another type into null, so callers need only the
    // one test.
    return dynamic_cast<LightProbes*>(DereferenceInstanceID(m_LightProbes.GetInstanceID()));
}

bool LightmapSettings::HasLightProbes() const
{
    const LightProbes* probes = GetLightProbes();
    // Counts positions only. Probes that have positions but no tetrahedra pass here and fail
    // HasLightProbeTetrahedra.
    return probes != nullptr && probes->GetProbePositionCount() > 0;
}

bool LightmapSettings::HasLightProbeTetrahedra() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->GetTetrahedronCount() > 0;
}

void LightmapSettings::GetInterpolatedLightProbe(const Vector3f& position, int32_t& tetrahedronHint,
                                                 SphericalHarmonicsL2& out) const
{
    const LightProbes* probes = GetLightProbes();
    if (probes == nullptr)
    {
        // Both outputs are set on this path too. The hint of -1 keeps a cell remembered from
        // earlier probes from being used once other probes arrive.
        out.SetZero();
        tetrahedronHint = -1;
        return;
    }
    // The lookup also returns the cell weights and the extrapolation, which are dropped here.
    float weights[4];
    float extrapolation = 0.0f;
    probes->GetInterpolatedSH(position, tetrahedronHint, weights, extrapolation, out,
                              m_GISettings.m_IndirectOutputScale);
}

bool LightmapSettings::GetBakedLightProbe(uint32_t probeIndex, SphericalHarmonicsL2& out) const
{
    // The result tells whether probes exist, not whether the index is in range: the index goes on
    // to GetProbeSH after clamping.
    const LightProbes* probes = GetLightProbes();
    if (probes == nullptr)
    {
        out.SetZero();
        return false;
    }
    // The clamp keeps the conversion from turning a large index negative: 0x80000000 becomes
    // 0x7FFFFFFF.
    probes->GetProbeSH(static_cast<int32_t>(std::min<uint32_t>(probeIndex, INT32_MAX)), out,
                       m_GISettings.m_IndirectOutputScale);
    return true;
}

Vector4f LightmapSettings::GetLightmapDecodeValues() const
{
    // Only the first lightmap is examined and its values serve for all, so the lightmaps of a
    // scene set need to share one encoding. Without a first texture, encoding 0 and non-linear
    // remain.
    int encoding = 0;
    bool linear = false;
    if (!m_Lightmaps.empty())
    {
        if (const Texture2D* texture = ResolveTexture(m_Lightmaps[0].m_Lightmap))
        {
            encoding = texture->GetUsageMode();
            // Linear decoding needs both a linear active colour space and a texture that is stored
            // with a non-zero colour space.
            linear = GetActiveColorSpace() == kLinearColorSpace && texture->GetStoredColorSpace() != 0;
        }
    }
    float values[4];
    GetTextureDecodeValues(encoding, linear, values);
    return Vector4f(values[0], values[1], values[2], values[3]);
}

const LightmapTextures& LightmapSettings::GetLightmapTextures(size_t index) const
{
    // The reference points into the table and holds only until the next rebuild, which frees the
    // array. Renderers with a reserved index such as 0xFFFF land on the default entry.
    return index < m_LightmapTextureCount ? m_LightmapTextures[index] : m_DefaultLightmapTextures;
}

const RealtimeLightmapTextures& LightmapSettings::GetRealtimeLightmapTextures(size_t atlasIndex) const
{
    return atlasIndex < m_RealtimeLightmapTextureCount ? m_RealtimeLightmapTextures[atlasIndex]
                                                       : m_DefaultRealtimeLightmapTextures;
}

void LightmapSettings::FreeTextureTables()
{
    // Pointer and count are cleared together, so the getters fall back to their default entries
    // afterwards.
    delete[] m_LightmapTextures;
    m_LightmapTextures = nullptr;
    m_LightmapTextureCount = 0;
    delete[] m_RealtimeLightmapTextures;
    m_RealtimeLightmapTextures = nullptr;
    m_RealtimeLightmapTextureCount = 0;
}

void LightmapSettings::RebuildLightmapTextures()
{
    // Entry i of the table belongs to m_Lightmaps[i], so this must run after every change to that
    // array, as loading, appending and removing do.
    delete[] m_LightmapTextures;
    const size_t count = m_Lightmaps.size();
    // A count of 0 is valid: it gives an empty array that must still be deleted, and every lookup
    // then returns the default entry.
    m_LightmapTextures = new LightmapTextures[count]();
    m_LightmapTextureCount = static_cast<uint32_t>(count);
    for (size_t i = 0; i < count; ++i)
    {
        // A lightmap that does not resolve gets the black texture's ID, so the default all-zero
        // entry is left to indices past the end.
        m_LightmapTextures[i].lightmap = GetTextureIDOrBlack(ResolveTexture(m_Lightmaps[i].m_Lightmap));
        m_LightmapTextures[i].indirectLightmap =
            GetTextureIDOrBlack(ResolveTexture(m_Lightmaps[i].m_IndirectLightmap));
    }
}

void LightmapSettings::SetRealtimeLightmapTextures(const RealtimeLightmapTextures* entries, size_t count)
{
    // The entries are copied, so the caller keeps its array. A count of 0 clears the table without
    // reading the entries, which may then be null.
    delete[] m_RealtimeLightmapTextures;
    m_RealtimeLightmapTextures = nullptr;
    m_RealtimeLightmapTextureCount = 0;
    if (count == 0)
        return;
    m_RealtimeLightmapTextures = new RealtimeLightmapTextures[count]();
    m_RealtimeLightmapTextureCount = static_cast<uint32_t>(count);
    for (size_t i = 0; i < count; ++i)
        m_RealtimeLightmapTextures[i] = entries[i];
}

void LightmapSettings::AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps)
{
    const int32_t added = static_cast<int32_t>(lightmaps.size());
    // An empty list adds no scene range either, so a later removal of that scene finds nothing to
    // do.
    if (added < 1)
        return;
    const int32_t before = static_cast<int32_t>(m_Lightmaps.size());
    // The total may reach 65533 but not 65534: with 65000 present, 533 more are accepted and 534
    // refused. The sum is taken in 64 bits so that it can't overflow. A refusal leaves the list,
    // the ranges and the table unchanged.
    if (int64_t(added) + before >= kMaxLightmaps + 1)
    {
        ErrorString(
            FormatString("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ", added,
                         kMaxLightmaps)
                .c_str());
        return;
    }
    // Reserves the exact total so that the insertion needs no growth of its own.
    if (m_Lightmaps.capacity() < size_t(before) + size_t(added))
        m_Lightmaps.reserve(size_t(before) + size_t(added));
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.end());
    // The range starts at the old size: appending 2 lightmaps to 3 records first 3 and count 2.
    AddSceneRange(m_LightmapSceneRanges, sceneHandle, before, added);
    RebuildLightmapTextures();
}

IndexShift LightmapSettings::RemoveSceneLightmaps(int32_t sceneHandle)
{
    // With ranges (0, 3), (3, 2) and (5, 4), removing the middle scene erases lightmaps 3 and 4,
    // moves the last range to first 3 and returns threshold 5 with delta -2. A renderer with index
    // 6 then has to use 4. The caller applies that shift, as renderers are not touched here.
    const int index = FindSceneRange(m_LightmapSceneRanges, sceneHandle);
    if (index < 0)
        return IndexShift();
    const size_t i = static_cast<size_t>(index);
    // Copied because the range is erased from the list before its values are last used.
    const SceneRange range = m_LightmapSceneRanges[i];
    const bool wasLast = i + 1 == m_LightmapSceneRanges.size();
    // Both ends are clamped to the list, so that the erase gets valid iterators: range (3, 2) over
    // 4 lightmaps erases only index 3.
    const size_t first = std::min<size_t>(static_cast<size_t>(std::max(range.first, 0)), m_Lightmaps.size());
    const size_t end =
        std::min<size_t>(first + static_cast<size_t>(std::max(range.count, 0)), m_Lightmaps.size());
    if (first != end)
        m_Lightmaps.erase(m_Lightmaps.begin() + first, m_Lightmaps.begin() + end);
    m_LightmapSceneRanges.erase(m_LightmapSceneRanges.begin() + i);
    // After the erase, position i holds the range that followed. Ranges lie in append order, so
    // each one from here on moves down by the removed count.
    for (size_t k = i; k < m_LightmapSceneRanges.size(); ++k)
        m_LightmapSceneRanges[k].first -= range.count;
    RebuildLightmapTextures();
    // Nothing lay above the removed lightmaps, so no index changes and the caller can skip its
    // walk over the renderers.
    if (wasLast)
        return IndexShift();
    return IndexShift{static_cast<uint32_t>(range.first + range.count), -range.count};
}

void LightmapSettings::ResetSceneRanges(int32_t sceneHandle)
{
    // Assigns everything now held to this one scene, as a load that is not additive replaces the
    // set. Later additive scenes then get ranges behind it.
    m_EnlightenSceneMapping.ResetSceneRange(sceneHandle);
    SetSingleSceneRange(m_LightmapSceneRanges, sceneHandle, static_cast<int32_t>(m_Lightmaps.size()));
}

LightmapSettings* FindLoadedLightmapSettings(const AwakeAfterLoadQueue& loadedObjects)
{
    // Takes the first match in the bucket and checks the class of the resolved object, which is
    // what makes the cast below valid.
    for (const AwakeAfterLoadQueue::Item& item :
         loadedObjects.GetBucket(AwakeAfterLoadQueue::kManagersBucket))
    {
        Object* object = DereferenceInstanceID(item.instanceID);
        if (object != nullptr && IsDerivedFrom(object->GetClassID(), LightmapSettings::kClassID))
            return static_cast<LightmapSettings*>(object);
    }
    return nullptr;
}

void LightmapSettings::MergeAdditiveScene(int32_t sceneHandle, const AwakeAfterLoadQueue& loadedObjects)
{
    LightmapSettings* loaded = FindLoadedLightmapSettings(loadedObjects);
    // Settings that are themselves the current ones must not be merged, as they would be appended
    // to their own list.
    if (loaded == nullptr || loaded == this)
        return;
    if (!loaded->m_Lightmaps.empty() || loaded->m_EnlightenSceneMapping.GetSystemCount() != 0)
    {
        // A differing mode only causes a warning: the current mode stays and applies to the merged
        // lightmaps as well.
        if (loaded->m_LightmapsMode != m_LightmapsMode)
            WarningString(
                FormatString("The loaded level has a different lightmaps mode than the current one. "
                             "Current: %d. Loaded: %d. Will use: %d.",
                             m_LightmapsMode, loaded->m_LightmapsMode, m_LightmapsMode)
                    .c_str());
        // Both offsets must be read before the lists grow below. With 3 lightmaps present, a
        // loaded renderer's index 1 becomes 4, which is where its lightmap is appended.
        const uint32_t lightmapOffset = static_cast<uint32_t>(m_Lightmaps.size());
        const uint32_t atlasOffset = static_cast<uint32_t>(m_EnlightenSceneMapping.GetAtlasCount());
        // With both offsets at 0 the loaded indices already fit, and the walk over the objects is
        // skipped.
        if (lightmapOffset != 0 || atlasOffset != 0)
        {
            constexpr int kGameObjectsBucket = 7;
            for (const AwakeAfterLoadQueue::Item& item : loadedObjects.GetBucket(kGameObjectsBucket))
            {
                // The class stored in the queue item rules out other objects before they are
                // looked up. The object found is tested again because the cast depends on its real
                // class.
                if (!IsDerivedFrom(item.classID, Renderer::kClassID))
                    continue;
                Object* object = InstanceIDToObject(item.instanceID, 0);
                if (object == nullptr || !IsDerivedFrom(object->GetClassID(), Renderer::kClassID))
                    continue;
                Renderer& renderer = static_cast<Renderer&>(*object);
                // The reserved values 0xFFFE and 0xFFFF are kept. Adding an offset would turn them
                // into ordinary indices.
                if (renderer.m_LightmapIndex <= 0xFFFD)
                    renderer.m_LightmapIndex =
                        static_cast<uint16_t>(renderer.m_LightmapIndex + lightmapOffset);
                // Realtime indices count atlases, not lightmaps, and so move by their own offset.
                if (renderer.m_DynamicLightmapIndex <= 0xFFFD)
                    renderer.m_DynamicLightmapIndex =
                        static_cast<uint16_t>(renderer.m_DynamicLightmapIndex + atlasOffset);
            }
        }
        AppendLightmaps(sceneHandle, loaded->m_Lightmaps);
        if (loaded->m_EnlightenSceneMapping.GetSystemCount() != 0)
            m_EnlightenSceneMapping.AddScene(sceneHandle, loaded->m_EnlightenSceneMapping);
    }
    // Light probes are replaced, not combined: the last additive scene whose probes resolve
    // provides them, and a scene without any leaves the current ones in place.
    if (Object* probes = DereferenceInstanceID(loaded->m_LightProbes.GetInstanceID()))
        m_LightProbes = PPtr<LightProbes>(probes->GetInstanceID());
}

void LightmapSettingsOnSceneLoaded(int sceneHandle, void* loadedObjects, int loadMode)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings != nullptr)
    {
        // Bit value 4 is masked out first, so modes 1 and 5 both merge, while 0 and 4 take the
        // other branch and reset the ranges.
        if ((loadMode & ~4) == 1)
        {
            if (loadedObjects != nullptr)
                settings->MergeAdditiveScene(sceneHandle,
                                             *static_cast<const AwakeAfterLoadQueue*>(loadedObjects));
        }
        else
        {
            settings->ResetSceneRanges(sceneHandle);
        }
    }
    // Runs after the merge, when the scene mapping already includes this scene, and also when
    // there are no settings.
    if (IEnlighten* enlighten = GetIEnlighten())
        enlighten->LoadSceneGIData(sceneHandle);
}

void LightmapSettingsOnSceneUnloaded(int sceneHandle)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    IndexShift systemShift;
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const int range = mapping.FindSceneRange(sceneHandle);
    if (range >= 0)
    {
        // RemoveScene takes the position of the range, not the scene handle. The shift it returns
        // is needed for the renderers below.
        systemShift = mapping.RemoveScene(range);
        if (IEnlighten* enlighten = GetIEnlighten())
            enlighten->SyncSceneGIData("");
    }
    // Done whether or not the scene had GI systems, since it can own lightmaps alone.
    const IndexShift lightmapShift = settings->RemoveSceneLightmaps(sceneHandle);
    // A scene that was last in both lists moves nothing, which saves the walk over all nodes.
    if (systemShift.delta == 0 && lightmapShift.delta == 0)
        return;
    RendererScene& scene = GetRendererScene();
    SceneNode* nodes = scene.GetNodes();
    for (size_t i = 0; i < scene.GetNodeCount(); ++i)
    {
        // A node's renderer pointer can be null.
        BaseRenderer* renderer = nodes[i].renderer;
        if (renderer == nullptr)
            continue;
        // Each index follows its own shift. ShiftIndex leaves reserved values, indices below the
        // threshold and shifts of 0 alone, so one call may change nothing.
        renderer->m_LightmapIndex = ShiftIndex(renderer->m_LightmapIndex, lightmapShift);
        renderer->m_DynamicLightmapIndex = ShiftIndex(renderer->m_DynamicLightmapIndex, systemShift);
    }
}

void InitializeLightmapSettingsHooks(void* /*userData*/)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // The test keeps a repeated initialisation from registering a hook twice, which would merge
    // each scene twice.
    if (!callbacks.afterLoadedSceneIntegration.Contains(&LightmapSettingsOnSceneLoaded))
        callbacks.afterLoadedSceneIntegration.Register(&LightmapSettingsOnSceneLoaded);
    if (!callbacks.sceneUnloading.Contains(&LightmapSettingsOnSceneUnloaded))
        callbacks.sceneUnloading.Register(&LightmapSettingsOnSceneUnloaded);
}

void CleanupLightmapSettingsHooks(void* /*userData*/)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.afterLoadedSceneIntegration.Unregister(&LightmapSettingsOnSceneLoaded);
    callbacks.sceneUnloading.Unregister(&LightmapSettingsOnSceneUnloaded);
}

Vector4f GetDynamicLightmapST(const BaseRenderer* renderer, const EnlightenRendererInformation* entry)
{
    // No GI entry gives the identity: scale 1 and offset 0.
    if (entry == nullptr)
        return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    const Vector4f& st = entry->dynamicLightmapSTInSystem;
    if (renderer == nullptr || renderer->GetStaticBatchKey() == 0)
        return st;
    // For a statically batched renderer the result first undoes its own scale and offset d and
    // then applies st. With st.x 0.5, st.z 0.25, d.x 0.25 and d.z 0.5 it gives scale 2 and offset
    // -0.75. Coordinate 1 becomes 0.75 under d and 0.75 again under the result, the same as 1 *
    // 0.5 + 0.25.
    const Vector4f& d = renderer->m_DynamicLightmapST;
    return Vector4f(st.x / d.x, st.y / d.y, st.z - st.x * d.z / d.x, st.w - st.y * d.w / d.y);
}
