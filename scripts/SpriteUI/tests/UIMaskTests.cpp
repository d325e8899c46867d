// The UI mask's quad, collider and reshapes, and the UI audio manager, on the
// script world.

#include "Runtime/Audio/AudioSource.h"
#include "scripts/SpriteUI/UIAudioManager.h"
#include "scripts/SpriteUI/UIMask.h"
#include "scripts/SpriteUI/tests/UITestWorld.h"

namespace sprite_ui_test
{
namespace
{
using OrvexEngine::BoxCollider;
using sprite_ui::zorpUIMask;

// The tolerance is a twentieth of the collider's thickness of 0.0002, so a collider with no
// thickness would still be caught.
constexpr float kTol = 1e-5f;

void ExpectNear(Vector3 actual, Vector3 expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, kTol) << what;
    EXPECT_NEAR(actual.y, expected.y, kTol) << what;
    EXPECT_NEAR(actual.z, expected.z, kTol) << what;
}

class UIMaskTest : public UITest
{
protected:
    // A width of 1 keeps the shape the mask gets when it is added. Another width is written to
    // m_size and needs Build, because setting the field alone does not reshape the mesh.
    zorpUIMask* NewMask(float width = 1.0f)
    {
        GameObject* object = World().NewObject("Mask");
        zorpUIMask* mask = object->AddComponent<zorpUIMask>();
        if (width != 1.0f)
        {
            mask->m_size = Vector2(width, 1.0f);
            mask->Build();
        }
        return mask;
    }
    static Ref<OrvexEngine::Mesh> MeshOf(zorpUIMask* mask)
    {
        return mask->GetComponent<OrvexEngine::MeshFilter>()->get_sharedMesh();
    }
};

TEST_F(UIMaskTest, TheDefaultMaskIsAUnitQuadOneUnitDeepWithAThinCollider)
{
    zorpUIMask* mask = NewMask();
    Ref<OrvexEngine::Mesh> mesh = MeshOf(mask);
    ASSERT_FALSE(mesh.IsNull());
    EXPECT_EQ(static_cast<int32_t>(mesh->get_hideFlags()), 52);
    Ref<zembla::Array<Vector3>> vertices = mesh->get_vertices();
    ASSERT_EQ(vertices->Length(), 4);
    // The corners come row by row from the bottom, left before right. The anchor test below relies
    // on the same indices: 0 is the lower left, 3 the upper right.
    ExpectNear((*vertices)[0], Vector3(-0.5f, -0.5f, -1.0f), "lower left");
    ExpectNear((*vertices)[1], Vector3(0.5f, -0.5f, -1.0f), "lower right");
    ExpectNear((*vertices)[2], Vector3(-0.5f, 0.5f, -1.0f), "upper left");
    ExpectNear((*vertices)[3], Vector3(0.5f, 0.5f, -1.0f), "upper right");
    // Six indices make two triangles that share the four corners.
    EXPECT_EQ(mesh->get_triangles()->Length(), 6);
    // The vertices lie at z -1 but the bounds lie at z 0, so the bounds are set on purpose; bounds
    // computed from the vertices would fail here.
    ExpectNear(mesh->get_bounds().get_min(), Vector3(-0.5f, -0.5f, 0.0f), "bounds min in the z = 0 plane");
    ExpectNear(mesh->get_bounds().get_max(), Vector3(0.5f, 0.5f, 0.0f), "bounds max");
    BoxCollider* box = mask->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    ExpectNear(box->get_center(), Vector3(0.0f, 0.0f, -1.0f), "collider centre at the quad's depth");
    ExpectNear(box->get_size(), Vector3(1.0f, 1.0f, 0.0002f), "collider size");
    mask->OnDrawGizmos(); // the player takes the gizmo calls and draws nothing
}

TEST_F(UIMaskTest, AnAnchorPutsItsPointOfTheRectangleAtTheOrigin)
{
    zorpUIMask* mask = NewMask();
    mask->m_anchor = sprite_ui::zorpUIMaskAnchor::UpperRight;
    mask->m_size = Vector2(2.0f, 4.0f);
    mask->Build();
    Ref<zembla::Array<Vector3>> vertices = MeshOf(mask)->get_vertices();
    // With the upper right corner at the origin, a size of 2 by 4 puts the lower left at 0 - 2 and
    // 0 - 4.
    ExpectNear((*vertices)[0], Vector3(-2.0f, -4.0f, -1.0f), "lower left");
    ExpectNear((*vertices)[3], Vector3(0.0f, 0.0f, -1.0f), "upper right at the origin");
    EXPECT_EQ(zorpUIMask::AnchorFractions(static_cast<sprite_ui::zorpUIMaskAnchor>(12)).x, 0.0f);
}

TEST_F(UIMaskTest, ReshapesMoveTheCornersAndKeepTheAnchorOnTheRectangle)
{
    struct Case
    {
        const char* name;
        float width;
        Vector3 dMin;
        Vector3 dMax;
        Vector2 size;
        Vector3 position;
    };
    // dMin and dMax shift the lower and upper corners. In the first case the edges -0.5 and 0.5 go
    // to -1.5 and 1.5: width 3, centre still 0. In the second both move by 1, so only the position
    // changes. A rectangle of zero width has no inner proportion to keep, and its position follows
    // the lower corner to -1.
    const Case cases[] = {
        {"grown both ways", 1.0f, Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector2(3, 1), Vector3(0, 0, 0)},
        {"moved right", 1.0f, Vector3(1, 0, 0), Vector3(1, 0, 0), Vector2(1, 1), Vector3(1, 0, 0)},
        {"zero width widened", 0.0f, Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector2(2, 1), Vector3(-1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        zorpUIMask* mask = NewMask(c.width);
        mask->ReshapeBounds(c.dMin, c.dMax);
        EXPECT_NEAR(mask->m_size.x, c.size.x, kTol);
        EXPECT_NEAR(mask->m_size.y, c.size.y, kTol);
        ExpectNear(mask->get_transform()->get_position(), c.position, "position");
        ExpectNear(mask->GetComponent<BoxCollider>()->get_size(), Vector3(c.size.x, c.size.y, 0.0002f),
                   "the collider follows");
    }
}

TEST_F(UIMaskTest, TurningTheColliderOffRemovesItAndDestroyingTheMaskDestroysItsMesh)
{
    zorpUIMask* mask = NewMask();
    ASSERT_NE(mask->GetComponent<BoxCollider>(), nullptr);
    mask->m_addBoxCollider = false;
    mask->Build();
    // The collider is looked for after a step, when its removal has taken effect.
    World().Step();
    EXPECT_EQ(mask->GetComponent<BoxCollider>(), nullptr);

    // The mesh is fetched before the mask is destroyed. The mask has to destroy it itself, since
    // it is a separate object that would otherwise outlive the component.
    Ref<OrvexEngine::Mesh> mesh = MeshOf(mask);
    OrvexEngine::Object::Destroy(mask);
    World().Step();
    EXPECT_FALSE(sprite_kit::IsLive(mesh.Get()));
}
} // namespace
} // namespace sprite_ui_test

namespace sprite_ui_test
{
namespace
{
using sprite_ui::zorpUIAudioManager;

class UIAudioManagerTest : public UITest
{
protected:
    // The instance is static and outlives the test's world. Left set, it would make the first
    // manager of the next test meet an old one, so it is cleared after the base class has torn the
    // world down.
    void TearDown() override
    {
        UITest::TearDown();
        zorpUIAudioManager::instance = nullptr;
    }
};

TEST_F(UIAudioManagerTest, TheFirstManagerKeepsASilentSourceAndASecondDestroysItself)
{
    zorpUIAudioManager* first = World().AddScript<zorpUIAudioManager>(World().NewObject("Sounds"));
    // The object starts bare, so the source found here was added by the manager.
    ASSERT_TRUE(sprite_kit::IsLive(first->m_audioSource.Get()));
    EXPECT_EQ(first->GetComponent<OrvexEngine::AudioSource>(), first->m_audioSource.Get());
    // The flag is read from the engine's native audio source behind the script object.
    EXPECT_FALSE(static_cast<::AudioSource*>(first->m_audioSource->GetCachedPtr())->GetPlayOnAwake());
    zorpUIAudioManager* second = World().AddScript<zorpUIAudioManager>(World().NewObject("More"));
    World().Step();
    EXPECT_FALSE(sprite_kit::IsLive(second));
    EXPECT_EQ(zorpUIAudioManager::get_Instance().Get(), first);
    first->Play(nullptr); // a missing clip plays nothing
}
} // namespace
} // namespace sprite_ui_test
