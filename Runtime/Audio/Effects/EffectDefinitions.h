#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Platform/AudioKit/AudioKit.h"

struct AudioSharedDSPState;
struct EffectState;

// The native effect interface: a plugin (or the engine) describes an effect
// with an EffectDefinition; the bridge turns it into a kit DSP description,
// creates units with a per-unit EffectState and forwards the kit's callbacks.
// A callback returns 0 for success; any other value reaches the kit as 80.
typedef int (*EffectCreateCallback)(EffectState* state);
typedef int (*EffectReleaseCallback)(EffectState* state);
typedef int (*EffectResetCallback)(EffectState* state);
typedef int (*EffectProcessCallback)(EffectState* state, float* in, float* out, unsigned int length,
                                     int inChannels, int outChannels);
typedef int (*EffectSetPositionCallback)(EffectState* state, unsigned int position);
typedef int (*EffectSetFloatParameterCallback)(EffectState* state, int index, float value);
typedef int (*EffectGetFloatParameterCallback)(EffectState* state, int index, float* value, char* valueText);
typedef int (*EffectDistanceAttenuationCallback)(EffectState* state, float distanceIn, float attenuationIn,
                                                 float* attenuationOut);

struct EffectParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float min;
    float max;
    float defaultValue;
    uint8_t reserved[12];
};
static_assert(sizeof(EffectParameterDefinition) == 64, "a plugin's parameter definition is 64 bytes");

struct EffectDefinition
{
    enum : uint32_t
    {
        kFlagSideChainTarget = 1u << 0,
        kFlagSpatializer = 1u << 1,
    };

    uint32_t structSize;
    uint32_t parameterStructSize;
    // The interface and effect versions and the channel count.
    uint32_t versions[3];
    uint32_t parameterCount;
    uint32_t flags;
    uint32_t reserved;
    char name[32];
    EffectCreateCallback create;
    EffectReleaseCallback release;
    EffectResetCallback reset;
    EffectProcessCallback process;
    EffectSetPositionCallback setPosition;
    EffectParameterDefinition* parameters;
    EffectSetFloatParameterCallback setFloatParameter;
    EffectGetFloatParameterCallback getFloatParameter;
    EffectDistanceAttenuationCallback distanceAttenuation;
};
static_assert(sizeof(EffectDefinition) == 136, "a plugin's effect definition is 136 bytes");
static_assert(offsetof(EffectDefinition, parameterCount) == 20 && offsetof(EffectDefinition, name) == 32 &&
                  offsetof(EffectDefinition, create) == 64 &&
                  offsetof(EffectDefinition, distanceAttenuation) == 128,
              "the definition's fields sit where plugins put them");

// What a spatializer effect gets: the listener and source matrices (set to
// identity at creation) and the source's spatial settings. The source fills
// it on the main thread under the kit's DSP lock, so the effect's process
// callback on the mixer thread reads a consistent block.
struct EffectSpatializerData
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialBlend;
    float reverbZoneMix;
    // Degrees, 0 to 360.
    float spread;
    float stereoPan;
    // The definition's distance-attenuation callback, or null.
    EffectDistanceAttenuationCallback distanceAttenuation;
};
static_assert(sizeof(EffectSpatializerData) == 152, "the spatializer data is 152 bytes");
static_assert(offsetof(EffectSpatializerData, spatialBlend) == 128 &&
                  offsetof(EffectSpatializerData, distanceAttenuation) == 144,
              "the spatial settings follow the two matrices");

class EffectDefinitionWrapper;

// One unit's state. The first 80 bytes are what effect callbacks see.
struct EffectState
{
    enum : uint32_t
    {
        kFlagSideChainTarget = 1u << 3,
    };
    static constexpr uint32_t kHostInterfaceVersion = 0x10300;

    uint32_t structSize;
    uint32_t sampleRate;
    uint64_t currentDSPTick;
    uint64_t previousDSPTick;
    float* sideChainBuffer;
    void* effectData;
    uint32_t flags;
    uint32_t reserved0;
    const AudioSharedDSPState* sharedState;
    EffectSpatializerData* spatializerData;
    uint32_t dspBufferSize;
    uint32_t hostInterfaceVersion;
    uint64_t reserved1;
    // The host's part: the entry's ring of tracked states, the wrapper (one
    // reference) and the kit unit.
    EffectState* ringPrevious;
    EffectState* ringNext;
    EffectDefinitionWrapper* wrapper;
    audiokit::DSP* dsp;
    uint8_t reserved2[32];
};
static_assert(sizeof(EffectState) == 144, "an effect state is 144 bytes");
static_assert(offsetof(EffectState, sharedState) == 48 && offsetof(EffectState, dspBufferSize) == 64 &&
                  offsetof(EffectState, ringPrevious) == 80,
              "effect callbacks see the first 80 bytes");

// A definition turned into a kit DSP description; reference-counted (main
// thread and, for the units' references, the mixer thread's release).
class EffectDefinitionWrapper
{
public:
    static EffectDefinitionWrapper* Create(const EffectDefinition& definition);
    void Retain();
    // The last reference frees the parameter descriptions and the wrapper.
    void Release();

    const EffectDefinition& GetDefinition() const { return m_Definition; }
    audiokit::DSPDescription& GetDescription() { return m_Description; }

    // Use Create and Release.
    explicit EffectDefinitionWrapper(const EffectDefinition& definition);
    ~EffectDefinitionWrapper();

private:
    audiokit::DSPDescription m_Description;
    EffectDefinition m_Definition;
    EffectParameterDefinition* m_Parameters;
    std::atomic<int> m_ReferenceCount;
};

// A registered effect: its wrapper, the registry's bookkeeping and, when it
// tracks its units, the ring of their states.
class EffectDefinitionEntry
{
public:
    EffectDefinitionEntry(const EffectDefinition& definition, bool trackUnits);
    // An entry for one of the kit's own unit types.
    explicit EffectDefinitionEntry(audiokit::DSPType builtinType);
    ~EffectDefinitionEntry();
    EffectDefinitionEntry(const EffectDefinitionEntry&) = delete;
    EffectDefinitionEntry& operator=(const EffectDefinitionEntry&) = delete;

    // A unit of this effect, or null. The spatializer data is handed out
    // when asked for (null for other effects).
    audiokit::DSP* CreateUnit(audiokit::System* system, void* effectData, float* sideChainBuffer,
                              EffectSpatializerData** spatializerData);

    EffectDefinitionWrapper* GetWrapper() const { return m_Wrapper; }
    const char* GetName() const;
    bool IsSpatializer() const;
    int GetBuiltinType() const { return m_BuiltinType; }

    EffectDefinitionWrapper* m_Wrapper;
    bool m_Unusable;
    bool m_Seen;
    int m_BuiltinType;
    EffectState* m_Ring;
};
static_assert(sizeof(EffectDefinitionEntry) == 24, "an entry is 24 bytes");

// The kit callbacks of the bridge (also used by tests that drive a unit).
namespace EffectBridge
{
audiokit::Result KitCreate(audiokit::DSPState* state);
audiokit::Result KitRelease(audiokit::DSPState* state);
audiokit::Result KitProcess(audiokit::DSPState* state, float* in, float* out, unsigned int length,
                            int inChannels, int outChannels);
} // namespace EffectBridge
