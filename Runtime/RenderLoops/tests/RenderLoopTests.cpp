/*
 * Runs the engine's queue building, batching, forward pass and sorting code against a recording
 * graphics device and checks the outcome by queue contents, pass lists, device values and draw
 * order. Most tests follow one path: the fixture makes materials from shader text and renderers
 * that log instead of drawing, the renderers go into a CullResults as visible nodes, the queues
 * are built from those nodes, and a loop draws them into the shared draw log. The log, graphics
 * caps and manager slots are global, so the fixture clears or resets them, and a test that fills a
 * slot itself empties or restores it before it ends. The sorting tests at the end mostly need no
 * device and compare orders directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CameraShadowMapCache.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DrawBatcher.h"
#include "Runtime/RenderLoops/DrawState.h"
#include "Runtime/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/RenderLoops/RenderObjectSorting.h"
#include "Runtime/Lighting/Light/RenderNodeHelpers.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Lighting/Light/ReflectionProbeManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Parser/ShaderTags.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// What the render loops drew, in order: "name" for a renderer's subset,
// "name+name" for one batched call, "@queue" for a renderable.
std::vector<std::string>& DrawLog()
{
    // The log lives as long as the process. The fixture's constructor empties it, so a test that
    // draws without RenderLoopTest would also see entries of earlier tests.
    static std::vector<std::string> log;
    return log;
}

// A renderer with materials, bounds and batching chosen by the test; its
// draws go to the draw log.
class TestRenderer : public BaseRenderer
{
public:
    // Makes a renderer at the identity transform. Its box is not set here, so SetCenter has to run
    // before the bounds are used; MakeRenderer does that.
    explicit TestRenderer(std::string name, bool batching = true)
        : BaseRenderer(kRendererMesh), m_Name(std::move(name)), m_Batching(batching)
    {
        // The transform info is filled by hand. The dirty flags are cleared and
        // UpdateTransformInfo is empty so that no recalculation replaces these values.
        m_TransformInfo.worldMatrix.SetIdentity();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    // The subset index is ignored: a renderer with two materials, or one material drawn in two
    // passes, logs the same name twice.
    void Render(int) override { DrawLog().push_back(m_Name); }
    // Joins the names of the run's items, so a run of "a" and "b" becomes the single entry "a+b",
    // while two separate calls would give two entries. That difference is how the tests see
    // batching.
    bool RenderMultiple(const DrawRun& run, const VertexChannelBindings&) override
    {
        std::string names;
        // The cast goes from the item's renderer back to the test class to reach its name. The
        // result is dereferenced directly, so the items of a run must all be TestRenderers.
        for (uint32_t i = 0; i < run.count; ++i)
            names += (i == 0 ? "" : "+") + dynamic_cast<TestRenderer*>(run.items[i].renderer)->m_Name;
        DrawLog().push_back(names);
        return true;
    }
    bool SupportsBatching() const override { return m_Batching; }
    uint32_t GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return static_cast<int>(materials.size()); }
    // The index must be below GetMaterialCount. A slot may hold a null material, which
    // EmptySlotQueuesTheDefaultMaterial relies on.
    PPtr<Material> GetMaterial(int index) const override { return materials[static_cast<size_t>(index)]; }
    uint32_t GetStaticBatchKey() const override { return staticBatchKey; }
    void UpdateTransformInfo() override {}
    // Moves the bounds and leaves the world matrix at identity, so in these tests an object's
    // place is the centre of its box.
    void SetCenter(const Vector3f& center)
    {
        m_TransformInfo.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
    }

    std::vector<PPtr<Material>> materials;
    uint32_t staticBatchKey = 0;

private:
    std::string m_Name;
    bool m_Batching;
};
} // namespace

// DrawItem batching reads draw items through their DrawItemRenderer.
class BatchingTestRenderer : public TestRenderer, public DrawItemRenderer
{
public:
    using TestRenderer::TestRenderer;
    // Without a cached mesh there is no geometry to merge; the batched draws of these tests arrive
    // in RenderMultiple, which needs names only.
    Mesh* GetCachedMesh() const override { return nullptr; }
};

namespace
{
// Program blocks that the pass texts share. The leading and trailing spaces let the string be
// joined to neighbouring text without running tokens together.
const char* const kPrograms =
    " Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } ";

// PassText("Always") gives a pass tagged "LightMode"="Always" followed by both program blocks.
std::string PassText(const char* lightMode)
{
    return std::string("Pass { Tags { \"LightMode\"=\"") + lightMode + "\" }" + kPrograms + " }";
}

// Builds a shader with one sub-shader that carries the Queue tag. The passes follow the order of
// lightModes, so {"ForwardBase", "ForwardAdd"} makes the base pass index 0 and the add pass index
// 1.
std::string ShaderText(const char* name, const char* queue, std::initializer_list<const char*> lightModes)
{
    std::string text =
        std::string("Shader \"") + name + "\" { SubShader { Tags { \"Queue\"=\"" + queue + "\" } ";
    for (const char* mode : lightModes)
        text += PassText(mode);
    return text + " } }";
}

// Logs "@3000" when made with 3000. The number held here is for the log alone; where the object is
// drawn depends on the queue given to RegisterRenderable, so both must be the same for the log to
// be true.
struct LoggingRenderable : Renderable
{
    explicit LoggingRenderable(int32_t queue) : queue(queue) {}
    void AddRenderNodes(RenderNodeQueue&, int) override {}
    void Render(Camera&) override { DrawLog().push_back("@" + std::to_string(queue)); }
    int32_t queue;
};

// Owns the materials, shaders and renderers that its Make functions return by reference. Tests use
// them freely but must not delete them, and the references end with the fixture.
class RenderLoopTest : public CameraFixture
{
protected:
    RenderLoopTest() : m_Scoped(&m_Device)
    {
        GetGraphicsCaps().SetDefaults();
        DrawLog().clear();
        // The mapper has to be in its slot before a default material is looked up, because that
        // lookup finds its shader by name. A test that needs such a shader adds it to this mapper
        // first.
        m_Mapper = static_cast<ScriptMapper*>(
            AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
        SetGameManagerInSlot(kScriptMapperSlot, m_Mapper);
    }
    // Tears down from user to used: renderers refer to materials, and materials refer to shaders.
    // The caps are reset last because a test may have changed them, as the shadow test does with
    // hasShadows.
    ~RenderLoopTest() override
    {
        for (TestRenderer* renderer : m_Renderers)
            delete renderer;
        for (Material* material : m_Materials)
            DestroyAndFreeObject(material);
        for (Shader* shader : m_Shaders)
            DestroyAndFreeObject(shader);
        Material::CleanupClass();
        // The slot is emptied before the mapper is freed, so the global table does not hold a
        // pointer to a destroyed object in between.
        SetGameManagerInSlot(kScriptMapperSlot, nullptr);
        DestroyAndFreeObject(m_Mapper);
        ProcessPendingShaderChanges();
        GetGraphicsCaps().SetDefaults();
    }

    // Creates a new material and shader from the text and hands both to the fixture. Tests leave
    // customQueue at -1 where the shader's own Queue tag is to decide, and pass a number such as
    // 2501 to choose the queue directly.
    Material& MakeMaterial(const std::string& shaderText, int customQueue = -1)
    {
        Material* material = Material::CreateMaterialFromShaderText(shaderText.c_str(), 0);
        material->SetCustomRenderQueue(customQueue);
        m_Materials.push_back(material);
        // The destructor destroys each entry of this list, so a shader must be in it once. That
        // holds here because each call parses its own shader.
        m_Shaders.push_back(material->GetShader());
        return *material;
    }
    // Two calls give two different materials with two different shaders, even with the same queue.
    // Tests that need objects to share a material must keep the reference and pass it twice.
    Material& Unlit(int customQueue = -1)
    {
        return MakeMaterial(ShaderText("Unlit", "Geometry", {"Always"}), customQueue);
    }
    // R can be any TestRenderer subclass that is constructible from a name. A nullptr in the
    // material list becomes an empty slot, not a missing one, so it still counts in
    // GetMaterialCount. The default centre is five units along z.
    template <class R = TestRenderer>
    R& MakeRenderer(const char* name, std::initializer_list<Material*> materials,
                    Vector3f center = Vector3f(0, 0, 5))
    {
        R* renderer = new R(name);
        for (Material* material : materials)
            renderer->materials.push_back(PPtr<Material>(material));
        renderer->SetCenter(center);
        m_Renderers.push_back(renderer);
        return *renderer;
    }
    // Takes the transform info from the renderer at this moment, so the centre must be set before.
    // The order of the calls gives the node index, and the light tests lay out
    // lightCulling.offsets by that index.
    void AddVisible(CullResults& results, BaseRenderer& renderer)
    {
        VisibleNode& node = results.visibleNodes.emplace_back();
        node.transformInfo = renderer.GetTransformInfo();
        node.renderer = &renderer;
    }
    RenderLoop& LoopOf(Camera& camera)
    {
        RenderLoop* loop = camera.GetRenderLoop();
        // EXPECT is used because a gtest ASSERT returns without a value and cannot stand in a
        // function that returns a reference.
        EXPECT_NE(nullptr, loop);
        return *loop;
    }
    // Builds the queues of the camera's loop from the visible nodes.
    RenderLoop& BuildQueues(Camera& camera, CullResults& results)
    {
        RenderLoop& loop = LoopOf(camera);
        // This is the plain case with no replacement shader and no tag to match.
        // ReplacementShaderQueuesOnlyMaterialsWithAMatchingSubShader passes both and prepares the
        // frame with true, so it cannot use this helper.
        loop.PrepareFrame(0, false);
        BuildRenderObjectQueues(loop, results.visibleNodes.data(), results.visibleNodes.size(), nullptr, -1);
        return loop;
    }

    RecordingGfxDevice m_Device;
    ScopedGfxDevice m_Scoped;
    ScriptMapper* m_Mapper;
    std::vector<Material*> m_Materials;
    std::vector<Shader*> m_Shaders;
    std::vector<TestRenderer*> m_Renderers;
};

// ---- Queues

TEST_F(RenderLoopTest, Queue2500IsOpaqueAnd2501Transparent)
{
    Camera& camera = Make();
    // One renderer with two slots gives one queue entry per slot, and the two entries land on
    // either side of the boundary: 2500 is the last opaque queue and 2501 the first transparent
    // one.
    TestRenderer& renderer = MakeRenderer("r", {&Unlit(2500), &Unlit(2501)});
    CullResults results;
    AddVisible(results, renderer);
    RenderLoop& loop = BuildQueues(camera, results);
    ASSERT_EQ(1u, loop.opaqueQueue.size());
    ASSERT_EQ(1u, loop.transparentQueue.size());
    EXPECT_EQ(2500, loop.opaqueQueue[0].queueIndex);
    EXPECT_EQ(2501, loop.transparentQueue[0].queueIndex);
    // The index is the material slot on the renderer, not the position in the queue: slot 1 is the
    // first entry of the transparent queue.
    EXPECT_EQ(1, loop.transparentQueue[0].materialIndex);
    // Without a replacement shader the queue builder leaves the sub-shader open. The replacement
    // test below shows the other case, where the index is already 0.
    EXPECT_EQ(kSubShaderIndexUnset, loop.opaqueQueue[0].GetSubShaderIndex());
}

TEST_F(RenderLoopTest, ShadowsOnlyRendererAddsNothing)
{
    Camera& camera = Make();
    // One opaque and one transparent material, so that both queues would gain an entry if the
    // renderer were not skipped as a whole.
    TestRenderer& renderer = MakeRenderer("r", {&Unlit(), &Unlit(3000)});
    renderer.m_CastShadows = kShadowCastingShadowsOnly;
    CullResults results;
    AddVisible(results, renderer);
    RenderLoop& loop = BuildQueues(camera, results);
    EXPECT_TRUE(loop.opaqueQueue.empty());
    EXPECT_TRUE(loop.transparentQueue.empty());
}

TEST_F(RenderLoopTest, EmptySlotQueuesTheDefaultMaterial)
{
    Material& standard = MakeMaterial(ShaderText("Standard", "Geometry", {"ForwardBase"}));
    // The shader must be known under this name before the queues are built, since the empty slot
    // is filled with a default material that uses it.
    m_Mapper->AddShader(*standard.GetShader(), "Standard");
    Camera& camera = Make();
    TestRenderer& renderer = MakeRenderer("r", {nullptr});
    CullResults results;
    AddVisible(results, renderer);
    RenderLoop& loop = BuildQueues(camera, results);
    ASSERT_EQ(1u, loop.opaqueQueue.size());
    Material* defaultMaterial = Material::GetDefaultMaterial();
    ASSERT_NE(nullptr, defaultMaterial);
    EXPECT_EQ(defaultMaterial, loop.opaqueQueue[0].material);
    EXPECT_EQ(standard.GetShader(), loop.opaqueQueue[0].shader);
    // Hands the default material to the fixture so that it is destroyed with the others. Its
    // shader is the one of "standard" and already in m_Shaders, so it must not be added a second
    // time.
    m_Materials.push_back(defaultMaterial);
}

TEST_F(RenderLoopTest, SameViewDepthGivesEqualSortDistancesOnlyForOrthographicDistances)
{
    // Both objects lie at view depth 5, but their straight distances are 5 and about 6.4, the root
    // of 16 + 25. Mode 0 follows the projection: unequal in perspective, equal in orthographic.
    // Mode 1 gives unequal distances even for an orthographic camera, and mode 2 equal ones even
    // in perspective.
    struct Case
    {
        bool orthographic;
        int transparencySortMode;
        bool equal;
    } cases[] = {{false, 0, false}, {false, 1, false}, {true, 0, true}, {false, 2, true}, {true, 1, false}};
    for (const Case& c : cases)
    {
        Camera& camera = Make();
        camera.SetOrthographic(c.orthographic);
        camera.SetTransparencySortMode(c.transparencySortMode);
        Material& material = Unlit();
        TestRenderer& ahead = MakeRenderer("a", {&material}, Vector3f(0, 0, 5));
        TestRenderer& aside = MakeRenderer("b", {&material}, Vector3f(4, 0, 5));
        CullResults results;
        AddVisible(results, ahead);
        AddVisible(results, aside);
        RenderLoop& loop = BuildQueues(camera, results);
        ASSERT_EQ(2u, loop.opaqueQueue.size());
        // The depth along the view is the same for both objects in each case; the mode affects the
        // sort distance compared below.
        EXPECT_FLOAT_EQ(loop.opaqueQueue[0].distanceAlongView, loop.opaqueQueue[1].distanceAlongView);
        EXPECT_FLOAT_EQ(5.0f, loop.opaqueQueue[0].distanceAlongView);
        EXPECT_EQ(c.equal, loop.opaqueQueue[0].distance == loop.opaqueQueue[1].distance)
            << "orthographic " << c.orthographic << " mode " << c.transparencySortMode;
        // The next case makes its own camera, so this one goes now. The materials and renderers
        // stay until the fixture ends, which does no harm because each case has its own
        // CullResults.
        Destroy(camera);
    }
}

TEST_F(RenderLoopTest, ReplacementShaderQueuesOnlyMaterialsWithAMatchingSubShader)
{
    Camera& camera = Make();
    // The replacement's sub-shader asks for the Transparent queue while the tagged material names
    // no queue. The entry's place therefore shows whose queue was used.
    Material& replacement = MakeMaterial(
        "Shader \"Replace\" { SubShader { Tags { \"RenderType\"=\"Opaque\" \"Queue\"=\"Transparent\" } " +
        PassText("Always") + " } }");
    Material& tagged = MakeMaterial("Shader \"Tagged\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } " +
                                    PassText("Always") + " } }");
    Material& untagged = Unlit();
    TestRenderer& renderer = MakeRenderer("r", {&tagged, &untagged});
    CullResults results;
    AddVisible(results, renderer);
    RenderLoop& loop = LoopOf(camera);
    // The replacement shader's sub-shaders are matched by the RenderType tag. "Tagged" has the
    // value Opaque that sub-shader 0 also has, while the unlit shader has no such tag and its
    // material is dropped.
    loop.PrepareFrame(0, true);
    BuildRenderObjectQueues(loop, results.visibleNodes.data(), results.visibleNodes.size(),
                            replacement.GetShader(), GetShaderTagID("RenderType"));
    EXPECT_TRUE(loop.opaqueQueue.empty());
    ASSERT_EQ(1u, loop.transparentQueue.size());
    // The entry combines both sides: the material stays the object's own, so its properties still
    // apply, while the shader and the sub-shader index come from the replacement.
    EXPECT_EQ(&tagged, loop.transparentQueue[0].material);
    EXPECT_EQ(replacement.GetShader(), loop.transparentQueue[0].shader);
    EXPECT_EQ(0, loop.transparentQueue[0].GetSubShaderIndex());
}

// ---- Batching

TEST(DrawStateTest, LODFadesShareAStateBySixteenthsAndNegativeFadesByValue)
{
    // Positive fades are compared in sixteenths: 0.30 is 4.8 of them and 0.31 is 4.96, which share
    // a state, while 0.40 is 6.4 and does not. Zero stands apart, so 0.01 differs from it although
    // both lie in the lowest sixteenth. Negative fades are compared by value with a small
    // tolerance: -0.31 differs from -0.30, but -0.3000001 does not.
    struct Case
    {
        float a, b;
        bool changed;
    } cases[] = {{0.30f, 0.31f, false}, {-0.30f, -0.31f, true}, {0.30f, 0.40f, true},
                 {0.0f, 0.0f, false},   {0.0f, 0.01f, true},    {-0.30f, -0.3000001f, false},
                 {0.30f, -0.30f, true}};
    for (const Case& c : cases)
    {
        DrawState a;
        DrawState b;
        a.lodFade = c.a;
        b.lodFade = c.b;
        EXPECT_EQ(c.changed, DrawStateChanged(a, b)) << c.a << " " << c.b;
    }
    DrawState a;
    DrawState b;
    // The flag is stored inside the sub-shader index. Two states that differ in this bit alone
    // must still count as changed, or they would end up in one batch.
    b.subShaderIndex = kSubShaderOddNegativeScaleBit;
    EXPECT_TRUE(DrawStateChanged(a, b));
}

TEST_F(RenderLoopTest, NonBatchingPassFlushesAndDrawsAtOnce)
{
    VertexChannelBindings channels;
    // The second field says whether draws with this pass may wait and be merged. Both passes share
    // the same channels, so the flag is the one difference between them.
    const AppliedPass batched{&channels, true};
    const AppliedPass unbatched{&channels, false};
    BatchingTestRenderer& a = MakeRenderer<BatchingTestRenderer>("a", {});
    BatchingTestRenderer& b = MakeRenderer<BatchingTestRenderer>("b", {});
    BatchingTestRenderer& c = MakeRenderer<BatchingTestRenderer>("c", {});
    {
        DrawBatcher batcher(m_Device, 0);
        batcher.AddRenderer(a, a.GetTransformInfo(), 0, batched);
        batcher.AddRenderer(b, b.GetTransformInfo(), 0, batched);
        // Two compatible renderers are waiting; nothing is drawn until something forces a flush.
        EXPECT_TRUE(DrawLog().empty());
        // The pending "a" and "b" have to go out first, as one call, and then "c" draws at once.
        // Drawing "c" without the flush would put it ahead of objects that were added earlier.
        batcher.AddRenderer(c, c.GetTransformInfo(), 0, unbatched);
        EXPECT_EQ((std::vector<std::string>{"a+b", "c"}), DrawLog());
        EXPECT_FALSE(batcher.HasPendingDraws());
        // After the forced flush the batcher takes new objects again, and a run of one logs the
        // plain name.
        batcher.AddRenderer(a, a.GetTransformInfo(), 0, batched);
        batcher.Flush();
    }
    // Checked after the batcher is gone, so a draw repeated by its destructor would show up as an
    // extra entry.
    EXPECT_EQ((std::vector<std::string>{"a+b", "c", "a"}), DrawLog());
}

TEST_F(RenderLoopTest, BatcherHandsItsPropertiesToTheDeviceBeforeADraw)
{
    VertexChannelBindings channels;
    BatchingTestRenderer& a = MakeRenderer<BatchingTestRenderer>("a", {});
    DrawBatcher batcher(m_Device, 0);
    // The device may already have counted such calls, so the test compares differences and not
    // totals.
    const int before = m_Device.Count("SetShaderPropertiesCopied");
    // With no property set there is nothing to hand over, and the count must not move.
    batcher.DrawRendererNow(a, a.GetTransformInfo(), 0, AppliedPass{&channels, true});
    EXPECT_EQ(before, m_Device.Count("SetShaderPropertiesCopied"));
    batcher.SetVector(FastPropertyName::LookupOrRegister("_Probe"), 1, 2, 3, 4);
    // The vector set above goes to the device once, before this draw. The batcher then holds no
    // properties, so a following draw would not send them again.
    batcher.DrawRendererNow(a, a.GetTransformInfo(), 0, AppliedPass{&channels, true});
    EXPECT_EQ(before + 1, m_Device.Count("SetShaderPropertiesCopied"));
    EXPECT_EQ(0, batcher.GetPropertyCount());
    EXPECT_EQ((std::vector<std::string>{"a", "a"}), DrawLog());
}

TEST_F(RenderLoopTest, StaticBatchedObjectKeepsTheDefaultLightmapST)
{
    TestRenderer& renderer = MakeRenderer("r", {});
    renderer.m_LightmapIndex = 3;
    // Values that differ from the default (1, 1, 0, 0) in each component, so it is plain which of
    // the two the device holds.
    renderer.m_LightmapST = Vector4f(0.5f, 0.25f, 0.1f, 0.2f);
    DrawBatcher batcher(m_Device, 0);
    LightmapSTSetter setter(batcher, 0);
    // This is a reference into the device's live values: each check below reads what the latest
    // Apply left there.
    const Vector4f& st = m_Device.GetBuiltinParamValues().GetVector(kShaderVecLightmapST);
    EXPECT_EQ(Vector4f(1, 1, 0, 0), st);
    // The second argument is the static batch key. A key other than 0 selects the default scale
    // and offset, and 0 selects the renderer's own. The sequence 7, 0, 7 also proves that the
    // default comes back after a renderer's own values were set.
    setter.Apply(renderer, 7);
    EXPECT_EQ(Vector4f(1, 1, 0, 0), st);
    setter.Apply(renderer, 0);
    EXPECT_EQ(Vector4f(0.5f, 0.25f, 0.1f, 0.2f), st);
    setter.Apply(renderer, 7);
    EXPECT_EQ(Vector4f(1, 1, 0, 0), st);
}

TEST_F(RenderLoopTest, LODFadeAndWorldTransformSignReachTheDevice)
{
    ShaderPassContext context;
    // The sign chooses the keyword and the size goes to the shader: -0.5 arrives as 0.5 and turns
    // on the crossfade variant, not the percentage one.
    SetLODFade(m_Device, context, -0.5f);
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0, 0), m_Device.GetBuiltinParamValues().GetVector(kShaderVecLODFade));
    EXPECT_TRUE(context.keywords.IsEnabled(GetShaderKeywordIndex("LOD_FADE_CROSSFADE")));
    EXPECT_FALSE(context.keywords.IsEnabled(GetShaderKeywordIndex("LOD_FADE_PERCENTAGE")));
    // The context carries over between objects, so a fade of zero has to switch the keyword off
    // again; otherwise the next object would draw with the crossfade variant.
    SetLODFade(m_Device, context, 0.0f);
    EXPECT_FALSE(context.keywords.IsEnabled(GetShaderKeywordIndex("LOD_FADE_CROSSFADE")));
    // The sign travels in the w component: -1 for true and 1 for false. Both are set in turn so
    // that a value left from the first call would be noticed.
    SetWorldTransformSign(m_Device, true);
    EXPECT_EQ(-1.0f, m_Device.GetBuiltinParamValues().GetVector(kShaderVecWorldTransformParams).w);
    SetWorldTransformSign(m_Device, false);
    EXPECT_EQ(1.0f, m_Device.GetBuiltinParamValues().GetVector(kShaderVecWorldTransformParams).w);
}

// ---- Forward loop

TEST(ForwardPassUsableTest, PassesByLightModeAndObject)
{
    using namespace Tintforge;
    // The add pass needs an additional light. A vertex-lit object takes the vertex pass that
    // matches its lightmap: Vertex without one, VertexLM with a plain one, VertexLMRGBM with an
    // RGBM one. It cannot use ForwardBase, an object that is not vertex-lit cannot use Vertex, and
    // Always fits both.
    struct Case
    {
        int lightMode;
        bool lightmapped, rgbm, vertexLit, additional, usable;
    } cases[] = {
        {kPassForwardAdd, false, false, false, false, false},
        {kPassForwardAdd, false, false, false, true, true},
        {kPassForwardBase, false, false, false, false, true},
        {kPassAlways, false, false, true, false, true},
        {kPassVertex, true, false, true, false, false},
        {kPassVertexLM, true, false, true, false, true},
        {kPassVertexLMRGBM, true, true, true, false, true},
        {kPassVertexLM, true, true, true, false, false},
        {kPassVertex, false, false, true, false, true},
        {kPassForwardBase, false, false, true, false, false},
        {kPassVertex, false, false, false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.usable,
                  IsForwardPassUsable(0, 0, c.lightMode, c.lightmapped, c.rgbm, c.vertexLit, c.additional))
            << c.lightMode;
    // The first argument holds the options that are on, the second those the pass requires. The
    // same Always pass is refused with 0 and accepted with 1.
    EXPECT_FALSE(
        IsForwardPassUsable(0, kForwardOptionSoftVegetation, kPassAlways, false, false, false, false));
    EXPECT_TRUE(
        IsForwardPassUsable(1, kForwardOptionSoftVegetation, kPassAlways, false, false, false, false));
}

TEST_F(RenderLoopTest, APassRequiringSoftVegetationIsAllowedOnlyByALevelWithIt)
{
    // Pass 0 requires nothing and pass 1 requires soft vegetation, so within one shader the first
    // is the control for the second.
    Material& material =
        MakeMaterial("Shader \"Veg\" { SubShader { " + PassText("Always") +
                     " Pass { Tags { \"LightMode\"=\"Always\" \"RequireOptions\"=\"SoftVegetation\" }" +
                     kPrograms + " } } }");
    // The current settings are put aside and the slot emptied to test the case without settings:
    // soft vegetation then reads as off, and pass 1 is refused.
    QualitySettings* saved = GetQualitySettingsIfExists();
    SetGameManagerInSlot(kQualitySettingsSlot, nullptr);
    EXPECT_FALSE(GetSoftVegetationSetting());
    EXPECT_TRUE(IsPassAllowedByQuality(0, material));
    EXPECT_FALSE(IsPassAllowedByQuality(1, material));
    auto* quality = static_cast<QualitySettings*>(
        ProduceObject(QualitySettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    quality->Reset();
    SetGameManagerInSlot(kQualitySettingsSlot, quality);
    for (bool soft : {false, true})
    {
        // Changes the active level in place. The checks that follow must see the new value at
        // once, with no reload in between.
        quality->GetQualitySettings()[static_cast<size_t>(quality->GetCurrentIndex())].softVegetation = soft;
        EXPECT_EQ(soft, GetSoftVegetationSetting());
        EXPECT_TRUE(IsPassAllowedByQuality(0, material));
        EXPECT_EQ(soft, IsPassAllowedByQuality(1, material));
        // A pass the sub-shader does not have requires nothing.
        EXPECT_TRUE(IsPassAllowedByQuality(2, material));
    }
    // The earlier settings go back into the slot before the test's own object is destroyed, so the
    // slot does not point at a dead object.
    SetGameManagerInSlot(kQualitySettingsSlot, saved);
    DestroyObjectImmediate(quality, 0);
}

TEST_F(RenderLoopTest, NoAdditionalLightsGivesNoForwardAddPass)
{
    Camera& camera = Make();
    // The shader does have an add pass. That the loop makes just the base entry is therefore due
    // to the empty light list.
    Material& lit = MakeMaterial(ShaderText("Lit", "Geometry", {"ForwardBase", "ForwardAdd"}));
    TestRenderer& renderer = MakeRenderer("r", {&lit});
    CullResults results;
    AddVisible(results, renderer);
    RenderLoop& loop = BuildQueues(camera, results);
    // The loop belongs to the camera while the results are local to the test. The pointer is set
    // for the call and cleared right after it; the other forward tests do the same.
    loop.cullResults = &results;
    DoForwardRenderLoop(loop, loop.opaqueQueue, true, false, results.activeLights, false, 0);
    loop.cullResults = nullptr;
    ASSERT_EQ(1u, loop.forwardPasses.size());
    EXPECT_EQ(Tintforge::kPassForwardBase, ForwardPassLightMode(loop.forwardPasses[0]));
    EXPECT_EQ((std::vector<std::string>{"r"}), DrawLog());
}

namespace
{
// Searches by name so that the tests do not depend on the order of the built-in parameter tables.
// Returns -1 for an unknown name; the callers use the result as an index directly, so the name
// must be one of the table's.
int IndexOfName(const char* (*nameOf)(int), int count, const char* name)
{
    for (int i = 0; i < count; ++i)
        if (std::strcmp(nameOf(i), name) == 0)
            return i;
    return -1;
}

// Logs the name with the texture of "orvex_SpecCube0" and the blend weight
// at each draw.
class ProbeSpyRenderer : public TestRenderer
{
public:
    // Batching is off so that each object comes through Render on its own, while the device holds
    // that object's values. The base class keeps its name private, so the string is copied to it
    // first and then moved into this class's own field.
    explicit ProbeSpyRenderer(std::string name) : TestRenderer(name, false), m_Name(std::move(name)) {}
    void Render(int) override
    {
        const BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
        const int texture = IndexOfName(&GetBuiltinTexParamName, kBuiltinTexParamCount, "orvex_SpecCube0");
        const int boxMin =
            IndexOfName(&GetBuiltinVectorParamName, kBuiltinVectorParamCount, "orvex_SpecCube0_BoxMin");
        // The weight is read from the w component of the box minimum. std::to_string prints six
        // decimals, which is why the tests expect "1.000000" and "0.000000".
        DrawLog().push_back(m_Name + ":" + std::to_string(values.textures[texture].textureID) + ":" +
                            std::to_string(values.vectors[boxMin].w));
    }

private:
    std::string m_Name;
};
} // namespace

TEST_F(RenderLoopTest, ForwardObjectsDrawWithTheProbesAroundThem)
{
    ReflectionProbeManager* manager = GetReflectionProbeManager();
    ASSERT_NE(nullptr, manager);
    Cubemap* cube =
        static_cast<Cubemap*>(ProduceObject(Cubemap::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    GameObject& probeObject = CreateGameObject("Probe", "Transform", nullptr);
    probeObject.GetTransform().SetPosition(Vector3f(0, 0, 5));
    // The probe sits where the "in" object is, with a box of size 4, while "out" is 20 units to
    // the side and clearly beyond it.
    ReflectionProbeComponent probe;
    probe.transform = &probeObject.GetTransform();
    probe.boxSize = Vector3f(4, 4, 4);
    probe.bakedTexture = cube->GetInstanceID();
    manager->AddProbe(probe);
    // Adding the probe does not suffice for the loop to find it; the lookup data is rebuilt before
    // the queues and the drawing use it.
    manager->RebuildProbeData();

    Camera& camera = Make();
    Material& lit = MakeMaterial(ShaderText("Lit", "Geometry", {"ForwardBase"}));
    ProbeSpyRenderer& inside = MakeRenderer<ProbeSpyRenderer>("in", {&lit}, Vector3f(0, 0, 5));
    ProbeSpyRenderer& outside = MakeRenderer<ProbeSpyRenderer>("out", {&lit}, Vector3f(20, 0, 5));
    inside.m_ReflectionProbeUsage = 1;
    outside.m_ReflectionProbeUsage = 1;
    CullResults results;
    AddVisible(results, inside);
    AddVisible(results, outside);
    RenderLoop& loop = BuildQueues(camera, results);
    loop.cullResults = &results;
    DoForwardRenderLoop(loop, loop.opaqueQueue, true, false, results.activeLights, false, 0);
    loop.cullResults = nullptr;

    // Sorted because the draw order of the two objects is not under test here; "in" comes before
    // "out" by name.
    std::vector<std::string> log = DrawLog();
    std::sort(log.begin(), log.end());
    const std::string sky = std::to_string(manager->GetDefaultReflectionTextureID());
    // The object inside the box gets the probe's cube at full weight 1, and the one outside gets
    // the default sky texture at weight 0.
    EXPECT_EQ((std::vector<std::string>{"in:" + std::to_string(cube->GetTextureID()) + ":1.000000",
                                        "out:" + sky + ":0.000000"}),
              log);
    // The manager is global. The probe is taken out and the data rebuilt before its transform and
    // cube are destroyed, and the next test can then start from an empty set of cube probes.
    manager->RemoveProbe(probe);
    manager->RebuildProbeData();
    DestroyObjectImmediate(&probeObject, 0);
    DestroyObjectImmediate(cube, 0);
}

// Without cube probes every object takes the sky, whatever its probe usage
// and anchor.
TEST_F(RenderLoopTest, ForwardObjectsWithoutCubeProbesDrawWithTheSky)
{
    ReflectionProbeManager* manager = GetReflectionProbeManager();
    ASSERT_NE(nullptr, manager);
    manager->RebuildProbeData();
    // Guards the premise: a cube probe left by something else would make the expected sky values
    // below meaningless, so the test stops here.
    ASSERT_TRUE(manager->GetCubeBounds().empty());
    GameObject& anchorObject = CreateGameObject("Anchor", "Transform", nullptr);

    Camera& camera = Make();
    Material& lit = MakeMaterial(ShaderText("Lit", "Geometry", {"ForwardBase"}));
    ProbeSpyRenderer& blended = MakeRenderer<ProbeSpyRenderer>("blended", {&lit}, Vector3f(0, 0, 5));
    ProbeSpyRenderer& anchored = MakeRenderer<ProbeSpyRenderer>("anchored", {&lit}, Vector3f(2, 0, 5));
    ProbeSpyRenderer& off = MakeRenderer<ProbeSpyRenderer>("off", {&lit}, Vector3f(4, 0, 5));
    // Three usages, 2, 1 and 0, with an anchor on the second, so that the different ways of
    // choosing a probe are all covered and must agree on the sky.
    blended.m_ReflectionProbeUsage = 2;
    anchored.m_ReflectionProbeUsage = 1;
    anchored.m_ProbeAnchor = &anchorObject.GetTransform();
    off.m_ReflectionProbeUsage = 0;
    CullResults results;
    AddVisible(results, blended);
    AddVisible(results, anchored);
    AddVisible(results, off);
    RenderLoop& loop = BuildQueues(camera, results);
    loop.cullResults = &results;
    // A probe left from before the loop: the loop must replace it.
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    values.textures[IndexOfName(&GetBuiltinTexParamName, kBuiltinTexParamCount, "orvex_SpecCube0")]
        .textureID = 0x7FFF;
    // 0.5 is a weight that the loop would not produce here, as the expected one is 0. If the loop
    // skipped this value, the log would show it.
    values
        .vectors[IndexOfName(&GetBuiltinVectorParamName, kBuiltinVectorParamCount, "orvex_SpecCube0_BoxMin")]
        .w = 0.5f;
    DoForwardRenderLoop(loop, loop.opaqueQueue, true, false, results.activeLights, false, 0);
    loop.cullResults = nullptr;

    std::vector<std::string> log = DrawLog();
    std::sort(log.begin(), log.end());
    const std::string sky = std::to_string(manager->GetDefaultReflectionTextureID()) + ":0.000000";
    EXPECT_EQ((std::vector<std::string>{"anchored:" + sky, "blended:" + sky, "off:" + sky}), log);
    DestroyObjectImmediate(&anchorObject, 0);
}

TEST_F(RenderLoopTest, AdditionalPixelLightDrawsForwardAddPerLight)
{
    Camera& camera = Make();
    Material& lit = MakeMaterial(ShaderText("Lit", "Geometry", {"ForwardBase", "ForwardAdd"}));
    TestRenderer& renderer = MakeRenderer("r", {&lit});
    // The lights outlive the results, whose records each hold a reference.
    SharedLightData sun;
    sun.m_Type = kLightDirectional;
    SharedLightData lamp;
    lamp.m_Type = kLightPoint;
    CullResults results;
    AddVisible(results, renderer);
    // Light 0 is the lamp and light 1 the sun; the importance records below refer to the lights by
    // these indices.
    results.activeLights.lights.resize_initialized(2);
    // The reference is counted by hand for the record that takes the pointer, so that the release
    // made when the results go away is balanced.
    lamp.AddRef();
    results.activeLights.lights[0].lightData = &lamp;
    sun.AddRef();
    results.activeLights.lights[1].lightData = &sun;
    results.activeLights.lights[1].type = kLightDirectional;
    results.lightCulling.lights.push_back(LightImportance{0, 2.0f});
    results.lightCulling.lights.push_back(LightImportance{1, 1.0f});
    // Entry i and entry i + 1 bound the light list of object i. With 0 and 2, object 0 owns
    // records 0 and 1, so one object needs two offsets.
    results.lightCulling.offsets.push_back(0);
    results.lightCulling.offsets.push_back(2);
    RenderLoop& loop = BuildQueues(camera, results);
    loop.cullResults = &results;
    const int scissorsBefore = m_Device.Count("SetScissorRect");
    DoForwardRenderLoop(loop, loop.opaqueQueue, true, false, results.activeLights, false, 0);
    loop.cullResults = nullptr;
    // The point light's pass is cut to its screen rect, and the scissor is
    // off again afterwards.
    EXPECT_EQ(scissorsBefore + 1, m_Device.Count("SetScissorRect"));
    EXPECT_FALSE(m_Device.IsScissorEnabled());
    ASSERT_EQ(2u, loop.forwardPasses.size());
    // The lamp is listed first with the higher importance of 2, yet the sun goes into the base
    // pass as the main light. The lamp is left as the pixel light and causes the one add pass.
    EXPECT_EQ(Tintforge::kPassForwardBase, ForwardPassLightMode(loop.forwardPasses[0]));
    EXPECT_EQ(Tintforge::kPassForwardAdd, ForwardPassLightMode(loop.forwardPasses[1]));
    // The first entry of an object carries the First flag, and the add entry is marked as
    // belonging to an object with more than one pass. The sort reads these flags.
    EXPECT_NE(0, loop.forwardPasses[0].key & kForwardPassFirst);
    EXPECT_NE(0, loop.forwardPasses[1].key & kForwardPassMultiple);
    EXPECT_EQ((std::vector<std::string>{"r", "r"}), DrawLog());
}

// A shadowed main light whose map an earlier stage kept: the receiver's base
// pass samples that map with the light's strength; the run ends with the
// shadow keywords off and the map still kept.
TEST_F(RenderLoopTest, ReceiverSamplesTheKeptShadowMapOfItsMainLight)
{
    QualitySettings* quality = static_cast<QualitySettings*>(
        ProduceObject(QualitySettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    quality->Reset();
    SetGameManagerInSlot(kQualitySettingsSlot, quality);
    // The active level must allow shadows and reach past the receiver at distance 5, otherwise the
    // loop would have no reason to use the kept map.
    QualitySetting& level = quality->GetQualitySettings()[static_cast<size_t>(quality->GetCurrentIndex())];
    level.shadows = 1;
    level.shadowDistance = 50.0f;
    GetGraphicsCaps().hasShadows = true;
    // Remembers whether a buffer pool existed before, so that the test cleans up the pool only if
    // it brought it into being.
    const bool ownsPool = GetRenderBufferManagerPtr() == nullptr;
    InitializeRenderBufferManager();

    Camera& camera = Make();
    Material& lit = MakeMaterial(ShaderText("Lit", "Geometry", {"ForwardBase"}));
    TestRenderer& renderer = MakeRenderer("r", {&lit});
    SharedLightData sun;
    sun.m_Type = kLightDirectional;
    sun.m_Shadows.m_Type = 1;
    sun.m_Shadows.m_Strength = 0.75f;
    // The kept map is filed under this ID further down, and the loop finds it through the light.
    // Both places must use the same number.
    sun.m_OwnerInstanceID = 4242;
    CullResults results;
    AddVisible(results, renderer);
    results.activeLights.lights.resize_initialized(1);
    sun.AddRef();
    results.activeLights.lights[0].lightData = &sun;
    results.activeLights.lights[0].type = kLightDirectional;
    results.activeLights.lights[0].onScreen = true;
    results.lightCulling.lights.push_back(LightImportance{0, 1.0f});
    results.lightCulling.offsets.push_back(0);
    results.lightCulling.offsets.push_back(1);
    ShadowCullData cullData;
    // A sphere of radius 10 around the receiver's centre keeps the receiver inside. The squared
    // radius is stored separately and has to match: 10 times 10 is 100.
    cullData.useShadowCullSphere = true;
    cullData.shadowCullCenter = Vector3f(0.0f, 0.0f, 5.0f);
    cullData.shadowCullRadius = 10.0f;
    cullData.shadowCullSquareRadius = 100.0f;
    CameraShadowMapCache* cache = CameraShadowMapCache::Create();
    CachedShadowMap kept;
    kept.shadowMap = GetRenderBufferManagerPtr()->GetTempBuffer(128, 128, 1, 1, 0, 1, 1);
    ASSERT_NE(nullptr, kept.shadowMap);
    // A translation that is easy to recognise: if this matrix is on the device afterwards, the
    // loop used the kept map and did not render a new one.
    kept.worldToShadow[0].SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    CameraShadowMapCache::Insert(*cache, sun.m_OwnerInstanceID, kept);

    RenderLoop& loop = BuildQueues(camera, results);
    loop.cullResults = &results;
    loop.shadowCullData = &cullData;
    loop.shadowMapCache = cache;
    DoForwardRenderLoop(loop, loop.opaqueQueue, true, false, results.activeLights, false, 0);
    loop.cullResults = nullptr;
    loop.shadowCullData = nullptr;
    loop.shadowMapCache = nullptr;

    EXPECT_EQ((std::vector<std::string>{"r"}), DrawLog());
    BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    // The shader gets one minus the strength, so 0.75 arrives as 0.25.
    EXPECT_EQ(0.25f, values.GetVector(static_cast<BuiltinShaderVectorParam>(49)).x);
    EXPECT_EQ(kept.worldToShadow[0], values.GetMatrix(static_cast<BuiltinShaderMatrixParam>(5)));
    // Half a texel of the 128 wide map, 0.00390625 in texture coordinates, the same in both
    // directions because the map is square.
    const float texel = 0.5f / 128.0f;
    EXPECT_EQ(Vector4f(texel, texel, 0.0f, 0.0f),
              values.GetVector(static_cast<BuiltinShaderVectorParam>(48)));
    const ShaderKeywordSet& keywords = GlobalPassContext().keywords;
    EXPECT_TRUE(keywords.IsEnabled(GetShaderKeywordIndex("SHADOWS_OFF")));
    EXPECT_FALSE(keywords.IsEnabled(GetShaderKeywordIndex("SHADOWS_DEPTH")));
    // The loop borrows the map from the cache and must leave the entry there, so that a later user
    // still finds it.
    EXPECT_EQ(1u, cache->GetCount());

    // The cache goes before the pool, because its shadow map was taken from that pool.
    CameraShadowMapCache::Destroy(cache);
    if (ownsPool)
        CleanupRenderBufferManager();
    SetGameManagerInSlot(kQualitySettingsSlot, nullptr);
    DestroyObjectImmediate(quality, 0);
}

// Neighbouring objects lit alike share one light block; a different light
// list, even of the same length, gets its own. A lone point light is drawn
// per pixel, never as the main light.
TEST_F(RenderLoopTest, ObjectsWithTheSameLightsShareALightRecord)
{
    Camera& camera = Make();
    Material& lit = MakeMaterial(ShaderText("Lit", "Geometry", {"ForwardBase", "ForwardAdd"}));
    // The lights outlive the results, whose records each hold a reference.
    SharedLightData sun;
    sun.m_Type = kLightDirectional;
    SharedLightData lamp;
    lamp.m_Type = kLightPoint;
    CullResults results;
    const char* names[] = {"a", "b", "c", "d"};
    for (const char* name : names)
        AddVisible(results, MakeRenderer(name, {&lit}));
    results.activeLights.lights.resize_initialized(2);
    lamp.AddRef();
    results.activeLights.lights[0].lightData = &lamp;
    results.activeLights.lights[0].onScreen = true;
    sun.AddRef();
    results.activeLights.lights[1].lightData = &sun;
    results.activeLights.lights[1].type = kLightDirectional;
    results.activeLights.lights[1].onScreen = true;
    // One list per object, a to d. The first two name the same lights with different importance,
    // and importance alone must not split them. The last two both have one light, but a different
    // one, so comparing the lengths is not enough.
    const std::vector<std::vector<LightImportance>> lists = {
        {{0, 2.0f}, {1, 1.0f}}, {{0, 5.0f}, {1, 3.0f}}, {{0, 1.0f}}, {{1, 1.0f}}};
    // The offsets become 0, 2, 4, 5, 6: a leading zero and then the running total after each list,
    // one more entry than there are objects.
    results.lightCulling.offsets.push_back(0);
    for (const std::vector<LightImportance>& list : lists)
    {
        for (const LightImportance& light : list)
            results.lightCulling.lights.push_back(light);
        results.lightCulling.offsets.push_back(static_cast<int32_t>(results.lightCulling.lights.size()));
    }
    RenderLoop& loop = BuildQueues(camera, results);
    loop.cullResults = &results;
    DoForwardRenderLoop(loop, loop.opaqueQueue, true, false, results.activeLights, false, 0);
    loop.cullResults = nullptr;
    ASSERT_EQ(4u, loop.forwardLightOffsets.size());
    // An object's offset says where its block begins in the common light data, so equal offsets
    // mean that two objects share one block.
    const auto record = [&loop](size_t object)
    {
        return reinterpret_cast<const ObjectLightBlock*>(loop.forwardLightData.data() +
                                                         loop.forwardLightOffsets[object]);
    };
    // The blocks point at the lights inside the results and hold no copies, so the test can
    // compare addresses.
    const CulledLight* lampLight = &results.activeLights.lights[0];
    const CulledLight* sunLight = &results.activeLights.lights[1];
    EXPECT_EQ(loop.forwardLightOffsets[0], loop.forwardLightOffsets[1]);
    EXPECT_EQ(sunLight, record(1)->mainLight);
    ASSERT_EQ(1, record(1)->pixelLightCount);
    EXPECT_EQ(lampLight, record(1)->GetPixelLights()[0]);
    EXPECT_NE(loop.forwardLightOffsets[1], loop.forwardLightOffsets[2]);
    // With the lamp as its only light, object c has no main light at all, and the lamp stays in
    // the pixel list. Object d is the reverse: the sun is its main light and its pixel list is
    // empty.
    EXPECT_EQ(nullptr, record(2)->mainLight);
    ASSERT_EQ(1, record(2)->pixelLightCount);
    EXPECT_EQ(lampLight, record(2)->GetPixelLights()[0]);
    EXPECT_NE(loop.forwardLightOffsets[2], loop.forwardLightOffsets[3]);
    EXPECT_EQ(sunLight, record(3)->mainLight);
    EXPECT_EQ(0, record(3)->pixelLightCount);
}

TEST_F(RenderLoopTest, RenderableAt3000DrawsInTheTransparentPassBeforeTheFirstObjectOf3000)
{
    LoggingRenderable halo(3000);
    registry.RegisterRenderable(&halo, 3000);
    Camera& camera = Make();
    Material& opaque = Unlit(2000);
    Material& early = Unlit(2999);
    Material& late = Unlit(3000);
    TestRenderer& wall = MakeRenderer("wall", {&opaque});
    TestRenderer& glass = MakeRenderer("glass", {&early});
    TestRenderer& smoke = MakeRenderer("smoke", {&late});
    CullResults results;
    // Added in another order than they must be drawn, so that the expected sequence can come from
    // the queues and not from the insertion order.
    AddVisible(results, smoke);
    AddVisible(results, wall);
    AddVisible(results, glass);
    DoRenderLoop(LoopOf(camera), Camera::kRenderPathForward, results, &camera.GetShadowTextureCache(), 0);
    // The registry holds a pointer to the local object, so it has to be taken out before the test
    // returns.
    registry.UnregisterRenderable(&halo);
    std::vector<std::string> drawn = DrawLog();
    // The built-in halo manager may have drawn too: keep what this test made.
    std::erase_if(drawn, [](const std::string& s) { return s[0] == '@' && s != "@3000"; });
    // The wall at 2000 is opaque. The glass at 2999 is already transparent but below 3000, so the
    // renderable comes after it and still ahead of the smoke, which has the same queue as the
    // renderable.
    EXPECT_EQ((std::vector<std::string>{"wall", "glass", "@3000", "smoke"}), drawn);
}

TEST_F(RenderLoopTest, RenderableAfterTheLastObjectDrawsAtTheEndOfTheTransparentPass)
{
    LoggingRenderable halo(3000);
    registry.RegisterRenderable(&halo, 3000);
    Camera& camera = Make();
    TestRenderer& wall = MakeRenderer("wall", {&Unlit(2000)});
    // 2600 is in the transparent range but below the renderable's 3000. No object of 3000 or more
    // follows that could trigger the renderable, so the loop has to draw what is left after its
    // last object.
    TestRenderer& glass = MakeRenderer("glass", {&Unlit(2600)});
    CullResults results;
    AddVisible(results, wall);
    AddVisible(results, glass);
    DoRenderLoop(LoopOf(camera), Camera::kRenderPathForward, results, &camera.GetShadowTextureCache(), 0);
    registry.UnregisterRenderable(&halo);
    std::vector<std::string> drawn = DrawLog();
    std::erase_if(drawn, [](const std::string& s) { return s[0] == '@' && s != "@3000"; });
    EXPECT_EQ((std::vector<std::string>{"wall", "glass", "@3000"}), drawn);
}

TEST_F(RenderLoopTest, ObjectWithoutForwardOrVertexLitSubShaderDrawsNothing)
{
    Camera& camera = Make();
    Material& prePassOnly = MakeMaterial(ShaderText("PrePassOnly", "Geometry", {"PrePassBase"}));
    TestRenderer& renderer = MakeRenderer("r", {&prePassOnly});
    CullResults results;
    AddVisible(results, renderer);
    RenderLoop& loop = BuildQueues(camera, results);
    DoForwardRenderLoop(loop, loop.opaqueQueue, true, false, results.activeLights, false, 0);
    // Checks both ends: the object makes no pass entry, and nothing is drawn for it by another
    // route.
    EXPECT_TRUE(loop.forwardPasses.empty());
    EXPECT_TRUE(DrawLog().empty());
}

// ---- Sorting

struct Keyed
{
    // The sort compares this field alone.
    int key;
    // The position before sorting. It plays no part in the comparison, so it reveals how entries
    // with equal keys were arranged.
    int payload;
};

// Sorts its own copy of the items, checks that the keys ascend, and returns the payloads in their
// new order. The worker count matters when the function creates the job queue itself; a queue that
// already runs is used as it is and left running.
std::vector<int> SortPayloads(std::vector<Keyed> items, int workers)
{
    const bool hadQueue = JobQueueExists();
    if (!hadQueue)
        CreateJobQueue("Sort Test Jobs", "Sort Worker", workers);
    ParallelIntroSort(items.data(), items.data() + items.size(),
                      [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    if (!hadQueue)
        DestroyJobQueue();
    std::vector<int> payloads;
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_TRUE(i == 0 || items[i - 1].key <= items[i].key);
        payloads.push_back(items[i].payload);
    }
    return payloads;
}

TEST(RenderObjectSortTest, EqualKeysKeepOneOrderWhateverTheWorkerCount)
{
    std::vector<Keyed> items;
    uint32_t seed = 12345;
    for (int i = 0; i < 5000; ++i)
    {
        // A fixed seed gives the same list in each run. The upper bits are used because the low
        // bits of such a generator repeat quickly. With 5000 items on 37 keys, about 135 share
        // each key, so ties are plentiful.
        seed = seed * 1664525u + 1013904223u;
        items.push_back(Keyed{static_cast<int>((seed >> 16) % 37), i});
    }
    const std::vector<int> one = SortPayloads(items, 1);
    const std::vector<int> eight = SortPayloads(items, 8);
    // Equal keys need not stay in their input order, but the order they get must not depend on how
    // many workers took part.
    EXPECT_EQ(one, eight);
    std::vector<Keyed> serial = items;
    // The final 0 asks for a sort without jobs, which has to agree with the threaded results too.
    ParallelIntroSort(
        serial.data(), serial.data() + serial.size(),
        [](const Keyed& a, const Keyed& b) { return a.key < b.key; }, 0);
    for (size_t i = 0; i < serial.size(); ++i)
        EXPECT_EQ(one[i], serial[i].payload);
}

// The forward loop sorts through packed keys: the order must be the
// comparers' own, over every key they read (equal and opposite-signed zero
// distances, static batch keys with the top bit, shaders and materials
// compared by instance ID), with and without workers.
TEST_F(RenderLoopTest, ForwardPassKeysGiveTheComparersOrder)
{
    Material* materials[3] = {&Unlit(), &Unlit(), &Unlit()};
    std::vector<RenderObjectData> objects(600);
    std::vector<ForwardPassEntry> passes;
    uint32_t seed = 99;
    const auto next = [&seed](uint32_t range)
    {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    // Minus zero and zero compare equal as floats but differ in their bits, so a key packed from
    // raw bits would part them. The tiny values of either sign must stay distinct from zero.
    const float distances[] = {0.0f, -0.0f, -1.5f, 2.25f, -400.0f, 1e-30f, -1e-30f, 7.0f};
    for (size_t i = 0; i < objects.size(); ++i)
    {
        RenderObjectData& object = objects[i];
        object.sortingKey = next(2) == 0 ? 0x80008000u : 0x80018000u;
        object.queueIndex = static_cast<int16_t>(next(3) == 0 ? 2450 : (next(2) == 0 ? 2000 : -5));
        object.lightmapIndex = next(2) == 0 ? 0xFFFFFFFFu : 0xFFFF0000u | next(3);
        // A quarter of the keys have the top bit set. Read as a signed number they would sort
        // before the small ones; as unsigned they come after.
        object.staticBatchKey = next(4) == 0 ? 0x80000000u | next(4) : next(3);
        object.distance = distances[next(8)];
        object.extraSortKey = static_cast<uint16_t>(next(3) == 0 ? 0xFFFF : next(3));
        object.materialIndex = static_cast<int16_t>(next(3));
        // The value 3 leaves the object without material and shader, so the comparison by instance
        // ID also meets null.
        const uint32_t m = next(4);
        object.material = m < 3 ? materials[m] : nullptr;
        object.shader = object.material != nullptr ? object.material->GetShader() : nullptr;
        const int32_t index = static_cast<int32_t>(i);
        const bool two = next(3) == 0;
        // Each object gets a first entry, and about a third get a second one. The low byte is 0 to
        // 2 in the first and 3 in the second, so the two entries of an object always have
        // different keys.
        passes.push_back({nullptr, index,
                          static_cast<int32_t>(next(3) | (next(2) << 8)) | kForwardPassFirst |
                              (two ? kForwardPassMultiple : 0)});
        if (two)
            passes.push_back({nullptr, index, 3 | (2 << 8) | kForwardPassMultiple});
    }
    // Compares the packed sort with std::sort using the matching comparer, over eight
    // combinations: opaque or transparent, the opaqueSort flag on or off, and without or with
    // workers.
    const auto check =
        [](const std::vector<RenderObjectData>& objects, const std::vector<ForwardPassEntry>& passes)
    {
        for (const bool opaque : {true, false})
            for (const bool opaqueSort : {true, false})
                for (const int workers : {0, 4})
                {
                    std::vector<ForwardPassEntry> expected = passes;
                    if (opaque)
                        std::sort(expected.begin(), expected.end(),
                                  CompareForwardOpaquePasses{objects.data(), opaqueSort});
                    else
                        std::sort(expected.begin(), expected.end(),
                                  CompareForwardTransparentPasses{objects.data(), opaqueSort});
                    const bool ownQueue = workers > 0 && !JobQueueExists();
                    if (ownQueue)
                        CreateJobQueue("Sort Test Jobs", "Sort Worker", workers);
                    std::vector<ForwardPassEntry> sorted = passes;
                    ForwardPassSortBuffers buffers;
                    // A last argument of 0 keeps the sort on this thread, and -1 leaves the number
                    // of jobs to the sort.
                    SortForwardPasses(objects.data(), sorted.data(), sorted.size(), opaque, opaqueSort,
                                      buffers, workers > 0 ? -1 : 0);
                    // The queue is destroyed before the checks because a failed ASSERT returns
                    // from the lambda at once and would otherwise leave the workers running.
                    if (ownQueue)
                        DestroyJobQueue();
                    ASSERT_EQ(expected.size(), sorted.size());
                    for (size_t i = 0; i < sorted.size(); ++i)
                    {
                        ASSERT_EQ(expected[i].objectIndex, sorted[i].objectIndex)
                            << "opaque " << opaque << " opaqueSort " << opaqueSort << " workers " << workers
                            << " entries " << sorted.size() << " at " << i;
                        ASSERT_EQ(expected[i].key, sorted[i].key);
                    }
                }
    };
    // Every key changes: the full keys are compared.
    check(objects, passes);

    // Only the distances, sort keys and passes change (as in most scenes):
    // the keys pack into 64 bits, radix sorted or, in a long list, sorted in
    // parallel.
    for (RenderObjectData& object : objects)
    {
        // With these fields the same for each object, they no longer decide the order. The
        // distance, extra sort key, material index and pass keys keep their random values.
        object.sortingKey = 0x80008000u;
        object.queueIndex = 2000;
        object.lightmapIndex = 0xFFFFFFFFu;
        object.staticBatchKey = 0;
        object.material = materials[0];
        object.shader = materials[0]->GetShader();
    }
    check(objects, passes);
    // Passes in object order let the packed keys leave the object index out
    // (the position orders those entries); out of order, it stays in.
    std::vector<ForwardPassEntry> shuffled = passes;
    // A Fisher-Yates shuffle: going down from the end, each entry swaps with one at or before its
    // own position, hence the range i + 1.
    for (size_t i = shuffled.size() - 1; i > 0; --i)
        std::swap(shuffled[i], shuffled[next(static_cast<uint32_t>(i + 1))]);
    check(objects, shuffled);
    // A list long enough for the parallel path. It repeats the 600 objects with new whole
    // distances from -250 to 249, about 18 objects to a distance, so ties remain frequent.
    std::vector<RenderObjectData> many(9000);
    std::vector<ForwardPassEntry> manyPasses;
    for (size_t i = 0; i < many.size(); ++i)
    {
        many[i] = objects[i % objects.size()];
        many[i].distance = static_cast<float>(next(500)) - 250.0f;
        manyPasses.push_back({nullptr, static_cast<int32_t>(i), kForwardPassFirst});
    }
    check(many, manyPasses);
}

TEST(RenderObjectSortTest, JobCountFollowsTheEntryCount)
{
    // 31 entries are sorted without a job, 32 get one and 64 get two. The count does not keep pace
    // with the size: 20000 entries get 4.
    EXPECT_EQ(0, SortJobCountForSize(31));
    EXPECT_EQ(1, SortJobCountForSize(32));
    EXPECT_EQ(2, SortJobCountForSize(64));
    EXPECT_EQ(4, SortJobCountForSize(20000));
}

TEST(RenderObjectSortTest, ForwardOpaqueOrderPutsFirstPassesAheadAndGroupsMaterials)
{
    RenderObjectData objects[3];
    for (RenderObjectData& object : objects)
        object.queueIndex = 2000;
    // Object 2 gets the lowest queue although its entry is last in the list, so the queue must
    // outrank the other criteria.
    objects[2].queueIndex = 1000;
    std::vector<ForwardPassEntry> passes = {{nullptr, 0, 1 | kForwardPassMultiple},
                                            {nullptr, 0, kForwardPassFirst | kForwardPassMultiple},
                                            {nullptr, 1, kForwardPassFirst},
                                            {nullptr, 2, kForwardPassFirst}};
    ParallelIntroSort(passes.data(), passes.data() + passes.size(),
                      CompareForwardOpaquePasses{objects, false});
    ASSERT_EQ(4u, passes.size());
    // Object 2 leads by its queue of 1000. Then come the first passes of objects 0 and 1, and the
    // second pass of object 0 is last, behind the first pass of object 1.
    EXPECT_EQ(2, passes[0].objectIndex);
    EXPECT_EQ(0, passes[1].objectIndex);
    // Object 0 appears twice in the result, so the flag is needed to tell that its first pass is
    // the one in front.
    EXPECT_NE(0, passes[1].key & kForwardPassFirst);
    EXPECT_EQ(1, passes[2].objectIndex);
    EXPECT_EQ(0, passes[3].objectIndex);
}

TEST(RenderObjectSortTest, TransparentOrderDrawsFarObjectsFirst)
{
    RenderObjectData objects[3];
    // Sort distances here are negative, with larger sizes meaning farther away. Ascending order
    // thus gives -25, -9, -4, which is objects 1, 2, 0, from far to near.
    const float distances[3] = {-4.0f, -25.0f, -9.0f};
    for (int i = 0; i < 3; ++i)
    {
        objects[i].queueIndex = 3000;
        objects[i].distance = distances[i];
    }
    std::vector<ForwardPassEntry> passes = {
        {nullptr, 0, kForwardPassFirst}, {nullptr, 1, kForwardPassFirst}, {nullptr, 2, kForwardPassFirst}};
    ParallelIntroSort(passes.data(), passes.data() + passes.size(),
                      CompareForwardTransparentPasses{objects, false});
    EXPECT_EQ(1, passes[0].objectIndex);
    EXPECT_EQ(2, passes[1].objectIndex);
    EXPECT_EQ(0, passes[2].objectIndex);
}
} // namespace
