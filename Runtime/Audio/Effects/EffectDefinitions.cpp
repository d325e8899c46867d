/*
 * Adapts native effect definitions to the audio kit. A definition is copied into a
 * reference-counted wrapper that holds the kit description, and each unit gets its own state,
 * which the kit callbacks recover through the unit's user data. Creation and processing first
 * refresh that state from the shared DSP state; the callbacks then forward to the definition's
 * function, where a missing one counts as success. The state, its spatializer block and one
 * wrapper reference last until the unit's release callback. An entry that tracks its units links
 * their states in a ring, so its destructor can find the ones still alive.
 */
#include "Runtime/Audio/Effects/EffectDefinitions.h"

#include <cstring>

#include "Runtime/Audio/AudioSharedDSPState.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
constexpr audiokit::Result kUnsupportedResult = audiokit::kErrUnsupported;

// Every non-zero effect result becomes the same kit error: -1 and 5 both arrive as one code, and
// the effect's own number is lost here.
audiokit::Result ToKitResult(int result)
{
    return result == 0 ? audiokit::kOk : kUnsupportedResult;
}

// Null means there is no unit, or no user data on it, which is also the case once KitRelease has
// cleared it. Callers must check before touching the state.
EffectState* StateOf(audiokit::DSPState* dspState)
{
    if (dspState == nullptr || dspState->instance == nullptr)
        return nullptr;
    void* data = nullptr;
    if (dspState->instance->getUserData(&data) != audiokit::kOk)
        return nullptr;
    return static_cast<EffectState*>(data);
}

void RefreshFromShared(EffectState& state)
{
    const AudioSharedDSPState& shared = GetAudioSharedDSPState();
    // Only the low two bits come from the shared state; the others, such as the side-chain bit set
    // in CreateUnit, must survive. With flags 8 and shared flags 1 the result is 9.
    state.flags = (state.flags & ~3u) | (shared.Flags() & 3u);
    state.currentDSPTick = shared.Tick();
    state.sampleRate = shared.SampleRate();
    state.dspBufferSize = shared.BufferSize();
}

void SetIdentity(float* matrix)
{
    // The diagonal of a 4x4 matrix sits at 0, 5, 10 and 15, the multiples of 5 below 16.
    for (int i = 0; i < 16; ++i)
        matrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

void UnlinkFromRing(EffectState& state)
{
    // A null link marks a state that was never tracked or has already left, so a second call does
    // nothing. Clearing both links below keeps that true.
    if (state.ringNext == nullptr)
        return;
    state.ringPrevious->ringNext = state.ringNext;
    state.ringNext->ringPrevious = state.ringPrevious;
    state.ringNext = nullptr;
    state.ringPrevious = nullptr;
}

audiokit::Result KitReset(audiokit::DSPState* dspState)
{
    EffectState* state = StateOf(dspState);
    if (state == nullptr)
        return audiokit::kErrInvalidObject;
    const EffectDefinition& definition = state->wrapper->GetDefinition();
    return definition.reset != nullptr ? ToKitResult(definition.reset(state)) : audiokit::kOk;
}

audiokit::Result KitSetPosition(audiokit::DSPState* dspState, unsigned int position)
{
    EffectState* state = StateOf(dspState);
    if (state == nullptr)
        return audiokit::kErrInvalidObject;
    const EffectDefinition& definition = state->wrapper->GetDefinition();
    return definition.setPosition != nullptr ? ToKitResult(definition.setPosition(state, position))
                                             : audiokit::kOk;
}

audiokit::Result KitSetParameter(audiokit::DSPState* dspState, int index, float value)
{
    EffectState* state = StateOf(dspState);
    if (state == nullptr)
        return audiokit::kErrInvalidObject;
    const EffectDefinition& definition = state->wrapper->GetDefinition();
    return definition.setFloatParameter != nullptr
               ? ToKitResult(definition.setFloatParameter(state, index, value))
               : audiokit::kOk;
}

audiokit::Result KitGetParameter(audiokit::DSPState* dspState, int index, float* value, char* valueText)
{
    EffectState* state = StateOf(dspState);
    if (state == nullptr)
        return audiokit::kErrInvalidObject;
    const EffectDefinition& definition = state->wrapper->GetDefinition();
    // Without a getter the call still succeeds, and value and valueText keep what the caller had
    // in them.
    return definition.getFloatParameter != nullptr
               ? ToKitResult(definition.getFloatParameter(state, index, value, valueText))
               : audiokit::kOk;
}
} // namespace

// ---------------------------------------------------------------------------
// Kit callbacks.

audiokit::Result EffectBridge::KitCreate(audiokit::DSPState* dspState)
{
    EffectState* state = StateOf(dspState);
    if (state == nullptr)
        return audiokit::kErrInvalidObject;
    // Runs before the create callback so that the effect can already read the sample rate and
    // buffer size.
    RefreshFromShared(*state);
    const EffectDefinition& definition = state->wrapper->GetDefinition();
    // The block is made ahead of the definition's create callback, which can then find it in the
    // state. CreateUnit later hands the same pointer to its caller.
    if ((definition.flags & EffectDefinition::kFlagSpatializer) != 0 && state->spatializerData == nullptr)
    {
        void* block = MemoryManagerAllocate(sizeof(EffectSpatializerData), 16, kMemAudio, kAllocateOptionNone,
                                            __FILE__, __LINE__);
        // Zero is the starting value of the blend, reverb mix, spread and pan, and leaves the
        // attenuation callback null; only the matrices need more.
        std::memset(block, 0, sizeof(EffectSpatializerData));
        state->spatializerData = static_cast<EffectSpatializerData*>(block);
        SetIdentity(state->spatializerData->listenerMatrix);
        SetIdentity(state->spatializerData->sourceMatrix);
    }
    return definition.create != nullptr ? ToKitResult(definition.create(state)) : audiokit::kOk;
}

audiokit::Result EffectBridge::KitRelease(audiokit::DSPState* dspState)
{
    EffectState* state = StateOf(dspState);
    if (state == nullptr)
        return audiokit::kErrInvalidObject;
    // Detached first, so that StateOf yields null for a later callback on this unit instead of
    // memory that is about to be freed.
    dspState->instance->setUserData(nullptr);
    // Kept in a local because the state is freed before its reference is given up.
    EffectDefinitionWrapper* wrapper = state->wrapper;
    const EffectDefinition& definition = wrapper->GetDefinition();
    // The effect's release callback runs while the state and the spatializer block are still
    // intact, since it may read both.
    const int result = definition.release != nullptr ? definition.release(state) : 0;
    MemoryManagerFree(state->spatializerData, kMemAudio);
    // Must precede the free, or the neighbours in the ring would keep pointers to freed memory.
    UnlinkFromRing(*state);
    MemoryManagerFree(state, kMemAudio);
    // Comes after the last use of the definition, which lives inside the wrapper and goes with it
    // if this was the final reference.
    wrapper->Release();
    return ToKitResult(result);
}

audiokit::Result EffectBridge::KitProcess(audiokit::DSPState* dspState, float* in, float* out,
                                          unsigned int length, int inChannels, int outChannels)
{
    EffectState* state = StateOf(dspState);
    if (state == nullptr)
        return audiokit::kErrInvalidObject;
    RefreshFromShared(*state);
    const EffectDefinition& definition = state->wrapper->GetDefinition();
    const bool sideChain =
        state->sideChainBuffer != nullptr && (state->flags & EffectState::kFlagSideChainTarget) != 0;
    // True when the clock moved by exactly this block since the last call: from 4096 to 5120 with
    // a length of 1024. A skipped block, or a second call within the same tick, makes it false.
    const bool advancedByOneBlock = state->currentDSPTick - state->previousDSPTick == length;
    // Sized by the input channels: 1024 frames of 2 channels take 8192 bytes. The buffer given to
    // CreateUnit must hold at least that much.
    const size_t sideChainBytes =
        static_cast<size_t>(length) * static_cast<size_t>(inChannels) * sizeof(float);
    // After a gap the side-chain samples are stale, so the effect gets silence instead.
    if (sideChain && !advancedByOneBlock)
        std::memset(state->sideChainBuffer, 0, sideChainBytes);
    int result = 0;
    if (definition.process != nullptr)
        result = definition.process(state, in, out, length, inChannels, outChannels);
    else
        std::memcpy(out, in, static_cast<size_t>(length) * static_cast<size_t>(outChannels) * sizeof(float));
    // In steady running the effect has just used the samples, so they are wiped to leave an empty
    // buffer for the next block.
    if (sideChain && advancedByOneBlock)
        std::memset(state->sideChainBuffer, 0, sideChainBytes);
    // Updated after the process callback, which can therefore compare both ticks itself.
    state->previousDSPTick = state->currentDSPTick;
    return ToKitResult(result);
}

// ---------------------------------------------------------------------------
// EffectDefinitionWrapper.

EffectDefinitionWrapper* EffectDefinitionWrapper::Create(const EffectDefinition& definition)
{
    // The wrapper starts with one reference, which belongs to the caller and is given back with
    // Release.
    return ORVEX_NEW(EffectDefinitionWrapper, kMemAudio)(definition);
}

EffectDefinitionWrapper::EffectDefinitionWrapper(const EffectDefinition& definition)
    : m_Description(), m_Definition(definition), m_Parameters(nullptr), m_ReferenceCount(1)
{
    std::memcpy(m_Description.name, definition.name, sizeof(m_Description.name));
    // The copy has a fixed size and may lack a terminator; a name that fills the field loses its
    // last character.
    m_Description.name[sizeof(m_Description.name) - 1] = '\0';
    m_Description.version = definition.versions[1];
    m_Description.create = &EffectBridge::KitCreate;
    m_Description.release = &EffectBridge::KitRelease;
    m_Description.reset = &KitReset;
    m_Description.read = &EffectBridge::KitProcess;
    m_Description.setposition = &KitSetPosition;
    m_Description.setparameter = &KitSetParameter;
    m_Description.getparameter = &KitGetParameter;
    // A null parameter array counts as no parameters, whatever the definition's count says. The
    // corrected count goes into both the description and the stored definition so that they agree.
    const uint32_t count = definition.parameters != nullptr ? definition.parameterCount : 0;
    m_Description.numparameters = static_cast<int>(count);
    m_Definition.parameterCount = count;
    if (count == 0)
        return;
    m_Parameters = static_cast<EffectParameterDefinition*>(MemoryManagerAllocate(
        sizeof(EffectParameterDefinition) * count, 16, kMemAudio, kAllocateOptionNone, __FILE__, __LINE__));
    std::memcpy(m_Parameters, definition.parameters, sizeof(EffectParameterDefinition) * count);
    // The stored definition now points at the wrapper's own array, so the caller's array need not
    // outlive this constructor.
    m_Definition.parameters = m_Parameters;
    m_Description.paramdesc = static_cast<audiokit::DSPParameterDesc*>(MemoryManagerAllocate(
        sizeof(audiokit::DSPParameterDesc) * count, 16, kMemAudio, kAllocateOptionNone, __FILE__, __LINE__));
    for (uint32_t i = 0; i < count; ++i)
    {
        const EffectParameterDefinition& source = m_Parameters[i];
        audiokit::DSPParameterDesc& target = m_Description.paramdesc[i];
        target.min = source.min;
        target.max = source.max;
        target.defaultval = source.defaultValue;
        std::memcpy(target.name, source.name, sizeof(target.name));
        target.name[sizeof(target.name) - 1] = '\0';
        std::memcpy(target.label, source.unit, sizeof(target.label));
        target.label[sizeof(target.label) - 1] = '\0';
        char* description = nullptr;
        if (source.description != nullptr)
        {
            // Includes the terminator: "Gain" takes 5 bytes.
            const size_t length = std::strlen(source.description) + 1;
            description = static_cast<char*>(
                MemoryManagerAllocate(length, 1, kMemAudio, kAllocateOptionNone, __FILE__, __LINE__));
            std::memcpy(description, source.description, length);
        }
        target.description = description;
    }
}

EffectDefinitionWrapper::~EffectDefinitionWrapper()
{
    // The strings go first because they are reached through the description array. The count must
    // still be the one the constructor allocated for.
    for (int i = 0; i < m_Description.numparameters; ++i)
        MemoryManagerFree(const_cast<char*>(m_Description.paramdesc[i].description), kMemAudio);
    MemoryManagerFree(m_Description.paramdesc, kMemAudio);
    MemoryManagerFree(m_Parameters, kMemAudio);
}

void EffectDefinitionWrapper::Retain()
{
    // Relaxed is enough: the caller already holds a reference, so the wrapper cannot disappear
    // meanwhile and no other data depends on the order.
    m_ReferenceCount.fetch_add(1, std::memory_order_relaxed);
}

void EffectDefinitionWrapper::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire and release ordering makes other threads' earlier writes visible before the
    // delete.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        EffectDefinitionWrapper* self = this;
        ORVEX_DELETE(self, kMemAudio);
    }
}

// ---------------------------------------------------------------------------
// EffectDefinitionEntry.

EffectDefinitionEntry::EffectDefinitionEntry(const EffectDefinition& definition, bool trackUnits)
    : m_Wrapper(EffectDefinitionWrapper::Create(definition)), m_Unusable(false), m_Seen(false),
      m_BuiltinType(0), m_Ring(nullptr)
{
    // m_Ring stays null here, which is how CreateUnit and the destructor know to leave out the
    // ring.
    if (!trackUnits)
        return;
    // The ring's head is a state of its own that never has a unit.
    m_Ring = static_cast<EffectState*>(
        MemoryManagerAllocate(sizeof(EffectState), 16, kMemAudio, kAllocateOptionNone, __FILE__, __LINE__));
    std::memset(m_Ring, 0, sizeof(EffectState));
    // A head linked to itself is an empty ring, so inserting and unlinking need no special case
    // for the first or last state.
    m_Ring->ringNext = m_Ring;
    m_Ring->ringPrevious = m_Ring;
}

EffectDefinitionEntry::EffectDefinitionEntry(audiokit::DSPType builtinType)
    : m_Wrapper(nullptr), m_Unusable(false), m_Seen(false), m_BuiltinType(builtinType), m_Ring(nullptr)
{
}

EffectDefinitionEntry::~EffectDefinitionEntry()
{
    if (m_Ring != nullptr)
    {
        // Releasing a unit unlinks its state from the ring.
        while (m_Ring->ringNext != m_Ring)
        {
            // Read from the head on each pass, because the state handled before has left the ring.
            EffectState* state = m_Ring->ringNext;
            audiokit::DSP* dsp = state->dsp;
            if (dsp == nullptr || dsp->release() != audiokit::kOk)
                UnlinkFromRing(*state);
        }
        MemoryManagerFree(m_Ring, kMemAudio);
    }
    // Drops the entry's own reference only. Units that were not tracked hold theirs, so the
    // wrapper lasts until the last of them is released.
    if (m_Wrapper != nullptr)
        m_Wrapper->Release();
}

const char* EffectDefinitionEntry::GetName() const
{
    // The name lies inside the wrapper, so the pointer is good only while the wrapper lives.
    return m_Wrapper != nullptr ? m_Wrapper->GetDefinition().name : "";
}

bool EffectDefinitionEntry::IsSpatializer() const
{
    return m_Wrapper != nullptr &&
           (m_Wrapper->GetDefinition().flags & EffectDefinition::kFlagSpatializer) != 0;
}

audiokit::DSP* EffectDefinitionEntry::CreateUnit(audiokit::System* system, void* effectData,
                                                 float* sideChainBuffer,
                                                 EffectSpatializerData** spatializerData)
{
    // Cleared up front so that each early return and the built-in path leave the caller with null.
    if (spatializerData != nullptr)
        *spatializerData = nullptr;
    if (system == nullptr)
        return nullptr;
    audiokit::DSP* dsp = nullptr;
    // A built-in entry has no wrapper, so it must return before the code below uses one.
    if (m_BuiltinType != 0)
        return system->createDSPByType(static_cast<audiokit::DSPType>(m_BuiltinType), &dsp) == audiokit::kOk
                   ? dsp
                   : nullptr;
    EffectState* state = static_cast<EffectState*>(
        MemoryManagerAllocate(sizeof(EffectState), 16, kMemAudio, kAllocateOptionNone, __FILE__, __LINE__));
    std::memset(state, 0, sizeof(EffectState));
    // The size of the part that effects see, not of the whole 144-byte state.
    state->structSize = 80;
    state->effectData = effectData;
    state->sideChainBuffer = sideChainBuffer;
    state->sharedState = &GetAudioSharedDSPState();
    state->hostInterfaceVersion = EffectState::kHostInterfaceVersion;
    // The flag has different bits on each side: bit 0 in the definition becomes bit 3 in the
    // state, so 1 turns into 8.
    if ((m_Wrapper->GetDefinition().flags & EffectDefinition::kFlagSideChainTarget) != 0)
        state->flags |= EffectState::kFlagSideChainTarget;
    // This reference belongs to the unit; KitRelease gives it back, or the failure path below
    // does.
    m_Wrapper->Retain();
    state->wrapper = m_Wrapper;
    if (m_Ring != nullptr)
    {
        // Inserts right behind the head. The old first state's back link must be set before the
        // head's forward link is overwritten; in an empty ring that old first state is the head
        // itself.
        state->ringNext = m_Ring->ringNext;
        state->ringPrevious = m_Ring;
        m_Ring->ringNext->ringPrevious = state;
        m_Ring->ringNext = state;
    }
    audiokit::DSPDescription& description = m_Wrapper->GetDescription();
    // All units of the entry share this description, so it carries the state only during the
    // createDSP call and two calls on one entry must not overlap. KitCreate finds the state
    // through it.
    description.userdata = state;
    const audiokit::Result result = system->createDSP(&description, &dsp);
    description.userdata = nullptr;
    if (result != audiokit::kOk)
    {
        // Undoes the link, the allocations and the reference, including a spatializer block that
        // KitCreate made before the effect's create callback failed.
        UnlinkFromRing(*state);
        MemoryManagerFree(state->spatializerData, kMemAudio);
        MemoryManagerFree(state, kMemAudio);
        m_Wrapper->Release();
        return nullptr;
    }
    // Known only now, so the unit pointer is still null while the create callback runs.
    state->dsp = dsp;
    if (spatializerData != nullptr)
        *spatializerData = state->spatializerData;
    return dsp;
}
