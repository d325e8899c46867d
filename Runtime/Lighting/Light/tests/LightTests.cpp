// The light component: copy-on-write of its shared record, value limits,
// the serialized form and its upgrades, the light list and the flare slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Camera/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Camera/Flares.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Lighting/Light/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"
#include "Testing/OldLayoutRead.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace
{
// Checks a light component through live game objects: edits go in through setters, direct record
// writes, transform moves or byte streams, and come out in the shared record, the light list and
// the flare manager. A light points at a reference-counted record, and a write while someone else
// holds that record moves the light to a copy. The fixture installs scene settings before a test
// makes lights, because flares take brightness and fade from them. The serialization tests write a
// customised light or an old layout, read it into a fresh light and compare fields.
class LightTest : public testing::Test
{
protected:
    // The scene's settings, which give flares their brightness and fade.
    void SetUp() override
    {
        m_Settings = static_cast<RenderSettings*>(
            ProduceObject(RenderSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Settings->Reset();
        SetGameManagerInSlot(kRenderSettingsSlot, m_Settings);
    }
    void TearDown() override
    {
        // The lights are destroyed while the settings, the light list and the flare manager still
        // exist, since their clean-up may touch them. Clearing those first would leave lights
        // registered with emptied managers.
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        SetGameManagerInSlot(kRenderSettingsSlot, nullptr);
        DestroyObjectImmediate(m_Settings, 0);
        GetLightManager().Clear();
        CleanupFlareManager();
    }

    // The game object is remembered so that TearDown can destroy it, and the returned reference is
    // good until then. A test may call this repeatedly to get independent lights.
    Light& Make(const char* name = "Light")
    {
        GameObject& object = CreateGameObject(name, "Transform", "Light", nullptr);
        m_Objects.push_back(&object);
        return *static_cast<Light*>(object.FindComponentDerivedFrom(Light::kClassID));
    }

    // A light counts as listed only when its node also holds the light's current record, so a node
    // left pointing at a replaced record gives false. The first node of the light decides; a
    // second node would go unnoticed, so tests that care also check the light count.
    static bool IsListed(const Light& light)
    {
        for (const ListElement& node : GetLightManager())
            if (node.owner == &light)
                return node.lightData == light.GetSharedLightData();
        return false;
    }

    std::vector<GameObject*> m_Objects;
    RenderSettings* m_Settings = nullptr;
};

// The limits are applied by the setter, so the getter returns the stored value: 9 comes back as 8,
// -1 as 0, and 3.5 unchanged. One light takes the three values in turn, which also shows that a
// clamped value does not stick.
TEST_F(LightTest, IntensityIsKeptBetweenZeroAndEight)
{
    const struct
    {
        float set;
        float stored;
    } cases[] = {{9.0f, 8.0f}, {-1.0f, 0.0f}, {3.5f, 3.5f}};
    Light& light = Make();
    for (const auto& c : cases)
    {
        light.SetIntensity(c.set);
        EXPECT_FLOAT_EQ(c.stored, light.GetIntensity()) << c.set;
    }
}

TEST_F(LightTest, ASetColorWhileAJobReadsGivesTheLightANewCopy)
{
    Light& light = Make();
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create("before");
    // Nobody else holds the record yet, so this writes in place. The record takes its own
    // reference to the buffer beside the one the test got from Create.
    light.GetWritableLightData().AddCommandBuffer(0, buffer, RenderingCommandBuffer::kLabel);
    ASSERT_TRUE(IsListed(light));

    // A render job keeps the record it was given.
    SharedLightData* job = const_cast<SharedLightData*>(light.GetSharedLightData());
    // This second reference is what makes the record shared. Without it SetColor would write in
    // place and there would be no copy to examine.
    job->AddRef();
    light.SetColor(ColorRGBA(0.5f, 0.25f, 0.0f, 1.0f));

    const SharedLightData* own = light.GetSharedLightData();
    ASSERT_NE(job, own);
    // The job still sees the green of a new light, 1.0, while the light's own record has 0.25.
    EXPECT_FLOAT_EQ(1.0f, job->m_Color.y);
    EXPECT_FLOAT_EQ(0.25f, own->m_Color.y);
    // The old record went from two references to one when the light let go of it, and the copy
    // starts with the light's reference alone.
    EXPECT_EQ(1, job->GetRefCount());
    EXPECT_EQ(1, own->GetRefCount());
    // The light list names the light's new record in place of the old one.
    EXPECT_TRUE(IsListed(light));
    // IsListed stops at the light's first node, so the count is what rules out a leftover node for
    // the old record.
    EXPECT_EQ(1u, GetLightManager().GetLightCount());

    // The copy shares the command buffer: a later change reaches it.
    ASSERT_EQ(1u, own->GetCommandBuffers(0).size());
    EXPECT_EQ(buffer, own->GetCommandBuffers(0)[0]);
    // The rename goes through the test's pointer and is read back through the copy's, which proves
    // that the buffer itself was not cloned.
    buffer->SetName("after");
    EXPECT_EQ("after", static_cast<RenderingCommandBuffer*>(own->GetCommandBuffers(0)[0])->GetName());
    // Ours, the job's copy's and the light's copy's references.
    EXPECT_EQ(3, buffer->GetRefCount());

    // The job's release frees the old copy, which gives up its reference.
    job->Release(kMemVertexData);
    EXPECT_EQ(2, buffer->GetRefCount());
    buffer->Release(RenderingCommandBuffer::kLabel);
}

// With a single reference the setters write in place, so the record's address must not change.
// Code holding an unshared record would otherwise see needless copies.
TEST_F(LightTest, UnsharedWritesKeepTheRecord)
{
    Light& light = Make();
    const SharedLightData* before = light.GetSharedLightData();
    light.SetColor(ColorRGBA(0.1f, 0.2f, 0.3f, 1.0f));
    light.SetIntensity(2.0f);
    EXPECT_EQ(before, light.GetSharedLightData());
    // The linear colour is derived again by both setters: green 0.2 times intensity 2 gives 0.4,
    // and that product is converted. Converting 0.2 first and doubling afterwards would give a
    // different number, as the curve is not a straight line.
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.4f), light.GetSharedLightData()->m_ColorLinear.y);
}

TEST_F(LightTest, CleanupBeforeDestroyReleasesOnce)
{
    Light& light = Make();
    SharedLightData* data = const_cast<SharedLightData*>(light.GetSharedLightData());
    // The extra reference keeps the record alive after the light drops its own, so the count can
    // still be read. It goes from 2 to 1 on the first clean-up and must stay there on the second.
    data->AddRef();
    light.CleanupBeforeDestroy();
    light.CleanupBeforeDestroy();
    EXPECT_EQ(nullptr, light.GetSharedLightData());
    EXPECT_EQ(1, data->GetRefCount());
    data->Release(kMemVertexData);
    // Tear-down destroys the light: its clean-up runs a third time.
}

TEST_F(LightTest, TransformChangesReachOnlyAListedLight)
{
    Light& light = Make();
    Transform& transform = light.GetGameObject().GetTransform();
    // No Precalc follows: a listed light takes the new position into its record as soon as the
    // transform changes.
    transform.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(2.0f, light.GetSharedLightData()->m_WorldPosition.y);

    light.SetEnabled(false);
    EXPECT_FALSE(IsListed(light));
    // The move is not passed on to an unlisted light, so y stays at 2 from the earlier position.
    transform.SetPosition(Vector3f(5.0f, 6.0f, 7.0f));
    EXPECT_FLOAT_EQ(2.0f, light.GetSharedLightData()->m_WorldPosition.y);

    light.SetEnabled(true);
    EXPECT_TRUE(IsListed(light));
    // Enabling has to fetch the transform again, otherwise the light would come back at the
    // position it had when it was disabled. Here y jumps from 2 to 6, the move made in between.
    EXPECT_FLOAT_EQ(6.0f, light.GetSharedLightData()->m_WorldPosition.y);
}

TEST_F(LightTest, OnlyALitLightHasAFlare)
{
    Light& light = Make();
    // Writing the record directly does not touch the flare manager, so the Precalc below is what
    // gives the light a chance to make a flare. It must decline while the light is disabled,
    // leaving the handle at -1.
    light.GetWritableLightData().m_FlareInstanceID = 77;
    light.SetEnabled(false);
    light.Precalc();
    EXPECT_EQ(-1, light.GetFlareHandle());

    light.SetEnabled(true);
    ASSERT_NE(-1, light.GetFlareHandle());
    // This refers to the manager's own entry, so it is read only before the light is deactivated
    // and its flare removed.
    const FlareManager::Flare& flare = GetFlareManager().GetFlare(light.GetFlareHandle());
    EXPECT_EQ(77, flare.flareAssetInstanceID);
    EXPECT_EQ(6u, flare.ignoreLayers);
    EXPECT_FLOAT_EQ(1.0f, flare.brightness);
    EXPECT_FLOAT_EQ(3.0f, flare.fadeSpeed);

    // Deactivating the game object has the same effect as disabling the component: both the flare
    // and the list entry go, and both states must allow the light before they return.
    light.GetGameObject().SetActive(false);
    EXPECT_EQ(-1, light.GetFlareHandle());
    EXPECT_FALSE(IsListed(light));
    light.GetGameObject().SetActive(true);
    EXPECT_NE(-1, light.GetFlareHandle());
    // The halo handle reads 0 at this point, not the -1 that marks a missing flare, so the two
    // handles cannot share one test for being empty.
    EXPECT_EQ(0, light.GetHaloHandle());
}

TEST_F(LightTest, WithoutSceneSettingsTheFlareWaitsUntilTheyApply)
{
    // With the slot empty there is no brightness or fade to give a flare, so Precalc has to leave
    // the handle at -1 instead of reading through a null pointer.
    SetGameManagerInSlot(kRenderSettingsSlot, nullptr);
    Light& light = Make();
    light.GetWritableLightData().m_FlareInstanceID = 9;
    light.Precalc();
    EXPECT_EQ(-1, light.GetFlareHandle());

    m_Settings->m_FlareStrength = 0.5f;
    SetGameManagerInSlot(kRenderSettingsSlot, m_Settings);
    // The light is not touched again after this call, so applying the settings must itself reach
    // the listed lights and create the waiting flare. The strength is set beforehand, and 0.5
    // arrives as the brightness.
    m_Settings->ApplyRenderSettings();
    ASSERT_NE(-1, light.GetFlareHandle());
    EXPECT_FLOAT_EQ(0.5f, GetFlareManager().GetFlare(light.GetFlareHandle()).brightness);
}

// One position field serves both kinds of flare: a point light stores its place there, x = 4, and
// a directional light stores its forward axis, x = 1 and z = 0. The light stands at x = 4 so that
// the two cannot be confused.
TEST_F(LightTest, PointAndDirectionalFlaresFollowPositionAndForwardAxis)
{
    Light& light = Make();
    Transform& transform = light.GetGameObject().GetTransform();
    transform.SetPosition(Vector3f(4.0f, 0.0f, 0.0f));
    // A quarter turn about y: the forward axis becomes +x.
    transform.SetRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    light.GetWritableLightData().m_FlareInstanceID = 5;

    light.GetWritableLightData().m_Type = kLightPoint;
    light.Precalc();
    const FlareManager::Flare* flare = &GetFlareManager().GetFlare(light.GetFlareHandle());
    EXPECT_FALSE(flare->directional);
    EXPECT_NEAR(4.0f, flare->position.x, 1e-5f);

    light.GetWritableLightData().m_Type = kLightDirectional;
    // The type was written straight into the record, so the flare stays a point flare until
    // Precalc runs. The handle and the entry are looked up anew afterwards, because updating may
    // replace them.
    light.Precalc();
    flare = &GetFlareManager().GetFlare(light.GetFlareHandle());
    EXPECT_TRUE(flare->directional);
    EXPECT_NEAR(1.0f, flare->position.x, 1e-5f);
    EXPECT_NEAR(0.0f, flare->position.z, 1e-5f);
}

// Fills the record directly, past the setters, with values that ExpectCustomised repeats
// literally; the two functions must change together. The intensity of 2.5 lies inside the limits
// of 0 and 8, so reading it back cannot clamp it. The bounce intensity is set through the light,
// not the record.
void Customise(Light& light)
{
    SharedLightData& data = light.GetWritableLightData();
    data.m_Type = kLightSpot;
    data.m_Color = Vector4f(0.1f, 0.2f, 0.3f, 0.4f);
    data.m_Intensity = 2.5f;
    data.m_Range = 7.0f;
    data.m_SpotAngle = 45.0f;
    data.m_CookieSize = 3.0f;
    data.m_Shadows.m_Type = kShadowsSoft;
    data.m_Shadows.m_Resolution = 2;
    data.m_Shadows.m_Strength = 0.75f;
    data.m_Shadows.m_NearPlane = 0.5f;
    data.m_DrawHalo = true;
    data.m_ActuallyLightmapped = true;
    data.m_RenderMode = 1;
    data.m_CullingMask = 0x00F0u;
    data.m_Lightmapping = 2;
    light.SetBounceIntensity(1.5f);
}

// Reads through the const record, so checking never triggers a copy.
void ExpectCustomised(const Light& light)
{
    const SharedLightData& data = *light.GetSharedLightData();
    EXPECT_EQ(kLightSpot, data.m_Type);
    EXPECT_FLOAT_EQ(0.3f, data.m_Color.z);
    EXPECT_FLOAT_EQ(0.4f, data.m_Color.w);
    EXPECT_FLOAT_EQ(2.5f, data.m_Intensity);
    EXPECT_FLOAT_EQ(7.0f, data.m_Range);
    EXPECT_FLOAT_EQ(45.0f, data.m_SpotAngle);
    EXPECT_FLOAT_EQ(3.0f, data.m_CookieSize);
    EXPECT_EQ(kShadowsSoft, data.m_Shadows.m_Type);
    EXPECT_EQ(2, data.m_Shadows.m_Resolution);
    EXPECT_FLOAT_EQ(0.75f, data.m_Shadows.m_Strength);
    EXPECT_FLOAT_EQ(0.5f, data.m_Shadows.m_NearPlane);
    EXPECT_TRUE(data.m_DrawHalo);
    EXPECT_TRUE(data.m_ActuallyLightmapped);
    EXPECT_EQ(1, data.m_RenderMode);
    EXPECT_EQ(0x00F0u, data.m_CullingMask);
    EXPECT_EQ(2, data.m_Lightmapping);
    EXPECT_FLOAT_EQ(1.5f, light.GetBounceIntensity());
}

TEST_F(LightTest, EveryReadKindInEitherByteOrderKeepsEveryField)
{
    Light& source = Make();
    Customise(source);
    const std::vector<uint8_t> bytes = WriteObjectTransfer(source);
    TypeTree tree;
    // The tree describes the field widths of the same light. Swapping needs it, because the bytes
    // alone do not tell where a four-byte value ends and a bool begins.
    GenerateTypeTree(source, tree, 0);
    std::vector<uint8_t> swapped = bytes;
    ASSERT_TRUE(SwapObjectBytes(tree, swapped));
    const struct
    {
        // The captures refer to the local buffers and tree, which outlive the loop. In the
        // converting cases the last argument tells the reader that the bytes are in the other
        // order, so it must match the buffer passed.
        const char* kind;
        std::function<size_t(Light&)> read;
    } cases[] = {
        {"stream", [&](Light& light) { return ReadObjectTransfer(light, bytes); }},
        {"swapped stream", [&](Light& light) { return ReadObjectTransferSwapped(light, swapped); }},
        {"converting", [&](Light& light) { return ReadObjectTransferConverting(light, tree, bytes, false); }},
        {"converting, other byte order",
         [&](Light& light) { return ReadObjectTransferConverting(light, tree, swapped, true); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // A fresh light for each kind keeps values from an earlier read from hiding a field that
        // this one misses.
        Light& target = Make();
        // The reader must consume exactly the written size; a lost alignment or a skipped last
        // field shows up here even when the values happen to match.
        EXPECT_EQ(bytes.size(), c.read(target));
        ExpectCustomised(target);
    }
}

TEST_F(LightTest, ReadingWhileAJobHoldsTheRecordLeavesTheJobsCopy)
{
    Light& source = Make();
    Customise(source);
    const std::vector<uint8_t> bytes = WriteObjectTransfer(source);
    Light& target = Make();
    SharedLightData* job = const_cast<SharedLightData*>(target.GetSharedLightData());
    // The target's record is now shared, so reading must go to a new one, as a setter would. The
    // job keeps the default intensity of 1 while the light gets 2.5.
    job->AddRef();
    ReadObjectTransfer(target, bytes);
    EXPECT_NE(job, target.GetSharedLightData());
    EXPECT_FLOAT_EQ(1.0f, job->m_Intensity);
    ExpectCustomised(target);
    job->Release(kMemVertexData);
}

TEST_F(LightTest, TypeTreeListsTheFieldsWithTheirFlags)
{
    Light& light = Make();
    TypeTree tree;
    GenerateTypeTree(light, tree, 0);
    TypeTreeCursor root = tree.Root();
    // This is the version that OlderVersionsAreUpgradedAfterReading expects to be read without
    // changes. Raising it calls for a new case there.
    EXPECT_EQ(6, root.Version());
    struct Field
    {
        std::string name;
        std::string type;
        uint32_t flags;
    };
    std::vector<Field> fields;
    // Only direct children are collected, so the members inside the colour and the shadow settings
    // do not shift the indices used below.
    for (TypeTreeCursor child = root.FirstChild(); child.IsValid(); child = child.NextSibling())
        fields.push_back({child.Name(), child.Type(), child.GetNode().m_MetaFlag});
    const std::vector<std::string> expected = {"m_GameObject",   "m_Enabled",        "m_Type",
                                               "m_Color",        "m_Intensity",      "m_Range",
                                               "m_SpotAngle",    "m_CookieSize",     "m_Shadows",
                                               "m_Cookie",       "m_DrawHalo",       "m_ActuallyLightmapped",
                                               "m_Flare",        "m_RenderMode",     "m_CullingMask",
                                               "m_Lightmapping", "m_BounceIntensity"};
    // The size check must stop the test on failure, since both loops index into the fields without
    // looking at their number.
    ASSERT_EQ(expected.size(), fields.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], fields[i].name);
    // The index counts positions in the expected list from zero, so 8 is m_Shadows and 11 is
    // m_ActuallyLightmapped. Inserting a field moves the later indices.
    const struct
    {
        size_t index;
        const char* type;
        uint32_t flag;
    } checks[] = {{2, "int", 0x800u},        {3, "ColorRGBA", 0x800u}, {4, "float", 0u},
                  {8, "ShadowSettings", 0u}, {9, "PPtr<Texture>", 0u}, {10, "bool", 0x800u},
                  {11, "bool", 0x800001u},   {12, "PPtr<Flare>", 0u},  {14, "BitField", 0u}};
    for (const auto& c : checks)
    {
        EXPECT_EQ(c.type, fields[c.index].type) << fields[c.index].name;
        // The mask keeps three bits, 0x1, 0x800 and 0x800000, and ignores other flags. For index
        // 11 the first and last of them must be set and 0x800 clear.
        EXPECT_EQ(c.flag, fields[c.index].flags & 0x800801u) << fields[c.index].name;
    }
}

// A stored light of an older version: the intensity before the doubling,
// no cookie size before version 3, the bounce intensity under its old name.
struct OldLight
{
    int version = 2;
    PPtr<Object> gameObject;
    uint8_t enabled = 1;
    int32_t type = kLightSpot;
    float intensity = 0.3f;
    float spotAngle = 40.0f;
    // A value that no upgrade produces, so the test can tell a stored size that was kept from one
    // that was replaced.
    float cookieSize = 99.0f;
    float indirect = 1.75f;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version comes from the test case, so this one layout stands in for versions 2, 5 and
        // 6.
        transfer.SetVersion(version);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        // The flag takes a single byte; without the padding the type after it would be written at
        // an offset the reader does not expect.
        transfer.Align();
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(intensity, "m_Intensity");
        transfer.Transfer(spotAngle, "m_SpotAngle");
        transfer.Transfer(cookieSize, "m_CookieSize");
        transfer.Transfer(indirect, "m_IndirectIntensity");
    }
};

// The query is a plain function pointer without a context argument, so the current case's colour
// space has to be passed through a global.
int s_ColorSpace = kGammaColorSpace;
bool QueryColorSpace(int* out)
{
    *out = s_ColorSpace;
    return true;
}

TEST_F(LightTest, OlderVersionsAreUpgradedAfterReading)
{
    // The stored intensity is 0.3. Versions 2 and 5 double it to 0.6, and in linear space the
    // result is then converted to gamma, about 0.8. Version 6 keeps 0.3 even in linear space.
    // Version 2 also replaces the cookie size with 80, twice the stored spot angle of 40, while
    // later versions keep 99.
    const struct
    {
        int version;
        int colorSpace;
        float cookieSize;
        float intensity;
    } cases[] = {
        {2, kGammaColorSpace, 80.0f, 0.6f},
        {5, kGammaColorSpace, 99.0f, 0.6f},
        {5, kLinearColorSpace, 99.0f, LinearToGammaSpace(0.6f)},
        {6, kLinearColorSpace, 99.0f, 0.3f},
    };
    SetPlayerColorSpaceQuery(&QueryColorSpace);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " colour space " << c.colorSpace);
        // Must be set before the read, because the upgrade asks for the colour space while the
        // light is being loaded.
        s_ColorSpace = c.colorSpace;
        OldLight old;
        old.version = c.version;
        Light& light = Make();
        ASSERT_TRUE(ReadOldLayout(old, "Light", light));
        EXPECT_FLOAT_EQ(c.cookieSize, light.GetSharedLightData()->m_CookieSize);
        EXPECT_FLOAT_EQ(c.intensity, light.GetIntensity());
        EXPECT_FLOAT_EQ(1.75f, light.GetBounceIntensity());
    }
    // The query is process-wide, so it is taken out again to keep later tests from seeing this
    // one's colour space.
    SetPlayerColorSpaceQuery(nullptr);
}
} // namespace
