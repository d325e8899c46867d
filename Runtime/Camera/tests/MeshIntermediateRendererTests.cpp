// Meshes drawn for one frame: their pool, culling through the camera's and
// the scene's lists, drawing the sub-mesh through the mesh draw path, the
// frame's clean-up and the mesh's bounds changes and destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ImmediateMeshDrawing.h"
#include "Runtime/Camera/MeshIntermediateRenderer.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Textures/tests/RenderTextureTestSupport.h"

namespace
{
// A recording device with a declaration per layout, so that meshes draw.
class DrawRecordingDevice : public SetupRecordingGfxDevice
{
public:
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override
    {
        // Keeps the base's record of the request but drops its result. Each layout gets the same
        // handle, 16, which is enough here because the tests look at the ranges and not at the
        // declarations.
        SetupRecordingGfxDevice::GetVertexDeclaration(layout);
        // A non-null handle that is never dereferenced.
        return reinterpret_cast<VertexDeclaration*>(uintptr_t(16));
    }
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* drawRanges, int rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& channels) override
    {
        SetupRecordingGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, drawRanges, rangeCount,
                                             declaration, channels);
        // The ranges of successive draws go into one flat list in call order, so a test clears the
        // list between two draws that it wants to tell apart.
        ranges.insert(ranges.end(), drawRanges, drawRanges + rangeCount);
    }
    std::vector<DrawBuffersRange> ranges;
};

// Cameras at the origin looking down +z on a 640 x 480 screen, and a quad
// mesh of two sub-meshes (one triangle each) around the origin.
class MeshIntermediateRendererTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GetGraphicsCaps().SetDefaults();
        SetScreenManager(new FixedScreen(640, 480));
        // The manager is global and may already exist. m_OwnsPool remembers whether it was made
        // here, so that TearDown removes only what this fixture created.
        if (GetRenderBufferManagerPtr() == nullptr)
        {
            InitializeRenderBufferManager();
            m_OwnsPool = true;
        }
        RenderTexture::InitializeSurfaceMap();
        // Both surfaces match the size of the fixed screen above and become the device's back
        // buffer before any camera renders.
        m_ScreenColor.width = m_ScreenDepth.width = 640;
        m_ScreenColor.height = m_ScreenDepth.height = 480;
        m_ScreenColor.samples = m_ScreenDepth.samples = 1;
        m_ScreenColor.colorSurface = 1;
        m_Device.SetBackBufferColorDepthSurface(&m_ScreenColor, &m_ScreenDepth);
        // The mesh has positions only, so the pass binds just the vertex channel.
        m_Pass.Bind(kShaderChannelVertex, 0);

        m_Mesh = static_cast<Mesh*>(
            AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
        const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0),
                                       Vector3f(0.5f, 0.5f, 0), Vector3f(-0.5f, 0.5f, 0)};
        m_Mesh->SetVertices(positions, 4);
        // The count has to be 2 before the indices of sub-mesh 1 can be set below.
        m_Mesh->SetSubMeshCount(2, false);
        const uint16_t first[3] = {0, 1, 2};
        const uint16_t second[3] = {0, 2, 3};
        EXPECT_TRUE(m_Mesh->SetIndices(first, 3, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
        EXPECT_TRUE(m_Mesh->SetIndices(second, 3, 1, kPrimitiveTriangles, Mesh::kIndices16Bit));
        // The four corners give bounds centred on the origin, so the world centre of a renderer
        // equals the position it is drawn at.
        m_Mesh->RecalculateBoundsAndNotify();
    }
    void TearDown() override
    {
        // The scene's list is global; renderers left in it would turn up in the next test's counts
        // and culling.
        GetRendererScene().GetIntermediateRenderers().Clear(0);
        // Done before the cameras are destroyed, so the registry does not keep pointing at one of
        // them.
        GetCameraRenderRegistry().SetCurrentCamera(nullptr);
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        // Null when the test destroyed the mesh itself, which keeps it from being destroyed twice.
        if (m_Mesh != nullptr)
            DestroyObjectImmediate(m_Mesh, 0);
        // The buffers are released in either case, while the manager itself goes only if SetUp
        // made it.
        GetRenderBufferManager().ReleaseAll();
        if (m_OwnsPool)
            CleanupRenderBufferManager();
        RenderTexture::SetActive(nullptr);
        RenderTexture::CleanupSurfaceMap();
        m_Device.DeallocRenderSurface(m_Device.GetBackBufferColorSurface());
        m_Device.DeallocRenderSurface(m_Device.GetBackBufferDepthSurface());
        SetScreenManager(nullptr);
        GetGraphicsCaps().SetDefaults();
    }
    Camera& MakeCamera()
    {
        // The first argument names the object and the rest are component classes up to the
        // nullptr. Transform is component 0, so the camera is found at index 1.
        GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Objects.push_back(&object);
        Camera& camera = *static_cast<Camera*>(&object.GetComponentAtIndex(1));
        // Sets the depth limit that the culling test relies on: z = 5 lies inside it and z = 500
        // beyond it.
        camera.SetFar(100.0f);
        return camera;
    }
    // Adds the mesh for one frame, with a null material. Without a camera the renderer goes into
    // the scene's list, with one into that camera's own list; a subMesh of -1 means all
    // sub-meshes. The list owns the renderer, so the returned pointer must not be used once that
    // list has been cleared.
    MeshIntermediateRenderer* Draw(const Vector3f& position, int subMesh = -1, Camera* camera = nullptr)
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(position);
        return MeshIntermediateRenderer::Create(matrix, m_Mesh, PPtr<Material>(), 0, kShadowCastingOn, true,
                                                subMesh, camera);
    }
    static std::vector<BaseRenderer*> Visible(Camera& camera)
    {
        // The results end with this function, but the renderer pointers copied out of them stay
        // usable, because the camera's and the scene's lists own the renderers.
        CullResults results;
        camera.Cull(results);
        EXPECT_TRUE(results.isValid);
        std::vector<BaseRenderer*> visible;
        for (const VisibleNode& node : results.visibleNodes)
            visible.push_back(node.renderer);
        return visible;
    }
    static bool Contains(const std::vector<BaseRenderer*>& list, const BaseRenderer* renderer)
    {
        return std::find(list.begin(), list.end(), renderer) != list.end();
    }

    DrawRecordingDevice m_Device;
    // Members are destroyed after TearDown has run, so the device is still current while TearDown
    // frees the mesh, the cameras and the surfaces.
    ScopedGfxDevice m_Scope{&m_Device};
    RenderSurfaceBase m_ScreenColor{};
    RenderSurfaceBase m_ScreenDepth{};
    VertexChannelBindings m_Pass;
    Mesh* m_Mesh = nullptr;
    std::vector<GameObject*> m_Objects;
    bool m_OwnsPool = false;
};
} // namespace

TEST_F(MeshIntermediateRendererTest, ComesFromItsPoolWithTheMeshBoundsAtTheMatrix)
{
    MeshIntermediateRenderer* renderer = Draw(Vector3f(1, 2, 5), 1);
    ASSERT_NE(nullptr, renderer);
    // A renderer has to fit into one block of its pool, so this fails when the class outgrows the
    // constant.
    EXPECT_LE(sizeof(MeshIntermediateRenderer), size_t(kMeshIntermediateRendererBlockSize));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(renderer) % alignof(MeshIntermediateRenderer));
    EXPECT_EQ(m_Mesh, renderer->GetMesh());
    EXPECT_EQ(1, renderer->GetSubMeshIndex());
    EXPECT_EQ(m_Mesh->GetBounds(), renderer->GetTransformInfo().localAABB);
    // The local centre is the origin, so only the translation of the matrix is left.
    EXPECT_EQ(Vector3f(1, 2, 5), renderer->GetWorldAABB().m_Center);
    EXPECT_TRUE(renderer->IsVisibleInScene());
    EXPECT_EQ(1u, m_Mesh->GetIntermediateRenderers().size_slow());
    IntermediateRendererList& global = GetRendererScene().GetIntermediateRenderers();
    ASSERT_EQ(1u, global.size());
    // nodes and bounds are parallel arrays: the same index must describe the same renderer in
    // both.
    EXPECT_EQ(renderer, global.nodes[0].renderer);
    EXPECT_EQ(renderer->GetWorldAABB(), global.bounds[0]);

    // A null mesh yields no renderer, and the scene's list keeps its single entry.
    EXPECT_EQ(nullptr, MeshIntermediateRenderer::Create(Matrix4x4f::identity, nullptr, PPtr<Material>(), 0,
                                                        kShadowCastingOn, true, -1, nullptr));
    EXPECT_EQ(1u, global.size());
}

TEST_F(MeshIntermediateRendererTest, DrawsItsSubMeshOrAllThroughTheMeshDrawPath)
{
    Camera& camera = MakeCamera();
    MeshIntermediateRenderer* second = Draw(Vector3f(0, 0, 5), 1);
    MeshIntermediateRenderer* all = Draw(Vector3f(0.5f, 0, 5), -1);
    const std::vector<BaseRenderer*> visible = Visible(camera);
    ASSERT_TRUE(Contains(visible, second));
    ASSERT_TRUE(Contains(visible, all));

    // Render is called directly on one renderer, so the recorded ranges can only be its own.
    second->Render(0, m_Pass);
    ASSERT_EQ(1u, m_Device.ranges.size());
    EXPECT_EQ(GetSubMeshDrawBuffersRange(m_Mesh->GetSubMesh(1)).firstIndexByte,
              m_Device.ranges[0].firstIndexByte);
    m_Device.ranges.clear();
    all->Render(0, m_Pass);
    ASSERT_EQ(2u, m_Device.ranges.size());
    // With -1 there is one range per sub-mesh, drawn in the order in which they lie in the index
    // buffer.
    EXPECT_LT(m_Device.ranges[0].firstIndexByte, m_Device.ranges[1].firstIndexByte);
}

TEST_F(MeshIntermediateRendererTest, CullingKeepsWhatIsInViewAndACameraListForItsCameraOnly)
{
    Camera& camera = MakeCamera();
    Camera& other = MakeCamera();
    MeshIntermediateRenderer* inView = Draw(Vector3f(0, 0, 5));
    MeshIntermediateRenderer* behind = Draw(Vector3f(0, 0, -5));
    MeshIntermediateRenderer* beyondFar = Draw(Vector3f(0, 0, 500));
    // Placed exactly where inView is, and both cameras look from the origin, so only the list it
    // belongs to can explain why the other camera does not see it.
    MeshIntermediateRenderer* own = Draw(Vector3f(0, 0, 5), -1, &camera);
    EXPECT_EQ(1u, camera.GetIntermediateRenderers().size());

    const std::vector<BaseRenderer*> seen = Visible(camera);
    EXPECT_TRUE(Contains(seen, inView));
    EXPECT_FALSE(Contains(seen, behind));
    EXPECT_FALSE(Contains(seen, beyondFar));
    EXPECT_TRUE(Contains(seen, own));
    const std::vector<BaseRenderer*> seenByOther = Visible(other);
    EXPECT_TRUE(Contains(seenByOther, inView));
    EXPECT_FALSE(Contains(seenByOther, own));
}

TEST_F(MeshIntermediateRendererTest, MeshBoundsChangesMoveWhatCullingReads)
{
    Camera& camera = MakeCamera();
    MeshIntermediateRenderer* renderer = Draw(Vector3f(0, 0, 5));
    MeshIntermediateRenderer* own = Draw(Vector3f(0, 0, 5), -1, &camera);
    // Proves that the renderer is visible to begin with, so that its absence later comes from the
    // new bounds.
    ASSERT_TRUE(Contains(Visible(camera), renderer));

    // Bounds moved behind the camera (the renderers sit 5 in front of it).
    m_Mesh->SetBounds(AABB(Vector3f(0, 0, -20), Vector3f(1, 1, 1)));
    // The local centre z of -20 plus the translation of 5 gives -15. With an extent of 1 the box
    // spans z from -16 to -14, wholly behind the camera.
    EXPECT_EQ(Vector3f(0, 0, -15), renderer->GetWorldAABB().m_Center);
    // The lists keep their own copy of each world box, so a change to the mesh has to reach that
    // copy as well as the renderer, in the scene's list and in the camera's.
    EXPECT_EQ(renderer->GetWorldAABB(), GetRendererScene().GetIntermediateRenderers().bounds[0]);
    EXPECT_EQ(own->GetWorldAABB(), camera.GetIntermediateRenderers().bounds[0]);
    std::vector<BaseRenderer*> visible = Visible(camera);
    EXPECT_FALSE(Contains(visible, renderer));
    EXPECT_FALSE(Contains(visible, own));

    // Bounds taken from the vertices again bring the world centre back to z = 5, in front of the
    // camera.
    m_Mesh->RecalculateBoundsAndNotify();
    visible = Visible(camera);
    EXPECT_TRUE(Contains(visible, renderer));
    EXPECT_TRUE(Contains(visible, own));
}

TEST_F(MeshIntermediateRendererTest, LivesOneFrameAndLeavesTheMeshList)
{
    Camera& camera = MakeCamera();
    Draw(Vector3f(0, 0, 5));
    Draw(Vector3f(0, 0, 5), 0, &camera);
    // The mesh links all its renderers, whichever list owns them: one here is the scene's and one
    // the camera's.
    EXPECT_EQ(2u, m_Mesh->GetIntermediateRenderers().size_slow());

    // The camera empties its own list once it has rendered.
    camera.Render(0);
    EXPECT_EQ(0u, camera.GetIntermediateRenderers().size());
    // The scene's renderer outlives this camera's render, since other cameras may still have to
    // draw it in the same frame.
    EXPECT_EQ(1u, m_Mesh->GetIntermediateRenderers().size_slow());

    // The player loop empties the scene's list after the frame's render step.
    PlayerServiceHooks& hooks = GetPlayerServiceHooks();
    // The hook is a function pointer called on the next line, so the test stops here if none is
    // installed.
    ASSERT_NE(nullptr, hooks.rendererSceneEndFrame);
    hooks.rendererSceneEndFrame();
    EXPECT_EQ(0u, GetRendererScene().GetIntermediateRenderers().size());
    // Freeing a renderer must also unlink it from its mesh, or the mesh would go on notifying
    // freed memory.
    EXPECT_TRUE(m_Mesh->GetIntermediateRenderers().empty());
}

TEST_F(MeshIntermediateRendererTest, MeshDestroyedBeforeTheFrameLeavesRenderersThatDrawNothing)
{
    Camera& camera = MakeCamera();
    MeshIntermediateRenderer* global = Draw(Vector3f(0, 0, 5));
    MeshIntermediateRenderer* own = Draw(Vector3f(0, 0, 5), 1, &camera);
    DestroyObjectImmediate(m_Mesh, 0);
    m_Mesh = nullptr;
    EXPECT_EQ(nullptr, global->GetMesh());
    EXPECT_EQ(nullptr, own->GetMesh());
    // The mesh's list has gone with the mesh, so a node still linked would refer to freed memory
    // when the renderer is freed later.
    EXPECT_FALSE(global->GetGeometryNode().IsInList());

    // Starts the count afresh, so that the zero below covers the two direct renders and the whole
    // camera render.
    m_Device.ClearCalls();
    global->Render(0, m_Pass);
    own->Render(0, m_Pass);
    // A whole render reads both lists; the lists then free the renderers.
    camera.Render(0);
    EXPECT_EQ(0, m_Device.Count("DrawBuffers"));
    EXPECT_EQ(0u, camera.GetIntermediateRenderers().size());
    // The camera's render emptied only its own list, so the scene's renderer is freed here, after
    // its mesh has gone.
    GetRendererScene().GetIntermediateRenderers().Clear(0);
}
