// The Renderer component: scene membership through the pending list, the
// visibility events, sorting keys, subset indices, the rendering transform,
// the serialized form and the material animation bindings.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererAnimationBinding.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Testing/LogCapture.h"

namespace
{
// A concrete renderer with a unit local box.
class TestRenderer : public Renderer
{
public:
    TestRenderer(MemoryLabel label, CreationMode mode) : Renderer(label, mode, kRendererMesh) {}
    void UpdateLocalAABB() override
    {
        // The box is centred on the origin, so the centre of the world box equals the transform's
        // position and the tests can compare the two directly.
        m_TransformInfo.localAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    }
};

// Writes one object and reads the bytes into another.
void CopySerialized(Object& source, Object& target)
{
    // The bytes pass through block memory in one write and one read. The writing is completed
    // before the blocks and the length are handed to the reader, so that the reader gets the whole
    // record.
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    // Flag 0x4000 (cloning) leaves the game object reference out.
    StreamWrite write(0x4000);
    write.GetCachedWriter().InitWrite(memory);
    source.TransferWrite(write);
    write.GetCachedWriter().CompleteWriting();
    MemoryCacherReadBlocks reader(memory.GetCacheBlocks(), static_cast<int32_t>(memory.GetFileLength()), 256);
    // The flag must be the same as for the write: both passes then visit the same fields in the
    // same order and the reader stays in step with the bytes.
    StreamRead read(0x4000, target.GetMemoryLabel());
    read.GetCachedReader().InitRead(reader, 0, static_cast<size_t>(memory.GetFileLength()));
    target.TransferRead(read);
    read.GetCachedReader().EndRead();
}

// Appends the kind of each event to the vector passed as user data, so a test can compare the
// order as well as the number of events. The vector must outlive the registration.
void CountEvents(void* userData, Object*, int kind)
{
    std::vector<int>& events = *static_cast<std::vector<int>*>(userData);
    events.push_back(kind);
}

class RendererTest : public ::testing::Test
{
protected:
    // Runs after the destructor of a derived fixture. Destroying the game objects takes their
    // renderers along, and the pending list is processed afterwards so that no entry of this test
    // is left for the next one.
    ~RendererTest() override
    {
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        ProcessPendingSceneUpdates(true);
    }
    // Makes a game object with a renderer on it and keeps the object for the destructor. An active
    // renderer is still outside the scene when this returns: a test has to run
    // ProcessPendingSceneUpdates before it asks for the handle or the node. With active false the
    // object is switched off before the renderer is attached, so the renderer never sees an active
    // object.
    TestRenderer& Make(bool active = true)
    {
        GameObject& object = CreateGameObject("renderer", "Transform", nullptr);
        m_Objects.push_back(&object);
        if (!active)
            object.SetActive(false);
        TestRenderer* renderer = static_cast<TestRenderer*>(
            AllocateInstanceID(ProduceObjectOfClass<TestRenderer>(kMemBaseObject, kCreationModeRegister)));
        // The defaults are set before the attachment, because attaching to an active object is
        // what makes the renderer a candidate for the scene.
        renderer->Reset();
        object.AttachComponent(*renderer);
        return *renderer;
    }

    RendererScene& scene = GetRendererScene();

private:
    std::vector<GameObject*> m_Objects;
};
} // namespace

TEST_F(RendererTest, JoinsTheSceneOnlyThroughThePendingUpdate)
{
    TestRenderer& renderer = Make();
    EXPECT_FALSE(renderer.IsInScene());
    ProcessPendingSceneUpdates(false);
    ASSERT_TRUE(renderer.IsInScene());
    // The handle is an index into the scene's node array and, further down, into its bounds array.
    // The two arrays run in parallel.
    EXPECT_EQ(&renderer, static_cast<Renderer*>(scene.GetNodes()[renderer.GetSceneHandle()].renderer));
    // Placed with the transform's world position.
    renderer.GetGameObject().GetTransform().SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    // Moving the transform does not have to bring the bounds up to date by itself; this call does.
    // The local centre 0 moved by 5 gives the 5 expected below.
    scene.UpdateDirtyBounds();
    EXPECT_EQ(5.0f, scene.GetBounds()[renderer.GetSceneHandle()].m_Center.x);
}

TEST_F(RendererTest, EnabledOnAnInactiveObjectWaitsForActivation)
{
    TestRenderer& renderer = Make(false);
    renderer.SetEnabled(true);
    // Being enabled is not enough: even when the pending list is processed, a renderer on an
    // inactive object stays out.
    ProcessPendingSceneUpdates(true);
    EXPECT_FALSE(renderer.IsInScene());
    renderer.GetGameObject().SetActive(true);
    // Activation queues the renderer and does not insert it, so the handle is not usable until the
    // next pending update.
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_TRUE(renderer.IsSceneUpdatePending());
    ProcessPendingSceneUpdates(false);
    EXPECT_TRUE(renderer.IsInScene());
}

TEST_F(RendererTest, DisablingAVisibleRendererSendsBecameInvisible)
{
    TestRenderer& renderer = Make();
    std::vector<int> events;
    renderer.AddEventCallback(&CountEvents, &events);
    ProcessPendingSceneUpdates(false);
    const int handle = renderer.GetSceneHandle();
    // Takes an array of handles and its length, here a single one. This is what sends the first
    // event, BecameVisible.
    scene.MarkVisible(&handle, 1);
    EXPECT_TRUE(renderer.IsVisible());
    // Leaving the scene takes effect at once, unlike joining it: the checks below pass without a
    // pending update in between.
    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsVisible());
    // The expected list holds the invisible kind twice after the visible one. The comparison is
    // exact, so a change in how often or in which order disabling sends its events shows up here.
    EXPECT_EQ((std::vector<int>{kObjectEventBecameVisible, kObjectEventBecameInvisible,
                                kObjectEventBecameInvisible}),
              events);
    // The renderer lives until the fixture's destructor while the vector is local to the test, so
    // the callback is taken off before the vector goes.
    renderer.RemoveEventCallback(&CountEvents, &events);
}

TEST_F(RendererTest, RemovalMovesTheLastRendererAndUpdatesItsHandle)
{
    TestRenderer& a = Make();
    TestRenderer& b = Make();
    ProcessPendingSceneUpdates(false);
    const int handleA = a.GetSceneHandle();
    // The node array stays dense: the last node fills the gap. With a at handle 0 and b at 1,
    // removing a puts b at 0. Had the handle of b not been rewritten, it would point past the end
    // of the array.
    a.SetEnabled(false);
    EXPECT_EQ(handleA, b.GetSceneHandle());
}

TEST_F(RendererTest, TheNodeFlagFollowsTheReceiversOfWillRenderObjectOnTheGameObject)
{
    TestRenderer& renderer = Make();
    ProcessPendingSceneUpdates(false);
    ASSERT_TRUE(renderer.IsInScene());
    // Looks the node up through the handle at every call, as a kept reference or handle could go
    // stale when nodes move.
    auto flag = [&] { return scene.GetNode(renderer.GetSceneHandle()).gameObjectFlag; };
    EXPECT_EQ(0, flag());
    GameObject& object = renderer.GetGameObject();
    WillRenderObjectReceiver& first = WillRenderObjectReceiver::AddTo(object);
    EXPECT_EQ(1, flag());
    // The flag says whether there is a receiver, not how many: it stays at 1 with two of them, and
    // removing one must not clear it.
    WillRenderObjectReceiver& second = WillRenderObjectReceiver::AddTo(object);
    DestroyObjectImmediate(&first, 0);
    EXPECT_EQ(1, flag()) << "one receiver is left";
    DestroyObjectImmediate(&second, 0);
    EXPECT_EQ(0, flag());
    // In a scene that is not being walked the flag is written straight into the node, so none of
    // the changes above leaves a pending update behind.
    EXPECT_FALSE(renderer.IsSceneUpdatePending());
}

TEST_F(RendererTest, TheNodeFlagSurvivesTheNodeBeingMadeAgainOrMoved)
{
    struct Case
    {
        const char* name;
        bool receiverFirst;
        // Gets the renderer under test first and its neighbour second. A change that queues work
        // relies on the loop to process the pending list afterwards.
        void (*change)(TestRenderer& renderer, TestRenderer& other);
    };
    const Case cases[] = {
        {"disabled and enabled again", true,
         [](TestRenderer& renderer, TestRenderer&)
         {
             // Disabling drops the node and enabling queues a new one, so the flag has to be
             // worked out again from the game object and cannot be carried over from the old node.
             renderer.SetEnabled(false);
             renderer.SetEnabled(true);
         }},
        {"its game object deactivated and activated again", true,
         [](TestRenderer& renderer, TestRenderer&)
         {
             renderer.GetGameObject().SetActive(false);
             renderer.GetGameObject().SetActive(true);
         }},
        // The last node moves into the removed one's place.
        {"moved by the removal of another", true,
         [](TestRenderer&, TestRenderer& other) { other.SetEnabled(false); }},
        {"given a receiver while out of the scene", false,
         [](TestRenderer& renderer, TestRenderer&)
         {
             // The receiver arrives while there is no node to write to. The flag must therefore be
             // read from the game object when the renderer joins again.
             renderer.SetEnabled(false);
             WillRenderObjectReceiver::AddTo(renderer.GetGameObject());
             renderer.SetEnabled(true);
         }},
    };
    for (const Case& c : cases)
    {
        // The order matters: other is made first and renderer last, so that renderer holds the
        // last node and is the one moved when other is removed. The objects of earlier cases stay
        // until the fixture ends, which does not disturb this.
        TestRenderer& other = Make();
        TestRenderer& renderer = Make();
        if (c.receiverFirst)
            WillRenderObjectReceiver::AddTo(renderer.GetGameObject());
        ProcessPendingSceneUpdates(false);
        const int handle = renderer.GetSceneHandle();
        c.change(renderer, other);
        ProcessPendingSceneUpdates(false);
        ASSERT_TRUE(renderer.IsInScene()) << c.name;
        EXPECT_EQ(1, scene.GetNode(renderer.GetSceneHandle()).gameObjectFlag) << c.name;
        // A neighbour still in the scene has no receiver, so its flag must be 0; a 1 would mean
        // that the flag went to the wrong node. When the neighbour has left, the changed handle
        // proves that the move took place and that the flag check above tested it.
        if (other.IsInScene())
            EXPECT_EQ(0, scene.GetNode(other.GetSceneHandle()).gameObjectFlag) << c.name;
        else
            EXPECT_NE(handle, renderer.GetSceneHandle()) << c.name;
    }
}

TEST_F(RendererTest, ANoticeWhileTheSceneIsWalkedReachesTheNodeAtTheNextPendingUpdate)
{
    TestRenderer& renderer = Make();
    ProcessPendingSceneUpdates(false);
    ASSERT_TRUE(renderer.IsInScene());
    // Culling jobs may read the nodes while the scene holds its removals.
    scene.SetPreventRemovals(true);
    WillRenderObjectReceiver::AddTo(renderer.GetGameObject());
    // The node keeps its old value while the scene is held, and the renderer is queued instead.
    EXPECT_EQ(0, scene.GetNode(renderer.GetSceneHandle()).gameObjectFlag);
    EXPECT_TRUE(renderer.IsSceneUpdatePending());
    scene.SetPreventRemovals(false);
    // Processing the list after the hold is lifted brings the flag to the node of a renderer that
    // was in the scene all along, so a pending update also serves renderers that are already
    // members.
    ProcessPendingSceneUpdates(false);
    ASSERT_TRUE(renderer.IsInScene());
    EXPECT_EQ(1, scene.GetNode(renderer.GetSceneHandle()).gameObjectFlag);
}

TEST(RendererSortingTest, KeyFromLayerValueAndOrder)
{
    struct Case
    {
        int16_t layerValue;
        int16_t order;
        uint32_t key;
    };
    // Each value is shifted by 32768 to make it unsigned, with the layer in the high 16 bits and
    // the order in the low 16. Layer 1 and order -1 give 0x8001 and 0x7FFF, hence 0x80017FFF.
    // Comparing keys as unsigned numbers thus sorts by layer first and by order within a layer,
    // with negative values in front.
    const Case cases[] = {
        {-32768, -32768, 0u}, {0, 0, 0x80008000u}, {1, -1, 0x80017FFFu}, {32767, 32767, 0xFFFFFFFFu}};
    for (const Case& c : cases)
        EXPECT_EQ(c.key, Renderer::ComputeSortingKey(c.layerValue, c.order))
            << c.layerValue << " " << c.order;
}

TEST_F(RendererTest, SortingOrderUpdatesTheKeyAndUnknownLayersAreRefused)
{
    TestRenderer& renderer = Make();
    EXPECT_EQ(0x80008000u, renderer.GetSortingKey());
    // The lowest order clears the low half of the key and the lowest layer value the high half,
    // which gives 0.
    renderer.SetSortingOrder(-32768);
    renderer.SetSortingLayerValue(-32768);
    EXPECT_EQ(0u, renderer.GetSortingKey());
    LogCapture log;
    log.Expect(
        "Invalid layer id. Please use the unique id of the layer (which is not the same as its index in the "
        "list).");
    // A refused id leaves both the layer id and the layer value alone. Falling back to layer value
    // 0 would turn the key into 0x80000000, so the check for 0 would notice it.
    renderer.SetSortingLayerID(123456);
    EXPECT_EQ(0, renderer.GetSortingLayerID());
    EXPECT_EQ(0u, renderer.GetSortingKey());
}

TEST_F(RendererTest, GrowingMaterialsAppendsIdentitySubsetsOnlyWhenInUse)
{
    TestRenderer& renderer = Make();
    EXPECT_EQ(1, renderer.GetMaterialCount());
    renderer.SetMaterialCount(3);
    // An empty array stands for the identity mapping, so growing the materials does not have to
    // allocate one.
    EXPECT_TRUE(renderer.GetSubsetIndices().empty());
    // The first index set brings the array into use: it is filled with 0, 1, 2 for the three
    // materials, and then entry 1 becomes 7.
    renderer.SetSubsetIndex(1, 7);
    EXPECT_EQ((std::vector<uint32_t>{0, 7, 2}),
              std::vector<uint32_t>(renderer.GetSubsetIndices().begin(), renderer.GetSubsetIndices().end()));
    // Now that the array is in use it must keep pace with the materials. The new entries 3 and 4
    // map to themselves and the earlier 7 is kept.
    renderer.SetMaterialCount(5);
    EXPECT_EQ((std::vector<uint32_t>{0, 7, 2, 3, 4}),
              std::vector<uint32_t>(renderer.GetSubsetIndices().begin(), renderer.GetSubsetIndices().end()));
    EXPECT_EQ(7, renderer.GetSubsetIndex(1));
    // Without the array, index 1 answers itself again and the 7 is forgotten.
    renderer.ClearSubsetIndices();
    EXPECT_EQ(1, renderer.GetSubsetIndex(1));
}

TEST_F(RendererTest, MissingBatchRootDrawsWithIdentity)
{
    TestRenderer& renderer = Make();
    renderer.GetGameObject().GetTransform().SetPosition(Vector3f(3.0f, 4.0f, 5.0f));
    // The value is the identity, but setting it brings the subset array into use, and that is the
    // condition for the batch root to count at all.
    renderer.SetSubsetIndex(0, 0);
    // An instance id that no object of the test has, so the root cannot be resolved.
    renderer.SetStaticBatchRoot(PPtr<Transform>(123456789));
    // The transform info is computed here, from the batch root or from the renderer's own
    // transform. It is called again after each change of the settings that decide between the two.
    renderer.OnTransformChanged();
    const AABB& bounds = renderer.GetWorldAABB();
    EXPECT_EQ(0.0f, bounds.m_Center.x);
    // Element 12 is the x translation. It would be 3 if the renderer had fallen back to its own
    // transform.
    EXPECT_EQ(Matrix4x4f().m_Data[12], renderer.GetTransformInfo().worldMatrix.m_Data[12]);
    // Without subset indices the renderer's own transform applies.
    renderer.ClearSubsetIndices();
    renderer.OnTransformChanged();
    EXPECT_EQ(3.0f, renderer.GetWorldAABB().m_Center.x);
}

TEST_F(RendererTest, CustomPropertiesAreCopiedWhenShared)
{
    TestRenderer& renderer = Make();
    ShaderPropertySheet& own = renderer.GetOrCreateCustomProperties();
    EXPECT_EQ(&own, &renderer.GetOrCreateCustomProperties());
    // A second owner, as a draw still using the sheet would be. It also keeps the reference named
    // own valid when the renderer lets go of the sheet.
    own.AddRef();
    // With two references the renderer may not write into the sheet, so it takes a copy and gives
    // up its share of the old one. The count goes from 2 to 1, which is the reference of the test,
    // released below.
    ShaderPropertySheet& copy = renderer.GetOrCreateCustomProperties();
    EXPECT_NE(&own, &copy);
    EXPECT_EQ(1, own.GetRefCount());
    own.Release(kMemShader);
}

TEST_F(RendererTest, TransferRoundTripKeepsTheSettings)
{
    TestRenderer& source = Make();
    source.m_LightmapIndex = 3;
    source.m_LightmapST = Vector4f(2.0f, 3.0f, 4.0f, 5.0f);
    // Chosen because it does not survive the trip: the stored form can tell usage 1 from the rest,
    // and 2 comes back as 0.
    source.m_LightProbeUsage = 2;
    source.SetMaterialCount(2);
    source.SetSubsetIndex(1, 4);
    source.SetSortingOrder(-5);
    source.SetCastShadows(3);

    TestRenderer& copy = Make();
    // The copy has a game object of its own and keeps it, as the reference is not part of the
    // bytes. The fixture can therefore destroy both objects separately.
    CopySerialized(source, copy);
    EXPECT_EQ(3, copy.m_LightmapIndex);
    EXPECT_EQ(4.0f, copy.m_LightmapST.z);
    EXPECT_EQ(0, copy.m_LightProbeUsage); // stored as "uses probes" (usage 1) only
    EXPECT_EQ(2, copy.GetMaterialCount());
    EXPECT_EQ(4, copy.GetSubsetIndex(1));
    EXPECT_EQ(-5, copy.GetSortingOrder());
    EXPECT_EQ(3, copy.m_CastShadows);
}

// Animation bindings

namespace
{
// Takes the place of the animation module and keeps the bindings that Renderer registers, so that
// the tests can call them directly. The other questions get a negative answer.
class RecordingAnimation : public IAnimation
{
public:
    bool GetSkeletonBoneIndices(Object&, const uint32_t*, int, int16_t*) override { return false; }
    void RegisterAnimationBinding(int classID, int bindingType, IAnimationBinding* binding) override
    {
        EXPECT_EQ(Renderer::kClassID, classID);
        bindings[bindingType] = binding;
    }
    const JobFenceListSlot* GetAnimatorJobWaitHandle(Object&) override { return nullptr; }

    // Keyed by binding type; a later registration of the same type replaces the earlier one. The
    // pointers are not owned here.
    std::map<int, IAnimationBinding*> bindings;
};

class RendererBindingTest : public RendererTest
{
protected:
    // The animation module of the program may have taken the bindings at
    // class initialisation: they go to the recorder here and back after.
    RendererBindingTest() : m_Previous(GetIAnimation())
    {
        // Registration goes to the animation interface set at that moment. The old registration is
        // therefore cleaned up first, then the recorder is put in, and then the bindings are
        // registered again.
        Renderer::CleanupAnimationBindings();
        SetIAnimation(&m_Animation);
        Renderer::RegisterAnimationBindings();
    }
    ~RendererBindingTest() override
    {
        // The same three steps back to the previous interface. They run before the recorder member
        // is destroyed and before the base destructor removes the renderers.
        Renderer::CleanupAnimationBindings();
        SetIAnimation(m_Previous);
        Renderer::RegisterAnimationBindings();
    }
    // Throws when the type was never registered, so a missing binding fails the test and is not
    // dereferenced.
    IAnimationBinding& Slots() { return *m_Animation.bindings.at(kRendererMaterialSlotBinding); }
    IAnimationBinding& Properties() { return *m_Animation.bindings.at(kRendererMaterialPropertyBinding); }

private:
    IAnimation* m_Previous;
    RecordingAnimation m_Animation;
};
} // namespace

TEST_F(RendererBindingTest, MaterialPropertyPaths)
{
    struct Case
    {
        const char* path;
        bool accepted;
        // The expected top four bits of the attribute. Bits 28 and 29 hold the component,
        // 0x40000000 marks a component named by a colour letter, and 0x80000000 marks a plain
        // float. So ".b" gives 2 and the colour mark, 0x60000000, while ".z" gives 2 alone,
        // 0x20000000. The low 28 bits are left to the property.
        uint32_t highBits;
    };
    const Case cases[] = {
        {"material._Color.b", true, (2u << 28) | 0x40000000u},
        {"material._Color.z", true, 2u << 28},
        {"material._Color.a", true, (3u << 28) | 0x40000000u},
        {"material._Color.q", false, 0},
        {"material._Color.bb", false, 0},
        {"material._Glossiness", true, 0x80000000u},
        {"materials._Glossiness", false, 0},
    };
    for (const Case& c : cases)
    {
        GenericBinding binding;
        EXPECT_EQ(c.accepted, Properties().GenerateBinding(c.path, false, binding)) << c.path;
        if (c.accepted)
        {
            EXPECT_EQ(c.highBits, binding.attribute & 0xF0000000u) << c.path;
        }
    }
    // The flag asks for a curve of object references, which a material property cannot take, even
    // on a path accepted above.
    GenericBinding binding;
    EXPECT_FALSE(Properties().GenerateBinding("material._Glossiness", true, binding));
}

TEST_F(RendererBindingTest, BoundColourComponentWritesTheCustomProperties)
{
    TestRenderer& renderer = Make();
    GenericBinding binding;
    ASSERT_TRUE(Properties().GenerateBinding("material._Color.b", false, binding));
    BoundCurve bound;
    // Binding ties the curve to this renderer and puts the property's registered id into the low
    // 28 bits, as checked below. The later calls need the bound curve and not the path.
    EXPECT_EQ(kAnimationFloatValueType, Properties().BindValue(renderer, binding, bound));
    const int32_t id = FastPropertyName::LookupOrRegister("_Color");
    EXPECT_EQ(static_cast<uint32_t>(id), bound.attribute & 0x0FFFFFFFu);
    // The value goes into the renderer's custom property sheet, which is there afterwards although
    // the test never asked for one.
    Properties().SetFloatValue(bound, 0.25f);
    EXPECT_EQ(0.25f, Properties().GetFloatValue(bound));
    ASSERT_NE(nullptr, renderer.GetCustomProperties());
    // A single component is stored as part of a whole vector property, so the lookup uses the
    // vector type and not the float type.
    EXPECT_GE(renderer.GetCustomProperties()->FindIndex(kShaderPropVector, id), 0);

    ASSERT_TRUE(Properties().GenerateBinding("material._Glossiness", false, binding));
    Properties().BindValue(renderer, binding, bound);
    Properties().SetFloatValue(bound, 0.5f);
    EXPECT_EQ(0.5f, Properties().GetFloatValue(bound));
}

namespace
{
// Takes the emission colours the binding hands to the realtime GI.
class EmissionRecordingEnlighten final : public IEnlighten
{
public:
    bool UpdateRendererAlbedoColor(Object* renderer, const ColorRGBAf& colour) override
    {
        renderers.push_back(renderer);
        colours.push_back(colour);
        return true;
    }
    bool QueueRendererAlbedoUpdate(int32_t) override { return false; }
    void LoadSceneGIData(int32_t) override {}
    void SyncSceneGIData(const char*) override {}
    void QueueAllAlbedoUpdates() override {}
    std::vector<Object*> renderers;
    std::vector<ColorRGBAf> colours;
};
} // namespace

TEST_F(RendererBindingTest, AnimatedEmissionReachesTheRealtimeGIOnceItsBlueIsWritten)
{
    TestRenderer& renderer = Make();
    auto bind = [&](const char* path)
    {
        GenericBinding binding;
        EXPECT_TRUE(Properties().GenerateBinding(path, false, binding)) << path;
        BoundCurve bound;
        Properties().BindValue(renderer, binding, bound);
        return bound;
    };
    // The recorder is a local variable, so the previous interface is put back at the end of the
    // test.
    IEnlighten* previous = GetIEnlighten();
    EmissionRecordingEnlighten enlighten;
    SetIEnlighten(&enlighten);
    renderer.m_DynamicLightmapIndex = 3;
    // Each component is a curve of its own. Handing over after each one would pass on half-written
    // colours, so red and green are just stored.
    Properties().SetFloatValue(bind("material._EmissionColor.r"), 0.5f);
    Properties().SetFloatValue(bind("material._EmissionColor.g"), 0.25f);
    // Also a blue component, but of another property: the name has to match as well as the
    // component.
    Properties().SetFloatValue(bind("material._Color.b"), 1.0f);
    EXPECT_TRUE(enlighten.colours.empty());
    // Blue is taken as the last component to be written. It hands over the whole colour once, with
    // the red and green stored before.
    Properties().SetFloatValue(bind("material._EmissionColor.b"), 0.125f);
    ASSERT_EQ(1u, enlighten.colours.size());
    EXPECT_EQ(&renderer, enlighten.renderers[0]);
    EXPECT_EQ(0.5f, enlighten.colours[0].r);
    EXPECT_EQ(0.25f, enlighten.colours[0].g);
    EXPECT_EQ(0.125f, enlighten.colours[0].b);
    // A renderer without a realtime lightmap keeps its emission to itself.
    renderer.m_DynamicLightmapIndex = 0xFFFE;
    Properties().SetFloatValue(bind("material._EmissionColor.b"), 0.75f);
    EXPECT_EQ(1u, enlighten.colours.size());
    SetIEnlighten(previous);
}

TEST_F(RendererBindingTest, ClearingTakesBackOnlyWhatAnimationWrote)
{
    TestRenderer& renderer = Make();
    // Every call builds a fresh bound curve for the path, so the curves share nothing but the
    // renderer and its sheet.
    auto bind = [&](const char* path)
    {
        GenericBinding binding;
        EXPECT_TRUE(Properties().GenerateBinding(path, false, binding)) << path;
        BoundCurve bound;
        Properties().BindValue(renderer, binding, bound);
        return bound;
    };
    const int32_t color = FastPropertyName::LookupOrRegister("_Color");
    const int32_t gloss = FastPropertyName::LookupOrRegister("_Glossiness");
    const int32_t tint = FastPropertyName::LookupOrRegister("_Tint");
    const int32_t texture = FastPropertyName::LookupOrRegister("_MainTex");

    // Only animated properties: the sheet goes.
    Properties().SetFloatValue(bind("material._Color.b"), 0.25f);
    Properties().SetFloatValue(bind("material._Color.a"), 0.5f);
    // Both writes touch _Color, and properties are noted by name and not by component.
    EXPECT_EQ(renderer.GetAnimatedMaterialProperties().size(), 1u) << "one property, noted once";
    Properties().ClearAnimatedValues(renderer);
    EXPECT_EQ(renderer.GetCustomProperties(), nullptr);
    EXPECT_TRUE(renderer.GetAnimatedMaterialProperties().empty());

    // What a script set stays, with its value, beside a texture and its vectors.
    ShaderPropertySheet& sheet = renderer.GetOrCreateCustomProperties();
    sheet.SetVector(tint, 1, 2, 3, 4);
    const float scale[2] = {2, 3};
    const float offset[2] = {0.5f, 0.25f};
    sheet.SetTextureWithScaleAndOffset(texture, nullptr, scale, offset);
    // Animation writes into the same sheet the script filled, so the list of animated properties
    // is what tells the two apart when clearing.
    Properties().SetFloatValue(bind("material._Glossiness"), 0.75f);
    Properties().SetFloatValue(bind("material._Color.r"), 0.125f);
    Properties().ClearAnimatedValues(renderer);
    // Fetched again, because clearing may replace the sheet or move its contents; the reference
    // from before is not used any more.
    const ShaderPropertySheet* kept = renderer.GetCustomProperties();
    ASSERT_NE(kept, nullptr);
    // A negative index means that the property is not in the sheet.
    EXPECT_LT(kept->FindIndex(kShaderPropFloat, gloss), 0);
    EXPECT_LT(kept->FindIndex(kShaderPropVector, color), 0);
    const int tintIndex = kept->FindIndex(kShaderPropVector, tint);
    ASSERT_GE(tintIndex, 0);
    EXPECT_EQ(kept->GetVectorAt(tintIndex).z, 3.0f);
    const int textureOffset = kept->FindTextureOffset(texture);
    ASSERT_GE(textureOffset, 0);
    TexEnv entry;
    // The sheet hands out raw value bytes, so the texture entry is copied into a properly typed
    // object.
    std::memcpy(&entry, kept->GetValue(textureOffset), sizeof(TexEnv));
    // The entry refers to its vectors by offsets into the values of the same sheet. Removing other
    // properties can shift those values, so the offsets have to follow.
    ASSERT_GE(entry.scaleOffsetVector, 0);
    const float* scaleOffset = reinterpret_cast<const float*>(kept->GetValue(entry.scaleOffsetVector));
    // The vector holds scale x, scale y, offset x, offset y, here 2, 3, 0.5 and 0.25. The first
    // and the last element cover both halves.
    EXPECT_EQ(scaleOffset[0], 2.0f);
    EXPECT_EQ(scaleOffset[3], 0.25f);
    EXPECT_GE(entry.texelSizeVector, 0);
    EXPECT_GE(entry.decodeVector, 0);
}

TEST_F(RendererBindingTest, MaterialSlotCurves)
{
    TestRenderer& renderer = Make();
    renderer.SetMaterialCount(2);
    GenericBinding binding;
    // The opposite of the material properties: a slot takes object references and refuses a float
    // curve. The next two paths fail on a negative index and on the missing closing bracket.
    EXPECT_FALSE(Slots().GenerateBinding("m_Materials.Array.data[1]", false, binding));
    EXPECT_FALSE(Slots().GenerateBinding("m_Materials.Array.data[-1]", true, binding));
    EXPECT_FALSE(Slots().GenerateBinding("m_Materials.Array.data[1", true, binding));
    ASSERT_TRUE(Slots().GenerateBinding("m_Materials.Array.data[1]", true, binding));
    BoundCurve bound;
    EXPECT_EQ(21, Slots().BindValue(renderer, binding, bound));
    // The value is an instance id. No material with it has to exist, as the slot stores the id and
    // gives it back.
    Slots().SetPPtrValue(bound, 4242);
    EXPECT_EQ(4242, Slots().GetPPtrValue(bound));
    // A path is parsed without knowing the renderer, so slot 5 is accepted here. The range is
    // checked against the renderer's two materials later: the write does nothing, the read answers
    // 0 and the material count does not grow.
    ASSERT_TRUE(Slots().GenerateBinding("m_Materials.Array.data[5]", true, binding));
    Slots().BindValue(renderer, binding, bound);
    Slots().SetPPtrValue(bound, 1);
    EXPECT_EQ(0, Slots().GetPPtrValue(bound));
    EXPECT_EQ(2, renderer.GetMaterialCount());
}
