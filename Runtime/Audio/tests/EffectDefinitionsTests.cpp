/*
 * Runs native effect definitions through the bridge into a kit with manual output, where sound
 * moves only when a test advances it. Some tests build a definition entry directly, while others
 * list definitions through a plugin library and let the manager collect them. Both routes end in
 * kit units whose state, output and release are checked. The release counter and the library's
 * list are static, so the fixture clears them around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/Effects/EffectDefinitions.h"
#include "Runtime/Audio/tests/AudioTestSupport.h"
#include "Runtime/Player/Plugins/NativePluginRegistry.h"

using namespace audio_test;

namespace
{
// Everything not set here is zero, so the callbacks are null and there are no parameters until a
// test adds them. A name too long for its field is cut and still terminated.
EffectDefinition MakeDefinition(const char* name, uint32_t flags = 0)
{
    EffectDefinition definition{};
    definition.structSize = sizeof(EffectDefinition);
    definition.parameterStructSize = sizeof(EffectParameterDefinition);
    definition.flags = flags;
    std::snprintf(definition.name, sizeof(definition.name), "%s", name);
    return definition;
}

struct Calls
{
    static inline int releases = 0;
    static int Release(EffectState*)
    {
        ++releases;
        return 0;
    }
    // The 3 is an arbitrary failure: the kit is expected to report its own code in its place.
    static int FailingReset(EffectState*) { return 3; }
};

// A plugin library whose definitions the test chooses.
struct TestLibrary
{
    // Holds bare addresses of definitions that live in the test body. List hands out this vector's
    // storage, so assigning a new list changes what the next collection sees.
    static inline std::vector<void*> definitions;
    static int List(void*** out)
    {
        *out = definitions.data();
        return static_cast<int>(definitions.size());
    }
};

class EffectBridgeTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        Calls::releases = 0;
        // The order matters: the base SetUp resets the kit's switches, which would undo an earlier
        // driver choice, and MakeManager awakes the manager under the driver set by then.
        ManualDriver();
        MakeManager();
    }
    void TearDown() override
    {
        // Also runs for tests that added no library. The listed definitions were locals of the
        // finished test body, so the library leaves the registry before the manager is torn down.
        GetNativePluginRegistry().RemoveLibrary(&TestLibrary::List);
        TestLibrary::definitions.clear();
        AudioManagerTest::TearDown();
    }
    audiokit::System& Kit() { return *m_Manager->GetFMODSystem(); }
};

TEST_F(EffectBridgeTest, ADefinitionWithoutCallbacksGivesAUnitReportingSuccess)
{
    EffectDefinitionEntry entry(MakeDefinition("Plain"), true);
    int effectData = 0;
    audiokit::DSP* dsp = entry.CreateUnit(&Kit(), &effectData, nullptr, nullptr);
    ASSERT_NE(nullptr, dsp);
    void* userData = nullptr;
    dsp->getUserData(&userData);
    const EffectState* state = static_cast<const EffectState*>(userData);
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(80u, state->structSize);
    EXPECT_EQ(0x10300u, state->hostInterfaceVersion);
    EXPECT_EQ(&effectData, state->effectData);
    EXPECT_EQ(&GetAudioSharedDSPState(), state->sharedState);
    EXPECT_EQ(48000u, state->sampleRate);
    EXPECT_EQ(dsp, state->dsp);
    EXPECT_EQ(audiokit::kOk, dsp->reset());

    // The unit passes the signal through.
    EXPECT_EQ(audiokit::kOk, m_Manager->GetChannelGroup_FX_UseVolume()->addDSP(dsp, nullptr));
    audiokit::Sound* tone = MakeSound(Kit(), 1000, 48000, [](unsigned int) { return 0.25f; });
    audiokit::Channel* channel = nullptr;
    Kit().playSound(audiokit::kChannelFree, tone, false, &channel);
    // The unit sits on this group, so the channel has to be moved into it for the tone to run
    // through the unit. A constant 0.25 makes any change of level show in the first output value.
    channel->setChannelGroup(m_Manager->GetChannelGroup_FX_UseVolume());
    float out[8] = {};
    Kit().advance(4, out);
    EXPECT_EQ(0.25f, out[0]);
}

TEST_F(EffectBridgeTest, CallbackFailuresReachTheKitAsUnsupported)
{
    EffectDefinition definition = MakeDefinition("Failing");
    definition.reset = &Calls::FailingReset;
    definition.release = &Calls::Release;
    {
        // The inner block ends the entry's life while the kit is still running, so the release
        // count can be read right afterwards.
        EffectDefinitionEntry entry(definition, true);
        audiokit::DSP* dsp = entry.CreateUnit(&Kit(), nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, dsp);
        EXPECT_EQ(80, dsp->reset());
        EXPECT_STREQ("A command issued was not supported by this object.", audiokit::ErrorText(dsp->reset()));
    }
    EXPECT_EQ(1, Calls::releases) << "destroying a tracking entry releases its units";
}

TEST_F(EffectBridgeTest, ParametersAreCopiedIntoTheKitDescription)
{
    EffectParameterDefinition parameters[2] = {};
    std::snprintf(parameters[0].name, sizeof(parameters[0].name), "Gain");
    std::snprintf(parameters[0].unit, sizeof(parameters[0].unit), "dB");
    parameters[0].description = "The output gain";
    parameters[0].min = -80.0f;
    parameters[0].max = 10.0f;
    parameters[0].defaultValue = 0.0f;
    std::snprintf(parameters[1].name, sizeof(parameters[1].name), "Mix");
    EffectDefinition definition = MakeDefinition("Params");
    definition.parameterCount = 2;
    definition.parameters = parameters;
    EffectDefinitionEntry entry(definition, false);
    // Repoints the caller's array after the entry was made. The old text must still come back,
    // which shows that the entry does not read that array any more.
    parameters[0].description = "changed";
    const audiokit::DSPDescription& description = entry.GetWrapper()->GetDescription();
    EXPECT_STREQ("Params", description.name);
    ASSERT_EQ(2, description.numparameters);
    EXPECT_STREQ("Gain", description.paramdesc[0].name);
    EXPECT_STREQ("dB", description.paramdesc[0].label);
    EXPECT_STREQ("The output gain", description.paramdesc[0].description);
    EXPECT_EQ(-80.0f, description.paramdesc[0].min);
    EXPECT_EQ(nullptr, description.paramdesc[1].description);
}

TEST_F(EffectBridgeTest, RefreshingKeepsEntriesAndDropsRemovedDefinitions)
{
    EffectDefinition echo = MakeDefinition("Echo");
    echo.release = &Calls::Release;
    EffectDefinition space = MakeDefinition("Space", EffectDefinition::kFlagSpatializer);
    TestLibrary::definitions = {&echo, &space};
    GetNativePluginRegistry().AddLibrary(&TestLibrary::List);

    int count = 0;
    EffectDefinitionEntry** entries = m_Manager->CollectEffectDefinitions(&count);
    ASSERT_EQ(2, count);
    // Copied out so the comparison below does not depend on the array the manager returned, which
    // the next collection may reuse. Comparing pointers shows that a refresh keeps the same entry
    // objects.
    const std::vector<EffectDefinitionEntry*> first(entries, entries + count);
    entries = m_Manager->CollectEffectDefinitions(&count);
    ASSERT_EQ(2, count);
    EXPECT_EQ(first, std::vector<EffectDefinitionEntry*>(entries, entries + count));

    // The order of collected entries is not assumed, so the entry is picked by name.
    EffectDefinitionEntry* echoEntry = std::strcmp(first[0]->GetName(), "Echo") == 0 ? first[0] : first[1];
    // Gives Echo a live unit, so dropping its definition has something to release and the counter
    // goes from 0 to 1.
    ASSERT_NE(nullptr, echoEntry->CreateUnit(&Kit(), nullptr, nullptr, nullptr));
    TestLibrary::definitions = {&space};
    entries = m_Manager->CollectEffectDefinitions(&count);
    ASSERT_EQ(1, count);
    EXPECT_STREQ("Space", entries[0]->GetName());
    EXPECT_EQ(1, Calls::releases) << "the removed definition's unit was released";
}

TEST_F(EffectBridgeTest, ASpatializerGetsTwoIdentityMatricesAndIsFoundByName)
{
    EffectDefinition echo = MakeDefinition("Echo");
    EffectDefinition space = MakeDefinition("Space", EffectDefinition::kFlagSpatializer);
    TestLibrary::definitions = {&echo, &space};
    GetNativePluginRegistry().AddLibrary(&TestLibrary::List);

    EXPECT_EQ(nullptr, m_Manager->FindSpatializer()) << "no spatializer is named";
    m_Manager->m_SpatializerPlugin = "Space";
    EffectDefinitionEntry* entry = m_Manager->FindSpatializer();
    ASSERT_NE(nullptr, entry);
    EXPECT_TRUE(entry->IsSpatializer());
    dynamic_array<EffectDefinitionEntry*> spatializers(kMemTempAlloc);
    m_Manager->CollectSpatializers(spatializers);
    EXPECT_EQ(1u, spatializers.size());

    EffectSpatializerData* data = nullptr;
    ASSERT_NE(nullptr, entry->CreateUnit(&Kit(), nullptr, nullptr, &data));
    ASSERT_NE(nullptr, data);
    for (int i = 0; i < 16; ++i)
    {
        // In a flat 4 by 4 matrix the diagonal sits at 0, 5, 10 and 15, the multiples of five.
        const float identity = i % 5 == 0 ? 1.0f : 0.0f;
        EXPECT_EQ(identity, data->listenerMatrix[i]);
        EXPECT_EQ(identity, data->sourceMatrix[i]);
    }
    m_Manager->m_SpatializerPlugin = "Nothing";
    EXPECT_EQ(nullptr, m_Manager->FindSpatializer());
}

TEST_F(EffectBridgeTest, ASideChainTargetIsFlaggedAndItsBufferClearedEachBlock)
{
    EffectDefinitionEntry entry(MakeDefinition("Duck", EffectDefinition::kFlagSideChainTarget), true);
    // Filled with ones so that a zero after the advance can only come from the clearing.
    std::vector<float> sideChain(2048 * 8, 1.0f);
    audiokit::DSP* dsp = entry.CreateUnit(&Kit(), nullptr, sideChain.data(), nullptr);
    ASSERT_NE(nullptr, dsp);
    void* userData = nullptr;
    dsp->getUserData(&userData);
    EXPECT_NE(0u, static_cast<EffectState*>(userData)->flags & EffectState::kFlagSideChainTarget);
    // The unit must be attached to a group before advancing, since the clearing is expected as
    // part of processing a block.
    m_Manager->GetChannelGroup_FX_UseVolume()->addDSP(dsp, nullptr);
    Kit().advance(256, nullptr);
    EXPECT_EQ(0.0f, sideChain[0]);
}
} // namespace
