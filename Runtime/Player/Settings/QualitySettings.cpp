#include "Runtime/Player/Settings/QualitySettings.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Player/Settings/PlayerPrefs.h"

namespace
{
// Fields the editor shows in its simplified view.
constexpr uint32_t kSimplifiedFlag = kShowInInspectorFlag;
constexpr int kDefaultLevelCount = 6;
constexpr int kGoodLevel = 3;

const char* const kDefaultLevelNames[kDefaultLevelCount] = {"Fastest", "Fast",      "Simple",
                                                            "Good",    "Beautiful", "Fantastic"};

void InstallQualitySettings(void*)
{
    InstallPlayerClassCallbacks(QualitySettings::kClassID, &QualitySettings::RegisterClass, nullptr, nullptr,
                                nullptr);
}

InitAndCleanupRegistration s_QualitySettingsRegistration(&InstallQualitySettings, nullptr, 0);

bool QueryAsyncUploadBufferSize(int& size)
{
    QualitySettings* settings = GetQualitySettingsIfExists();
    if (settings == nullptr || settings->GetQualitySettingsCount() == 0)
        return false;
    size = settings->GetCurrent().asyncUploadBufferSize;
    return true;
}

// Set as this unit starts (it is linked wherever quality settings can exist),
// so texture uploads see the current level in every program and test.
struct AsyncUploadBufferSizeRegistration
{
    AsyncUploadBufferSizeRegistration() { SetAsyncUploadBufferSizeQuery(&QueryAsyncUploadBufferSize); }
} s_AsyncUploadBufferSizeRegistration;

int RoundDownAntiAliasing(int samples)
{
    if (samples <= 1)
        return 0;
    if (samples <= 3)
        return 2;
    if (samples <= 7)
        return 4;
    return 8;
}

// Clamped to 1..4 with 3 (not a supported count) taken down to 2.
int ClampToOneTwoFour(int value)
{
    value = std::clamp(value, 1, 4);
    return value == 3 ? 2 : value;
}
} // namespace

QualitySetting::QualitySetting()
    : name("Fastest"), pixelLightCount(0), shadows(0), shadowResolution(0), shadowProjection(1),
      shadowCascades(1), shadowDistance(15.0f), shadowNearPlaneOffset(2.0f), shadowCascade2Split(1.0f / 3.0f),
      shadowCascade4Split(1.0f / 15.0f, 0.2f, 7.0f / 15.0f), blendWeights(1), textureQuality(1),
      anisotropicTextures(0), antiAliasing(0), vSyncCount(0), softParticles(false), softVegetation(false),
      realtimeReflectionProbes(false), billboardsFaceCameraPosition(false), lodBias(0.3f), maximumLODLevel(0),
      particleRaycastBudget(4), asyncUploadTimeSlice(2), asyncUploadBufferSize(4)
{
}

template <class TransferFunction> void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(name, "name", kSimplifiedFlag);
    transfer.Align();
    transfer.Transfer(pixelLightCount, "pixelLightCount", kSimplifiedFlag);
    transfer.Transfer(shadows, "shadows", kSimplifiedFlag);
    transfer.Transfer(shadowResolution, "shadowResolution", kSimplifiedFlag);
    transfer.Transfer(shadowProjection, "shadowProjection", kSimplifiedFlag);
    transfer.Transfer(shadowCascades, "shadowCascades", kSimplifiedFlag);
    transfer.Transfer(shadowDistance, "shadowDistance", kSimplifiedFlag);
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset", kSimplifiedFlag);
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split", kSimplifiedFlag);
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split", kSimplifiedFlag);
    transfer.Transfer(blendWeights, "blendWeights", kSimplifiedFlag);
    transfer.Transfer(textureQuality, "textureQuality", kSimplifiedFlag);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kSimplifiedFlag);
    transfer.Transfer(antiAliasing, "antiAliasing", kSimplifiedFlag);
    transfer.Transfer(softParticles, "softParticles", kSimplifiedFlag);
    transfer.Transfer(softVegetation, "softVegetation", kSimplifiedFlag | 1);
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes", kSimplifiedFlag);
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition", kSimplifiedFlag);
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", kSimplifiedFlag);
    transfer.Transfer(lodBias, "lodBias", kSimplifiedFlag);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", kSimplifiedFlag);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", kSimplifiedFlag);
    transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice", kSimplifiedFlag);
    transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize", kSimplifiedFlag);
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        // The first layout stored a switch instead of a count; without it the
        // level keeps the count it has.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            bool syncToVBL = false;
            transfer.Transfer(syncToVBL, "syncToVBL");
            if (transfer.DidReadLastField())
                vSyncCount = syncToVBL ? 1 : 0;
        }
    }
}

QualitySettings::QualitySettings(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_QualitySettings(label), m_StrippedMaximumLODLevel(0),
      m_CurrentQuality(0)
{
    QualitySettings::Reset();
}

QualitySettings::~QualitySettings() = default;

QualitySetting QualitySettings::MakeDefaultLevel(int index)
{
    struct Column
    {
        int pixelLightCount, shadows, shadowResolution, shadowCascades;
        float shadowDistance;
        int blendWeights, textureQuality, anisotropicTextures, antiAliasing, vSyncCount;
        bool soft, better;
        float lodBias;
        int particleRaycastBudget;
    };
    static const Column kColumns[kDefaultLevelCount] = {
        {0, 0, 0, 1, 15.0f, 1, 1, 0, 0, 0, false, false, 0.3f, 4},
        {0, 0, 0, 1, 20.0f, 2, 0, 0, 0, 0, false, false, 0.4f, 16},
        {1, 1, 0, 1, 20.0f, 2, 0, 1, 0, 0, false, false, 0.7f, 64},
        {2, 2, 1, 2, 40.0f, 2, 0, 1, 0, 1, false, true, 1.0f, 256},
        {3, 2, 2, 2, 70.0f, 4, 0, 2, 2, 1, true, true, 1.5f, 1024},
        {4, 2, 2, 4, 150.0f, 4, 0, 2, 2, 1, true, true, 2.0f, 4096},
    };
    const Column& c = kColumns[std::clamp(index, 0, kDefaultLevelCount - 1)];
    QualitySetting level;
    level.name = kDefaultLevelNames[std::clamp(index, 0, kDefaultLevelCount - 1)];
    level.pixelLightCount = c.pixelLightCount;
    level.shadows = c.shadows;
    level.shadowResolution = c.shadowResolution;
    level.shadowCascades = c.shadowCascades;
    level.shadowDistance = c.shadowDistance;
    level.blendWeights = c.blendWeights;
    level.textureQuality = c.textureQuality;
    level.anisotropicTextures = c.anisotropicTextures;
    level.antiAliasing = c.antiAliasing;
    level.vSyncCount = c.vSyncCount;
    level.softParticles = c.soft;
    level.softVegetation = c.better;
    level.realtimeReflectionProbes = c.better;
    level.billboardsFaceCameraPosition = c.better;
    level.lodBias = c.lodBias;
    level.particleRaycastBudget = c.particleRaycastBudget;
    return level;
}

void QualitySettings::Reset()
{
    m_QualitySettings.clear();
    for (int i = 0; i < kDefaultLevelCount; ++i)
        m_QualitySettings.push_back(MakeDefaultLevel(i));
    m_CurrentQuality = kDefaultLevelCount - 1;
}

void QualitySettings::CheckConsistency()
{
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeDefaultLevel(kGoodLevel));
    for (QualitySetting& level : m_QualitySettings)
    {
        level.pixelLightCount = std::max(0, level.pixelLightCount);
        level.shadows = std::clamp(level.shadows, 0, 2);
        level.shadowResolution = std::clamp(level.shadowResolution, 0, 3);
        level.shadowProjection = std::clamp(level.shadowProjection, 0, 1);
        level.shadowCascades = ClampToOneTwoFour(level.shadowCascades);
        level.antiAliasing = RoundDownAntiAliasing(level.antiAliasing);
        level.shadowDistance = std::max(0.0f, level.shadowDistance);
        level.shadowNearPlaneOffset = std::max(0.0f, level.shadowNearPlaneOffset);
        level.blendWeights = ClampToOneTwoFour(level.blendWeights);
        level.textureQuality = std::clamp(level.textureQuality, 0, 10);
        level.anisotropicTextures = std::clamp(level.anisotropicTextures, 0, 2);
        level.vSyncCount = std::clamp(level.vSyncCount, 0, 2);
        // Also turns a stored NaN into 0.
        if (!(level.lodBias > 0.0f))
            level.lodBias = 0.0f;
        level.maximumLODLevel = std::clamp(level.maximumLODLevel, 0, 7);
    }
    m_CurrentQuality = std::clamp(m_CurrentQuality, 0, GetQualitySettingsCount() - 1);
}

void QualitySettings::AwakeAfterLoad(int)
{
    if (m_QualitySettings.empty())
        CheckConsistency();
    const int stored = PlayerPrefsGetInt(kPreferenceKey, m_CurrentQuality);
    m_CurrentQuality = stored < 0 ? 0 : std::min(stored, GetQualitySettingsCount() - 1);
    ApplySettings(-1, false);
}

template <class TransferFunction> void QualitySettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(5);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kSimplifiedFlag);
    transfer.Transfer(m_QualitySettings, "m_QualitySettings", kSimplifiedFlag);
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(4))
        {
            // One default level per target platform; this one is a mobile platform.
            int32_t standalone = 3;
            int32_t webPlayer = 3;
            int32_t mobile = 2;
            int32_t editor = 3;
            transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
            transfer.Transfer(webPlayer, "m_DefaultWebPlayerQuality");
            transfer.Transfer(mobile, "m_DefaultMobileQuality");
            transfer.Transfer(editor, "m_EditorQuality");
            m_CurrentQuality = mobile;
            if (m_QualitySettings.size() == kDefaultLevelCount)
            {
                for (int i = 0; i < kDefaultLevelCount; ++i)
                    m_QualitySettings[static_cast<size_t>(i)].name = kDefaultLevelNames[i];
            }
        }
        if (transfer.IsVersionSmallerOrEqual(3))
        {
            // The six levels were fields named after them.
            const bool withoutProjection = transfer.IsVersionSmallerOrEqual(2);
            dynamic_array<QualitySetting> levels(GetMemoryLabel());
            for (int i = 0; i < kDefaultLevelCount; ++i)
            {
                QualitySetting level = MakeDefaultLevel(i);
                transfer.Transfer(level, kDefaultLevelNames[i]);
                if (withoutProjection)
                    level.shadowProjection = 0;
                levels.push_back(level);
            }
            m_QualitySettings = levels;
        }
    }
}

void QualitySettings::TransferWrite(StreamWrite& transfer)
{
    Transfer(transfer);
}
void QualitySettings::TransferRead(StreamRead& transfer)
{
    Transfer(transfer);
}
void QualitySettings::TransferTypeTree(TypeTreeBuild& transfer)
{
    Transfer(transfer);
}
void QualitySettings::TransferSwappedRead(SwappedStreamRead& transfer)
{
    Transfer(transfer);
}
void QualitySettings::TransferConvertingRead(ConvertingRead& transfer)
{
    Transfer(transfer);
}

// Every transfer kind, for callers that transfer the record directly.
template void QualitySettings::Transfer<StreamWrite>(StreamWrite&);
template void QualitySettings::Transfer<StreamRead>(StreamRead&);
template void QualitySettings::Transfer<PPtrRemap>(PPtrRemap&);
template void QualitySettings::Transfer<TypeTreeBuild>(TypeTreeBuild&);
template void QualitySettings::Transfer<SwappedStreamRead>(SwappedStreamRead&);
template void QualitySettings::Transfer<ConvertingRead>(ConvertingRead&);
template void QualitySetting::Transfer<StreamWrite>(StreamWrite&);
template void QualitySetting::Transfer<StreamRead>(StreamRead&);
template void QualitySetting::Transfer<PPtrRemap>(PPtrRemap&);
template void QualitySetting::Transfer<TypeTreeBuild>(TypeTreeBuild&);
template void QualitySetting::Transfer<SwappedStreamRead>(SwappedStreamRead&);
template void QualitySetting::Transfer<ConvertingRead>(ConvertingRead&);

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges)
{
    if (m_QualitySettings.empty())
        return;
    const int previous = m_CurrentQuality;
    m_CurrentQuality = index < 0 ? 0 : std::min(index, GetQualitySettingsCount() - 1);
    PlayerPrefsSetInt(kPreferenceKey, m_CurrentQuality);
    ApplySettings(previous, applyExpensiveChanges);
}

int QualitySettings::GetAppliedMaximumLODLevel() const
{
    // The player is always playing, so the stripped minimum always holds.
    return std::max(GetCurrent().maximumLODLevel, m_StrippedMaximumLODLevel);
}

namespace
{
LODQualityListener s_LODQualityListener = nullptr;
} // namespace

void SetLODQualityListener(LODQualityListener listener)
{
    s_LODQualityListener = listener;
}

void QualitySettings::ApplySettings(int previousIndex, bool applyExpensiveChanges)
{
    if (m_QualitySettings.empty())
        return;
    const QualitySetting& current = GetCurrent();
    Texture::SetAnisotropicFilteringMode(current.anisotropicTextures, false);
    Texture::SetMasterTextureLimit(current.textureQuality, true);
    if (s_LODQualityListener != nullptr)
        s_LODQualityListener(current.lodBias, GetAppliedMaximumLODLevel());
    if (!applyExpensiveChanges || previousIndex < 0 || previousIndex >= GetQualitySettingsCount())
        return;
    const QualitySetting& previous = m_QualitySettings[static_cast<size_t>(previousIndex)];
    if (previous.antiAliasing != current.antiAliasing || previous.vSyncCount != current.vSyncCount)
        ReapplyScreenResolution();
}

void QualitySettings::SetAntiAliasing(int samples)
{
    if (m_QualitySettings.empty() || GetCurrent().antiAliasing == samples)
        return;
    m_QualitySettings[static_cast<size_t>(m_CurrentQuality)].antiAliasing = samples;
    CheckConsistency();
    ReapplyScreenResolution();
}

void QualitySettings::SetShadowDistance(float distance)
{
    if (m_QualitySettings.empty())
        return;
    m_QualitySettings[static_cast<size_t>(m_CurrentQuality)].shadowDistance = std::max(0.0f, distance);
}

void QualitySettings::RegisterClass()
{
    RegisterBaseClassIfNeeded(GlobalGameManager::kClassID);
    RegisterObjectClass(kClassID, GlobalGameManager::kClassID, "QualitySettings", sizeof(QualitySettings),
                        &ProduceObjectOfClass<QualitySettings>, false);
}

void ReapplyScreenResolution()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    const ScreenManager::Resolution current = screen->GetCurrentResolution();
    const int width = screen->GetPendingWidth() != -1 ? screen->GetPendingWidth() : screen->GetWidth();
    const int height = screen->GetPendingHeight() != -1 ? screen->GetPendingHeight() : screen->GetHeight();
    const int fullscreen = screen->GetPendingFullscreen() != -1 ? screen->GetPendingFullscreen()
                                                                : (screen->IsFullscreen() ? 1 : 0);
    const int refreshRate =
        screen->GetPendingRefreshRate() != -1 ? screen->GetPendingRefreshRate() : current.refreshRate;
    screen->RequestResolution(width, height, fullscreen, refreshRate);
}

QualitySettings& GetQualitySettings()
{
    return static_cast<QualitySettings&>(GetGameManagerFromSlot(kQualitySettingsSlot));
}

QualitySettings* GetQualitySettingsIfExists()
{
    return dynamic_cast<QualitySettings*>(GetGameManagerPtrFromSlot(kQualitySettingsSlot));
}
