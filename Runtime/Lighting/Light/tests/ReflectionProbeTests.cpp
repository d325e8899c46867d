// The reflection-probe manager's data (textures by mode, decode values, the
// cube and card arrays, the default data) and the per-renderer choice of
// probes and blend weight.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <vector>

#include "Runtime/Lighting/Light/ReflectionProbeManager.h"
#include "Runtime/Lighting/Light/ReflectionProbeSelection.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Testing/LogCapture.h"

namespace
{
// Checks how registered probes become the manager's cube and card arrays, and how a renderer gets
// two samples and a blend weight from them. The fixture registers probes with AddProbe;
// RebuildProbeData then carries their current fields into the arrays, so tests set fields first
// and rebuild before reading. Selection is tested end to end through a table of cases, while
// overlap, candidate order and blend weight are also tested as plain functions that need no
// manager.
class ReflectionProbeTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The manager holds pointers to the probes and is destroyed after them, as it is declared
        // first, so they are taken out here. One test has already removed its probe by then, so
        // RemoveProbe must tolerate a second call.
        for (ReflectionProbeComponent& probe : m_Probes)
            m_Manager.RemoveProbe(probe);
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        for (Object* texture : m_Textures)
            DestroyObjectImmediate(texture, 0);
    }

    // A registered cube probe at the position with the box size.
    ReflectionProbeComponent& AddProbe(const Vector3f& position, const Vector3f& size, int32_t importance = 1)
    {
        GameObject& object = CreateGameObject("Probe", "Transform", nullptr);
        m_Objects.push_back(&object);
        object.GetTransform().SetPosition(position);
        m_Probes.push_back(ReflectionProbeComponent());
        ReflectionProbeComponent& probe = m_Probes.back();
        probe.transform = &object.GetTransform();
        probe.boxSize = size;
        probe.importance = importance;
        // No rebuild follows, so a test can still change the probe's fields; it calls
        // RebuildProbeData itself before reading the arrays or indices.
        m_Manager.AddProbe(probe);
        return probe;
    }

    Cubemap& MakeCubemap()
    {
        Cubemap* cube =
            static_cast<Cubemap*>(ProduceObject(Cubemap::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Textures.push_back(cube);
        return *cube;
    }

    ReflectionProbeManager m_Manager;
    // Stable addresses: the manager keeps pointers.
    std::deque<ReflectionProbeComponent> m_Probes;
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Textures;
};

// Both textures are set throughout, so the mode alone decides which one is returned; a new probe
// starts in baked mode. An unknown mode logs one error and yields texture ID 0.
TEST_F(ReflectionProbeTest, TextureFollowsTheProbeMode)
{
    Cubemap& baked = MakeCubemap();
    Cubemap& custom = MakeCubemap();
    ReflectionProbeComponent& probe = AddProbe(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    probe.bakedTexture = baked.GetInstanceID();
    probe.customTexture = custom.GetInstanceID();
    EXPECT_EQ(baked.GetTextureID(), GetProbeTextureID(probe));
    probe.mode = ReflectionProbeComponent::kModeCustom;
    EXPECT_EQ(custom.GetTextureID(), GetProbeTextureID(probe));
    // Realtime without a finished render: the builtin black cube.
    probe.mode = ReflectionProbeComponent::kModeRealtime;
    EXPECT_EQ(GetBuiltinBlackCubeTextureID(), GetProbeTextureID(probe));

    probe.mode = 5;
    LogCapture capture;
    capture.Expect("Unknown probe mode: 5", 1);
    EXPECT_EQ(0, GetProbeTextureID(probe));
}

// Cubes and cards are numbered separately: the list cube, card, cube gets the indices 0, 0 and 1.
// Probes without a texture still get an entry, with the black cube or the black texture in it.
TEST_F(ReflectionProbeTest, RebuildFillsCubeAndCardEntriesInListOrder)
{
    Cubemap& baked = MakeCubemap();
    ReflectionProbeComponent& first = AddProbe(Vector3f(1, 2, 3), Vector3f(-4, 6, 8), 3);
    first.boxOffset = Vector3f(0.5f, 0, 0);
    first.boxProjection = true;
    first.bakedTexture = baked.GetInstanceID();
    ReflectionProbeComponent& card = AddProbe(Vector3f(0, 5, 0), Vector3f(1, 1, 1));
    card.type = ReflectionProbeComponent::kTypeCard;
    card.transform->SetLocalScale(Vector3f(2.0f, 0.001f, 1.0f));
    // A baked probe without a texture.
    ReflectionProbeComponent& bare = AddProbe(Vector3f(-1, 0, 0), Vector3f(2, 2, 2));
    m_Manager.RebuildProbeData();

    EXPECT_EQ(0, first.index);
    EXPECT_EQ(0, card.index);
    EXPECT_EQ(1, bare.index);
    ASSERT_EQ(2u, m_Manager.GetCubeBounds().size());
    const AABB& box = m_Manager.GetCubeBounds()[0];
    // The offset moves only the box: 1 + 0.5 = 1.5 here, while the data's position stays at 1. The
    // size of -4 becomes an extent of 2, half its absolute value.
    EXPECT_EQ(Vector3f(1.5f, 2, 3), box.GetCenter());
    EXPECT_EQ(Vector3f(2, 3, 4), box.GetExtent());
    const CubeProbeData& data = m_Manager.GetCubeData()[0];
    EXPECT_EQ(baked.GetTextureID(), data.textureID);
    EXPECT_EQ(1.0f, data.boxProjection);
    EXPECT_EQ(3, data.importance);
    EXPECT_EQ(Vector3f(1, 2, 3), data.position);
    EXPECT_EQ(GetBuiltinBlackCubeTextureID(), m_Manager.GetCubeData()[1].textureID);

    ASSERT_EQ(1u, m_Manager.GetCardData().size());
    EXPECT_EQ(Vector3f(0, 5, 0), m_Manager.GetCardFrames()[0].position);
    EXPECT_FLOAT_EQ(0.5f, m_Manager.GetCardData()[0].right.x);
    // Card axes hold the reciprocal of the scale, 1 / 2 = 0.5 for right. A scale of 0.001 would
    // give 1000, but the result is held at 100.
    EXPECT_FLOAT_EQ(100.0f, m_Manager.GetCardData()[0].up.y);
    EXPECT_EQ(GetBuiltinBlackTextureID(), m_Manager.GetCardData()[0].textureID);

    // The deferred pass sees the cube probes.
    ASSERT_EQ(2u, GetReflectionProbes().probes.size());
    EXPECT_EQ(3, GetReflectionProbes().probes[0]->importance);

    m_Manager.RemoveProbe(first);
    EXPECT_EQ(-1, first.index);
    // Removal resets only the removed probe's index at once; the others move up with the rebuild,
    // here from 1 to 0.
    m_Manager.RebuildProbeData();
    EXPECT_EQ(0, bare.index);
    EXPECT_EQ(1u, m_Manager.GetCubeBounds().size());
}

TEST_F(ReflectionProbeTest, DefaultDataIsTheSkyOverAnUnboundedBox)
{
    Cubemap& sky = MakeCubemap();
    sky.SetUsageMode(2);
    m_Manager.SetDefaultReflection(sky.GetInstanceID(), 0.5f);
    const RendererReflectionProbes data = m_Manager.GetDefaultProbeData();
    for (const ReflectionProbeSample& sample : data.samples)
    {
        EXPECT_EQ(sky.GetTextureID(), sample.textureID);
        EXPECT_TRUE(std::isinf(sample.boxExtents.x));
        EXPECT_FLOAT_EQ(2.5f, sample.hdrDecode.x);
        EXPECT_EQ(0.0f, sample.boxProjection);
    }
    EXPECT_EQ(0.0f, data.blendWeight);
    EXPECT_EQ(sky.GetTextureID(), GetReflectionProbes().defaultReflection.texture);
    // A reference that does not resolve falls back to the black cube.
    m_Manager.SetDefaultReflection(0, 1.0f);
    EXPECT_EQ(GetBuiltinBlackCubeTextureID(), m_Manager.GetDefaultReflectionTextureID());
    EXPECT_FLOAT_EQ(1.0f, m_Manager.GetDefaultReflectionHDRDecode().x);
}

// Boxes are given as center and extent, so unit spans -1 to 1 and shares a 1 x 1 x 1 corner with
// the first box. No overlap is -1, not 0. The sliver's true volume, about 1.2e-7 x 2 x 2 = 4.8e-7,
// is raised to 1e-5.
TEST(ReflectionProbeSelectionTest, IntersectionVolume)
{
    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_FLOAT_EQ(1.0f, ProbeIntersectionVolume(unit, AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1))));
    EXPECT_EQ(-1.0f, ProbeIntersectionVolume(unit, AABB(Vector3f(3, 0, 0), Vector3f(1, 1, 1))));
    // Touching boxes do not overlap; a sliver still counts.
    EXPECT_EQ(-1.0f, ProbeIntersectionVolume(unit, AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1))));
    EXPECT_FLOAT_EQ(1e-5f,
                    ProbeIntersectionVolume(unit, AABB(Vector3f(1.9999999f, 0, 0), Vector3f(1, 1, 1))));
}

// The size is the full edge length, so the checks halve it to get extents.
struct SelectionProbe
{
    Vector3f position;
    Vector3f size;
    int32_t importance;
    bool boxProjection;
};

// One renderer against a set of probes, with the expected outcome beside the input. The weight
// belongs to sample 0, and the anchor comes last so that cases without one can leave it out.
struct SelectionCase
{
    const char* name;
    std::vector<SelectionProbe> probes;
    AABB renderer;
    int32_t usage;
    // Which probe (index in probes) becomes sample 0 and 1; -1 the default.
    int sample0;
    int sample1;
    float weight;
    // With the renderer's anchor on that probe's game object (-1: none).
    int anchor = -1;
};

class ReflectionProbeSelectionCases : public ReflectionProbeTest,
                                      public ::testing::WithParamInterface<SelectionCase>
{
};

// Registers the case's probes, asks for the renderer's samples and compares each with either the
// default data or the probe it should come from. The pointers collected in probes stay valid
// because the deque does not move its elements when it grows.
TEST_P(ReflectionProbeSelectionCases, ChoosesSamplesAndWeight)
{
    const SelectionCase& c = GetParam();
    std::vector<ReflectionProbeComponent*> probes;
    for (const SelectionProbe& p : c.probes)
    {
        ReflectionProbeComponent& probe = AddProbe(p.position, p.size, p.importance);
        probe.boxProjection = p.boxProjection;
        probes.push_back(&probe);
    }
    // Has to follow the loop: boxProjection is set after AddProbe and reaches the manager's data
    // through the rebuild.
    m_Manager.RebuildProbeData();
    RendererReflectionProbes out;
    const Transform* anchor = c.anchor >= 0 ? probes[c.anchor]->transform : nullptr;
    GetRendererReflectionProbes(m_Manager, c.renderer, anchor, c.usage, out);

    const RendererReflectionProbes sky = m_Manager.GetDefaultProbeData();
    const int expected[2] = {c.sample0, c.sample1};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const ReflectionProbeSample& sample = out.samples[i];
        if (expected[i] < 0)
        {
            // No default reflection is set, so the texture alone could also be that of a probe
            // without one; the infinite box tells them apart.
            EXPECT_TRUE(std::isinf(sample.boxExtents.x));
            EXPECT_EQ(sky.samples[i].textureID, sample.textureID);
            continue;
        }
        const SelectionProbe& p = c.probes[expected[i]];
        EXPECT_EQ(p.position, sample.position);
        if (!p.boxProjection)
        {
            EXPECT_EQ(p.position, sample.boxCenter);
            EXPECT_EQ(p.size * 0.5f, sample.boxExtents);
        }
        else
        {
            // Grown to hold the renderer as well.
            MinMaxAABB expectedBox(p.position - p.size * 0.5f, p.position + p.size * 0.5f);
            // For the box-projected case the probe spans 0 to 1 in x and -0.5 to 0.5 in y and z;
            // with the renderer added it spans -1 to 1 everywhere.
            expectedBox.Encapsulate(c.renderer.GetMin());
            expectedBox.Encapsulate(c.renderer.GetMax());
            const AABB grown(expectedBox);
            EXPECT_EQ(grown.GetCenter(), sample.boxCenter);
            EXPECT_EQ(grown.GetExtent(), sample.boxExtents);
        }
    }
    EXPECT_NEAR(c.weight, out.blendWeight, 1e-5f);
}

// Spans -1 to 1 on each axis, so its volume is 8, the divisor in the expected weights.
const AABB kRenderer(Vector3f(0, 0, 0), Vector3f(1, 1, 1));

INSTANTIATE_TEST_SUITE_P(Cases, ReflectionProbeSelectionCases,
                         ::testing::Values(SelectionCase{"NoOverlapGivesTheDefault",
                                                         {{Vector3f(10, 0, 0), Vector3f(2, 2, 2), 1, false}},
                                                         kRenderer,
                                                         1,
                                                         -1,
                                                         -1,
                                                         0.0f},
                                           SelectionCase{"OneEnclosingProbeBlendsFully",
                                                         {{Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, false}},
                                                         kRenderer,
                                                         1,
                                                         0,
                                                         -1,
                                                         1.0f},
                                           // A probe covering the half x > 0 of the renderer: a
                                           // quarter-volume fraction of 4 / 8.
                                           SelectionCase{"WithTheSkyTheWeightIsTheCoveredFraction",
                                                         {{Vector3f(2, 0, 0), Vector3f(4, 4, 4), 1, false}},
                                                         kRenderer,
                                                         2,
                                                         0,
                                                         -1,
                                                         0.5f},
                                           // The second box (overlap 1 of volume 8) lies inside the first.
                                           SelectionCase{
                                               "NestedBoxGivesOneMinusItsOverlap",
                                               {{Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, false},
                                                {Vector3f(0.5f, 0.5f, 0.5f), Vector3f(1, 1, 1), 1, false}},
                                               kRenderer,
                                               1,
                                               0,
                                               1,
                                               1.0f - 1.0f / 8.0f},
                                           SelectionCase{"ImportanceWinsOverOverlap",
                                                         {{Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, false},
                                                          {Vector3f(1, 1, 1), Vector3f(1, 1, 1), 2, false}},
                                                         kRenderer,
                                                         1,
                                                         1,
                                                         0,
                                                         0.125f / 8.0f},
                                           SelectionCase{"AnchorProbeIsForced",
                                                         {{Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, false},
                                                          {Vector3f(30, 0, 0), Vector3f(1, 1, 1), 1, false}},
                                                         kRenderer,
                                                         1,
                                                         1,
                                                         -1,
                                                         1.0f,
                                                         1},
                                           SelectionCase{"BoxProjectedBoxGrowsToHoldTheRenderer",
                                                         {{Vector3f(0.5f, 0, 0), Vector3f(1, 1, 1), 1, true}},
                                                         kRenderer,
                                                         3,
                                                         0,
                                                         -1,
                                                         1.0f}),
                         [](const ::testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

// The bounds are both input and output: an anchor without a probe moves their center to its
// position and keeps the extents. The second call, with a null anchor, must leave them where the
// first one put them.
TEST_F(ReflectionProbeTest, AnchorWithoutAProbeMovesTheBoundsToIt)
{
    GameObject& object = CreateGameObject("Anchor", "Transform", nullptr);
    m_Objects.push_back(&object);
    object.GetTransform().SetPosition(Vector3f(5, 0, 0));
    AABB bounds(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    EXPECT_EQ(nullptr, FindAnchorProbe(m_Manager, &object.GetTransform(), bounds));
    EXPECT_EQ(Vector3f(5, 0, 0), bounds.GetCenter());
    EXPECT_EQ(Vector3f(1, 2, 3), bounds.GetExtent());
    EXPECT_EQ(nullptr, FindAnchorProbe(m_Manager, nullptr, bounds));
    EXPECT_EQ(Vector3f(5, 0, 0), bounds.GetCenter());
}

// The last two numbers are the overlap weights, and a fraction is a weight divided by the
// renderer's volume of 8. Equal importance gives 3 / (3 + 1) = 0.75; a first box inside the second
// gives 4 / 8; higher importance gives 2 / 8. Importance -1 stands for no second probe.
TEST(ReflectionProbeSelectionTest, BlendWeightRules)
{
    const AABB renderer(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const AABB big(Vector3f(0, 0, 0), Vector3f(3, 3, 3));
    const AABB side(Vector3f(2, 0, 0), Vector3f(1.5f, 1.5f, 1.5f));
    // Equal importance, neither box inside the other: the weights' share.
    EXPECT_FLOAT_EQ(0.75f,
                    ComputeProbeBlendWeight(1, side, 1, AABB(Vector3f(-2, 0, 0), Vector3f(1.5f, 1.5f, 1.5f)),
                                            renderer, 1, 3.0f, 1.0f));
    // The first inside the second: its own fraction.
    EXPECT_FLOAT_EQ(0.5f, ComputeProbeBlendWeight(1, renderer, 1, big, renderer, 1, 4.0f, 8.0f));
    // Higher first importance: its own fraction.
    EXPECT_FLOAT_EQ(0.25f, ComputeProbeBlendWeight(2, side, 1, big, renderer, 1, 2.0f, 8.0f));
    // One probe: usage 2 clamps its fraction, other usages take it whole.
    EXPECT_FLOAT_EQ(1.0f, ComputeProbeBlendWeight(1, big, -1, AABB(), renderer, 2, 16.0f, 0.0f));
    // The fraction would be 2 / 8 = 0.25, but it counts only with usage 2, where 16 / 8 = 2 is
    // clamped to 1.
    EXPECT_FLOAT_EQ(1.0f, ComputeProbeBlendWeight(1, side, -1, AABB(), renderer, 1, 2.0f, 0.0f));
}

// A candidate is box index, weight, importance, and box 1 is the nearer one. Importance 2 beats a
// weight of 5, and weight 2 beats 1 although its box is farther away. Weights 1.0 and 1.001 count
// as equal, so the nearer box goes first even with the smaller weight.
TEST(ReflectionProbeSelectionTest, CandidatesOrderByImportanceWeightThenDistance)
{
    const AABB bounds[2] = {AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)),
                            AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1))};
    const Vector3f center(0, 0, 0);
    EXPECT_TRUE(CompareProbeCandidates(center, bounds, {0, 1.0f, 2}, {1, 5.0f, 1}));
    EXPECT_TRUE(CompareProbeCandidates(center, bounds, {0, 2.0f, 1}, {1, 1.0f, 1}));
    // Weights within the tolerance: the nearer box first.
    EXPECT_TRUE(CompareProbeCandidates(center, bounds, {1, 1.0f, 1}, {0, 1.001f, 1}));
    EXPECT_FALSE(CompareProbeCandidates(center, bounds, {0, 1.0f, 1}, {1, 1.001f, 1}));
}
} // namespace
