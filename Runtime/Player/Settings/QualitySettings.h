#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"

class ConvertingRead;
class PPtrRemap;
class StreamRead;
class StreamWrite;
class SwappedStreamRead;
class TypeTreeBuild;

// One named quality level: the limits rendering, shadows, skinning, textures,
// particles and uploads read while it is current.
struct QualitySetting
{
    // The values of the level "Fastest".
    QualitySetting();

    EngineString name;
    int32_t pixelLightCount;
    int32_t shadows;
    int32_t shadowResolution;
    int32_t shadowProjection;
    int32_t shadowCascades;
    float shadowDistance;
    float shadowNearPlaneOffset;
    float shadowCascade2Split;
    Vector3f shadowCascade4Split;
    int32_t blendWeights;
    int32_t textureQuality;
    int32_t anisotropicTextures;
    int32_t antiAliasing;
    int32_t vSyncCount;
    bool softParticles;
    bool softVegetation;
    bool realtimeReflectionProbes;
    bool billboardsFaceCameraPosition;
    float lodBias;
    int32_t maximumLODLevel;
    int32_t particleRaycastBudget;
    int32_t asyncUploadTimeSlice;
    int32_t asyncUploadBufferSize;

    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The project's quality levels and the current one (game-manager slot 11).
// The current level is remembered across runs in the preference
// "OrvexGraphicsQuality"; changing it pushes its values to their owners and
// re-requests the screen resolution when the anti-aliasing or frame pacing
// changed.
//
// Main thread only; no locks.
class QualitySettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = 47;
    static constexpr const char* kPreferenceKey = "OrvexGraphicsQuality";

    QualitySettings(MemoryLabel label, CreationMode mode);
    ~QualitySettings() override;

    int GetClassID() const override { return kClassID; }
    // Starts at the remembered level, clamped to the list.
    void AwakeAfterLoad(int awakeMode) override;
    // Clamps every level's values into range; an empty list gains "Good".
    void CheckConsistency() override;
    // The six default levels, "Fantastic" current.
    void Reset() override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void TransferWrite(StreamWrite& transfer) override;
    void TransferRead(StreamRead& transfer) override;
    void TransferRemap(PPtrRemap&) override {}
    void TransferTypeTree(TypeTreeBuild& transfer) override;
    void TransferSwappedRead(SwappedStreamRead& transfer) override;
    void TransferConvertingRead(ConvertingRead& transfer) override;

    const QualitySetting& GetCurrent() const
    {
        return m_QualitySettings[static_cast<size_t>(m_CurrentQuality)];
    }
    int GetCurrentIndex() const { return m_CurrentQuality; }
    int GetQualitySettingsCount() const { return static_cast<int>(m_QualitySettings.size()); }
    dynamic_array<QualitySetting>& GetQualitySettings() { return m_QualitySettings; }
    // Out-of-range indices are clamped; the level is remembered in the preference.
    void SetQualityLevel(int index, bool applyExpensiveChanges);
    // Pushes the current level to its owners; with applyExpensiveChanges the
    // previous index must be valid.
    void ApplySettings(int previousIndex, bool applyExpensiveChanges);
    // Rounded down to 0, 2, 4 or 8; a change re-requests the resolution.
    void SetAntiAliasing(int samples);
    float GetShadowDistance() const { return GetCurrent().shadowDistance; }
    void SetShadowDistance(float distance);
    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }
    // The maximum LOD level the current level asks for while playing.
    int GetAppliedMaximumLODLevel() const;

    // The values of one of the six default levels (0 "Fastest" to 5 "Fantastic").
    static QualitySetting MakeDefaultLevel(int index);
    static void RegisterClass();

private:
    dynamic_array<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel;
    int32_t m_CurrentQuality;
};

// Asks for the current (or the pending) resolution again so the display
// surfaces are rebuilt with the new sample count or frame pacing.
void ReapplyScreenResolution();

// Told the applied LOD bias and maximum LOD level each time a quality level
// is applied; the renderers' LOD groups install it. Null: nobody listens.
typedef void (*LODQualityListener)(float lodBias, int32_t maximumLODLevel);
void SetLODQualityListener(LODQualityListener listener);

// The settings of slot 11; the IfExists form is null while they are not loaded.
QualitySettings& GetQualitySettings();
QualitySettings* GetQualitySettingsIfExists();
