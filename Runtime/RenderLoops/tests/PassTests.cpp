// Replacement and depth passes: what they take from visible nodes and
// queues, their sort order and their execution through the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/RenderLoops/DepthPass.h"
#include "Runtime/RenderLoops/ReplacementPass.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Parser/ShaderTags.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// The spaces at both ends let the snippet be joined straight onto the surrounding braces and tags.
const std::string kPrograms =
    " Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } ";

// The first pass has no LightMode tag. With shadowCaster set, a second pass tagged ShadowCaster
// follows, which the materials of the depth pass tests all have. SubShaderText("Cutout", false)
// gives a one-pass sub-shader whose RenderType is Cutout.
std::string SubShaderText(const char* renderType, bool shadowCaster)
{
    std::string text =
        std::string("SubShader { Tags { \"RenderType\"=\"") + renderType + "\" } Pass {" + kPrograms + "}";
    if (shadowCaster)
        text += " Pass { Tags { \"LightMode\"=\"ShadowCaster\" }" + kPrograms + "}";
    return text + " }";
}

// A renderer outside the object model: its materials, and every subset it
// was asked to draw.
class TestRenderer : public BaseRenderer
{
public:
    // z is the world position of the centre of the bounds, and id becomes the leading digits of
    // what Render logs.
    TestRenderer(std::vector<Material*> materials, float z, std::vector<int>* log, int id)
        : BaseRenderer(kRendererUnknown), m_Materials(std::move(materials)), m_Log(log), m_ID(id)
    {
        m_TransformInfo.worldAABB = AABB(Vector3f(0.0f, 0.0f, z), Vector3f(0.5f, 0.5f, 0.5f));
        // The bounds were just set by hand and there is no transform to recompute them from, so
        // both are marked as current; UpdateTransformInfo is empty for the same reason.
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    // Renderer 1 drawing subset 0 logs 10, and renderer 0 drawing subset 2 logs 2. The numbers
    // stay unambiguous while a renderer has at most ten materials.
    void Render(int subset) override { m_Log->push_back(m_ID * 10 + subset); }
    uint32_t GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    PPtr<Material> GetMaterial(int index) const override
    {
        return PPtr<Material>(m_Materials[static_cast<size_t>(index)]);
    }
    void UpdateTransformInfo() override {}

    // The node copies the transform data but only points at the renderer, so it must not outlive
    // the fixture's list of renderers.
    VisibleNode Visible()
    {
        VisibleNode node;
        node.transformInfo = m_TransformInfo;
        node.renderer = this;
        return node;
    }

private:
    // Not owned: the fixture destroys the materials.
    std::vector<Material*> m_Materials;
    std::vector<int>* m_Log;
    int m_ID;
};

class PassTest : public testing::Test
{
protected:
    // m_Device is declared before m_Scoped, so it is constructed before its address is used here
    // and destroyed after the scope ends. The graphics caps are global, so resetting them drops
    // whatever an earlier test set.
    PassTest() : m_Scoped(&m_Device) { GetGraphicsCaps().SetDefaults(); }
    ~PassTest() override
    {
        // Runs in the destructor body, while the device members still exist. MakeMaterial adds a
        // material ahead of its shader, so the user goes before what it uses.
        for (Object* object : m_Objects)
            DestroyObjectImmediate(object, 0);
    }
    // The shader created from the text is an object of its own, so it is recorded for destruction
    // next to the material.
    Material& MakeMaterial(const std::string& name, const std::string& subShaders)
    {
        Material* material = Material::CreateMaterialFromShaderText(
            ("Shader \"" + name + "\" { " + subShaders + " }").c_str(), 0);
        m_Objects.push_back(material);
        m_Objects.push_back(material->GetShader());
        return *material;
    }
    // Each call makes a new material with a new shader, so two results differ in identity even
    // though their text is the same.
    Material& Opaque() { return MakeMaterial("Test/Opaque", SubShaderText("Opaque", true)); }
    // Sub-shader 0 carries RenderType Opaque and sub-shader 1 Transparent; the tag test expects
    // exactly these indices.
    Shader& Replacement()
    {
        Material& material = MakeMaterial("Test/Replacement", SubShaderText("Opaque", false) + " " +
                                                                  SubShaderText("Transparent", false));
        return *material.GetShader();
    }
    TestRenderer& Renderer(std::vector<Material*> materials, float z = -5.0f)
    {
        // The id is the list size before the insertion, so the first renderer gets 0. The list
        // holds pointers, which keeps returned references valid when it grows.
        m_Renderers.push_back(std::make_unique<TestRenderer>(std::move(materials), z, &m_Draws,
                                                             static_cast<int>(m_Renderers.size())));
        return *m_Renderers.back();
    }
    // Nodes come in creation order, so node i belongs to the renderer with id i.
    dynamic_array<VisibleNode> Visible()
    {
        dynamic_array<VisibleNode> nodes;
        for (auto& renderer : m_Renderers)
            nodes.push_back(renderer->Visible());
        return nodes;
    }
    // The memory label must match the one the tests pass to Release when they give the pass back.
    template <class Pass> static Pass* NewPass() { return ORVEX_NEW(Pass, kMemTempJobAlloc)(); }

    RecordingGfxDevice m_Device;
    ScopedGfxDevice m_Scoped;
    ShaderPassContext m_Context;
    std::vector<Object*> m_Objects;
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
    std::vector<int> m_Draws;
};

TEST_F(PassTest, TransparentQueuesAndShadowOnlyRenderersNeverReachTheDepthPass)
{
    Material& opaque = Opaque();
    Material& transparent = Opaque();
    // 2501 is the first queue value the depth pass leaves out; 2500, set below, is the last one it
    // takes.
    transparent.SetCustomRenderQueue(2501);
    Material& lastOpaque = Opaque();
    lastOpaque.SetCustomRenderQueue(2500);
    Renderer({&opaque, &transparent, &lastOpaque});
    // Its material would qualify, so only the shadow casting mode can keep this renderer out.
    Renderer({&opaque}).m_CastShadows = kShadowCastingShadowsOnly;

    DepthPass* pass = NewPass<DepthPass>();
    pass->PrepareFromNodes(Visible(), nullptr, false);
    ASSERT_EQ(2u, pass->GetEntries().size());
    EXPECT_EQ(0, pass->GetEntries()[0].materialIndex);
    // The index is the slot in the renderer's material list, not a running count: dropping slot 1
    // leaves 0 and 2.
    EXPECT_EQ(2, pass->GetEntries()[1].materialIndex);
    EXPECT_EQ(opaque.GetShader(), pass->GetEntries()[0].shader);
    pass->Release(kMemTempJobAlloc);
}

// An empty or null tag gives every material sub-shader 0. With RenderType, the material's own
// value is looked up among the replacement's sub-shaders: Opaque finds 0, Transparent finds 1, and
// Cutout finds none, so that material adds no entry.
TEST_F(PassTest, ReplacementTagChoosesSubShadersAndSkipsUnmatchedValues)
{
    Shader& replacement = Replacement();
    Material& opaque = MakeMaterial("Test/O", SubShaderText("Opaque", false));
    Material& transparent = MakeMaterial("Test/T", SubShaderText("Transparent", false));
    Material& cutout = MakeMaterial("Test/C", SubShaderText("Cutout", false));
    Renderer({&opaque, &transparent, &cutout});

    struct Case
    {
        const char* tag;
        std::vector<int> subShaders; // per added entry, in material order
    } cases[] = {
        {"", {0, 0, 0}},
        {nullptr, {0, 0, 0}},
        {"RenderType", {0, 1}},
    };
    for (const Case& c : cases)
    {
        ReplacementPass* pass = NewPass<ReplacementPass>();
        pass->PrepareFromNodes(Visible(), &replacement, c.tag);
        std::vector<int> chosen;
        for (const ReplacementPass::Entry& entry : pass->GetEntries())
        {
            chosen.push_back(entry.subShaderIndex);
            EXPECT_EQ(&replacement, entry.shader);
        }
        EXPECT_EQ(c.subShaders, chosen) << (c.tag != nullptr ? c.tag : "null");
        pass->Release(kMemTempJobAlloc);
    }
}

// Entries are made per material slot and nodes per renderer: slots 3 + 1 give four entries over
// two nodes. The repeated material a is not merged, since slot 2 must still be drawn as its own
// subset.
TEST_F(PassTest, ARendererWithSeveralMaterialsAddsItsNodeOnce)
{
    Shader& replacement = Replacement();
    Material& a = Opaque();
    Material& b = Opaque();
    Renderer({&a, &b, &a});
    Renderer({&b});

    ReplacementPass* pass = NewPass<ReplacementPass>();
    pass->PrepareFromNodes(Visible(), &replacement, "");
    ASSERT_EQ(4u, pass->GetEntries().size());
    EXPECT_EQ(2u, pass->GetNodes().nodes.size());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(0, pass->GetEntries()[static_cast<size_t>(i)].nodeIndex);
        EXPECT_EQ(i, pass->GetEntries()[static_cast<size_t>(i)].materialIndex);
    }
    EXPECT_EQ(1, pass->GetEntries()[3].nodeIndex);
    pass->Release(kMemTempJobAlloc);

    DepthPass* depth = NewPass<DepthPass>();
    depth->PrepareFromNodes(Visible(), nullptr, true);
    EXPECT_EQ(4u, depth->GetEntries().size());
    EXPECT_EQ(2u, depth->GetNodes().nodes.size());
    depth->Release(kMemTempJobAlloc);
}

TEST_F(PassTest, EntriesOfOneSubShaderAndBatchKeySortNearToFar)
{
    Material& material = Opaque();
    // Without a camera the view is the identity: nearer objects have a view z
    // closer to zero.
    Renderer({&material}, -30.0f);
    Renderer({&material}, -3.0f);
    Renderer({&material}, -300.0f);
    Renderer({&material}, -0.5f);

    DepthPass* pass = NewPass<DepthPass>();
    pass->PrepareFromNodes(Visible(), nullptr, false);
    // Sorts a copy with the pass's comparison, leaving the pass's own entries as prepared.
    std::vector<DepthPass::Entry> entries(pass->GetEntries().begin(), pass->GetEntries().end());
    std::sort(entries.begin(), entries.end(), &DepthPass::EntryLess);
    std::vector<int> order;
    for (const DepthPass::Entry& entry : entries)
        order.push_back(entry.nodeIndex);
    // All four share one material, so depth alone decides: -0.5 (node 3), -3 (1), -30 (0), -300
    // (2).
    EXPECT_EQ((std::vector<int>{3, 1, 0, 2}), order);
    pass->Release(kMemTempJobAlloc);

    // The replacement pass puts the sorting key first.
    EXPECT_LT(MakePassDrawKey(0, 0, -1.0f, 2), MakePassDrawKey(0, 0, -100.0f, 2));
    // The first argument outranks the rest: a far object with 0 there and 0xFF in the second still
    // precedes a near one with 1.
    EXPECT_LT(MakePassDrawKey(0, 0xFF, -100.0f, 2), MakePassDrawKey(1, 0, -1.0f, 2));
    // The fields are filled by position, so reordering Entry's members would silently change this
    // test. The near entry has the smaller draw key but the larger sorting key, 0x80008001 against
    // 0x80008000, and so must come second.
    ReplacementPass::Entry nearLate{MakePassDrawKey(0, 0, -1.0f, 0), 0, 0, nullptr, 0, 0.0f, 0x80008001u, 0};
    ReplacementPass::Entry farEarly{
        MakePassDrawKey(0, 0, -100.0f, 0), 0, 0, nullptr, 0, 0.0f, 0x80008000u, 0};
    EXPECT_TRUE(ReplacementPass::EntryLess(farEarly, nearLate));
    // With everything else equal, the larger extraSortKey goes first, opposite to the ascending
    // order of the sorting key.
    ReplacementPass::Entry highExtra = farEarly;
    highExtra.extraSortKey = 5;
    EXPECT_TRUE(ReplacementPass::EntryLess(highExtra, farEarly));
}

TEST_F(PassTest, SubmittedPassesDrawThroughTheDeviceInSortedOrder)
{
    Material& material = Opaque();
    Renderer({&material}, -40.0f);
    Renderer({&material}, -4.0f);
    Renderer({&material}, -400.0f);
    const dynamic_array<VisibleNode> nodes = Visible();

    // Creating the materials may already have used the device; the counts below are to cover the
    // depth pass alone.
    m_Device.ClearCalls();
    RenderDepthPassForNodes(nodes, nullptr, false, m_Context);
    // Renderer ids 1, 0, 2 (subset 0 each): near to far.
    EXPECT_EQ((std::vector<int>{10, 0, 20}), m_Draws);
    const auto& calls = m_Device.Calls();
    auto named = [&](const char* name) {
        return std::count_if(calls.begin(), calls.end(), [&](const auto& call) { return call.name == name; });
    };
    // The view is set once for the whole pass rather than per object, and the command argument is
    // released exactly once.
    EXPECT_EQ(1, named("SetViewMatrix"));
    EXPECT_EQ(1, named("ReleaseAsyncCommandArg"));

    // The renderers keep appending to the same log, so it is emptied before the second pass.
    m_Draws.clear();
    Shader& replacement = Replacement();
    RenderReplacementPassForNodes(nodes, &replacement, "RenderType", m_Context);
    EXPECT_EQ(3u, m_Draws.size());
}

TEST_F(PassTest, QueuesFeedThePassesWithTheirDistances)
{
    Material& opaque = Opaque();
    Material& transparent = Opaque();
    transparent.SetCustomRenderQueue(3000);
    Renderer({&opaque, &transparent});
    Renderer({&opaque});
    // Queue items point into this array, so it must stay alive and must not grow while the queue
    // is in use.
    dynamic_array<VisibleNode> nodes = Visible();

    RenderObjectDataQueue queue;
    const struct
    {
        size_t node;
        Material* material;
        int materialIndex;
        float distance;
    } objects[] = {{0, &opaque, 0, -50.0f}, {0, &transparent, 1, -50.0f}, {1, &opaque, 0, -5.0f}};
    for (const auto& object : objects)
    {
        RenderObjectData& data = queue.emplace_back();
        data.material = object.material;
        data.materialIndex = static_cast<int16_t>(object.materialIndex);
        data.distance = object.distance;
        data.visibleNode = &nodes[object.node];
    }

    DepthPass* pass = NewPass<DepthPass>();
    pass->PrepareFromQueue(queue, nullptr, true);
    ASSERT_EQ(2u, pass->GetEntries().size());
    // Both renderers have bounds at z = -5, so the -50 in the key can only come from the queue
    // item. Entry 0 is the first queued object although it is the farther one: preparing does not
    // sort.
    EXPECT_EQ(
        MakePassDrawKey(opaque.GetShader()->GetActiveSubShaderIndex(), 0, -50.0f, opaque.GetInstanceID()),
        pass->GetEntries()[0].key);
    pass->Release(kMemTempJobAlloc);

    RenderDepthPassForQueue(queue, nullptr, true, m_Context);
    // Renderer 1 at -5 is drawn before renderer 0 at -50. The transparent material would have
    // logged 1.
    EXPECT_EQ((std::vector<int>{10, 0}), m_Draws);
    m_Draws.clear();
    RenderReplacementPassForQueue(
        queue, Replacement().GetRuntimeShader() != nullptr ? &Replacement() : nullptr, "", m_Context);
    // Unlike the depth pass, the replacement pass also takes the object in queue 3000.
    EXPECT_EQ(3u, m_Draws.size());
}
} // namespace
