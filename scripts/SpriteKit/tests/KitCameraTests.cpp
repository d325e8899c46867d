// The kit camera on a script world: override scale and offset, the
// projection's extents, zoom, the version-0 upgrade, layer look-up and the
// chain of configuration sources.

#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/SpriteKit/tests/KitTestScreen.h"
#include "scripts/SpriteKit/KitCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
using OrvexEngine::Rect;
using OrvexEngine::Vector2;
using sprite_kit::zorpAutoScale;
using sprite_kit::zorpCamera;
using sprite_kit::zorpOrthoOrigin;
using sprite_kit::zorpOverrideMatch;
using sprite_kit::zorpResolutionOverride;
using zembla::Ref;

// Calls the kit camera's projection functions with screen sizes chosen by the tests, so most cases
// need no real pixels. NewKitCamera puts a camera with default settings into the fixture's script
// world, ViewFor picks its override rule and builds the projection, and ExpectSpan compares the
// resulting edges. Other cases cover the data upgrade, the layer look-up and the configuration
// chain. The refresh cases go through RefreshProjection and read the result back from the engine
// camera or the kit camera; the on-screen fixture gives them a screen of 1136 x 640.
constexpr float kTol = 1e-4f;

class KitCameraTest : public ::testing::Test
{
protected:
    void SetUp() override { m_World = std::make_unique<script_world::ScriptWorld>(); }
    void TearDown() override
    {
        // The two statics outlive the world, so they are cleared once it is gone; otherwise the
        // next test would start with cameras of a destroyed world.
        m_World.reset();
        zorpCamera::primary = nullptr;
        zorpCamera::allCameras = nullptr;
    }

    // A kit camera as the current tools save it (added here, it wakes as
    // version-0 data and is upgraded; the settings are put back to the
    // defaults).
    zorpCamera* NewKitCamera(const char* name)
    {
        OrvexEngine::GameObject* object = m_World->NewObject(name);
        object->AddComponent<OrvexEngine::Camera>();
        // The capture has to be in place before AddScript, because the upgrade logs its message,
        // with the object's name in it, while the script wakes.
        LogCapture upgrade;
        upgrade.Expect(name);
        zorpCamera* camera = m_World->AddScript<zorpCamera>(object);
        // The upgrade leaves a bottom-left origin and 1 pixel per meter in the settings. A fresh
        // object brings back the centred origin and the 100 pixels per unit that the expected
        // extents rest on.
        camera->settings = zembla::New<sprite_kit::zorpCameraSettings>();
        return camera;
    }

    // The extents of the projection for a screen of w x h pixels.
    Rect ViewFor(zorpCamera* camera, float w, float h, Rect* native = nullptr)
    {
        Rect view;
        Rect nativeExtents;
        // The rules come from the root of the configuration chain, which is the camera itself when
        // no source is set.
        Ref<zorpCamera> root = camera->get_ConfigRoot();
        Ref<zorpResolutionOverride> rule;
        // The first rule that accepts the size wins and later ones are passed over, so the order
        // of the overrides matters. If none accepts, the rule stays null.
        for (Ref<zorpResolutionOverride>& r : *root->overrides)
            if (rule == nullptr && r->Accepts(static_cast<int32_t>(w), static_cast<int32_t>(h)))
                rule = r;
        camera->BuildOverrideProjection(root, rule, 1, view, nativeExtents, w, h);
        if (native != nullptr)
            *native = nativeExtents;
        return view;
    }

    std::unique_ptr<script_world::ScriptWorld> m_World;
};

// Takes edges, while Rect stores a corner and a size; the far edges are sums of floats, hence the
// tolerance.
void ExpectSpan(const Rect& r, float xMin, float xMax, float yMin, float yMax)
{
    EXPECT_NEAR(r.x, xMin, kTol);
    EXPECT_NEAR(r.x + r.width, xMax, kTol);
    EXPECT_NEAR(r.y, yMin, kTol);
    EXPECT_NEAR(r.y + r.height, yMax, kTol);
}

TEST_F(KitCameraTest, TheDefaultOverrideFitsAWideScreenAroundTheCentre)
{
    zorpCamera* camera = NewKitCamera("Kit");
    const Ref<zorpResolutionOverride> rule = (*camera->overrides)[0];
    EXPECT_EQ(rule->match, zorpOverrideMatch::MatchAny);
    // The native size is 960 x 640, so the ratios are 1136 / 960 = 1.18 and 640 / 640 = 1. The
    // scale of 1 keeps the whole native area visible.
    const Vector2 scale = zorpCamera::OverrideScale(camera, rule, 1136, 640);
    EXPECT_FLOAT_EQ(scale.x, 1.0f);
    const Vector2 offset = zorpCamera::OverrideOffset(camera, rule, 1, 1, 1136, 640);
    EXPECT_FLOAT_EQ(offset.x, 0.0f);
    Rect native;
    // At 100 pixels per unit the view is 11.36 x 6.4 units, or 5.68 and 3.2 to each side of the
    // centre. The native area is 9.6 wide, so it ends at 4.8 and the wider screen shows more at
    // both sides.
    ExpectSpan(ViewFor(camera, 1136, 640, &native), -5.68f, 5.68f, -3.2f, 3.2f);
    ExpectSpan(native, -4.8f, 4.8f, -3.2f, 3.2f);
}

TEST_F(KitCameraTest, ABottomLeftOriginCentresTheNativeAreaByAPixelOffset)
{
    zorpCamera* camera = NewKitCamera("Kit");
    camera->settings->origin = zorpOrthoOrigin::OriginBottomLeft;
    // The spare width is split evenly: (960 - 1136) / 2 = -88 pixels, and (640 - 640) / 2 = 0 for
    // the height. In units the view then starts at -0.88 and ends at -0.88 + 11.36 = 10.48.
    const Vector2 offset = zorpCamera::OverrideOffset(camera, (*camera->overrides)[0], 1, 1, 1136, 640);
    EXPECT_FLOAT_EQ(offset.x, -88.0f);
    EXPECT_FLOAT_EQ(offset.y, 0.0f);
    ExpectSpan(ViewFor(camera, 1136, 640), -0.88f, 10.48f, 0.0f, 6.4f);
}

TEST_F(KitCameraTest, ScaleRulesFollowTheScreenAgainstTheNativeSize)
{
    zorpCamera* camera = NewKitCamera("Kit");
    Ref<zorpResolutionOverride> rule = zembla::New<zorpResolutionOverride>();
    struct Case
    {
        zorpAutoScale mode;
        float w, h, sx, sy;
    };
    // Ratios are taken against 960 x 640. A screen of 720 x 480 has ratio 0.75, which the stepped
    // mode lowers to 0.5. For 1920 x 320 the ratios are 2 and 0.5: stretch keeps both, cover uses
    // the larger for both axes. The width mode ignores the height ratio of 2 at 480 x 1280.
    const Case cases[] = {
        {zorpAutoScale::ScaleStepped, 1920, 1280, 2, 2},
        {zorpAutoScale::ScaleStepped, 480, 320, 0.5f, 0.5f},
        {zorpAutoScale::ScaleStepped, 720, 480, 0.5f, 0.5f},
        {zorpAutoScale::ScaleStretch, 1920, 320, 2, 0.5f},
        {zorpAutoScale::ScaleToCover, 1920, 320, 2, 2},
        {zorpAutoScale::ScaleToWidth, 480, 1280, 0.5f, 0.5f},
        {zorpAutoScale::ScaleFixed, 1, 1, 3, 3},
        {zorpAutoScale::ScaleUnit, 1920, 1280, 1, 1},
    };
    // Set for every case, though only ScaleFixed may use it; the other modes would show a 3 if
    // they read it.
    rule->scale = 3.0f;
    for (const Case& c : cases)
    {
        rule->autoScale = c.mode;
        const Vector2 s = zorpCamera::OverrideScale(camera, rule, c.w, c.h);
        EXPECT_FLOAT_EQ(s.x, c.sx) << static_cast<int>(c.mode) << " at " << c.w << " x " << c.h;
        EXPECT_FLOAT_EQ(s.y, c.sy) << static_cast<int>(c.mode) << " at " << c.w << " x " << c.h;
    }
    // Without a rule the scale is 1, even on a screen twice the native size.
    const Vector2 none = zorpCamera::OverrideScale(camera, nullptr, 1920, 1280);
    EXPECT_FLOAT_EQ(none.x, 1.0f);
}

TEST_F(KitCameraTest, AnAspectRuleAcceptsOnlyItsAspect)
{
    Ref<zorpResolutionOverride> rule = zembla::New<zorpResolutionOverride>();
    // No aspect is set here, so this relies on the default of a new rule: it takes 1024 / 768 =
    // 1.333 and refuses 1136 / 640 = 1.775.
    rule->match = zorpOverrideMatch::MatchAspectRatio;
    EXPECT_TRUE(rule->Accepts(1024, 768));
    EXPECT_FALSE(rule->Accepts(1136, 640));
    rule->match = zorpOverrideMatch::MatchResolution;
    rule->width = 1136;
    rule->height = 640;
    EXPECT_TRUE(rule->Accepts(1136, 640));
    EXPECT_FALSE(rule->Accepts(1024, 768));
}

TEST_F(KitCameraTest, ZoomScalesTheViewAndNeverReachesZero)
{
    zorpCamera* camera = NewKitCamera("Kit");
    camera->set_Zoom(2.0f);
    // Zoom divides the extents: 5.68 / 2 = 2.84 and 3.2 / 2 = 1.6.
    ExpectSpan(ViewFor(camera, 1136, 640), -2.84f, 2.84f, -1.6f, 1.6f);
    // Zero is raised to 0.01, since extents divided by a zoom of zero would not be finite.
    camera->set_Zoom(0.0f);
    EXPECT_FLOAT_EQ(camera->get_Zoom(), 0.01f);
    // The zoom scale is the inverse of the zoom, so 4 gives 1 / 4 = 0.25.
    camera->set_ZoomScale(4.0f);
    EXPECT_FLOAT_EQ(camera->get_Zoom(), 0.25f);
}

TEST_F(KitCameraTest, VersionZeroDataIsUpgradedOnce)
{
    zorpCamera* camera = NewKitCamera("Old");
    // The camera was already upgraded when it woke, so its version is set back to let the upgrade
    // run again.
    camera->dataVersion = 0;
    Ref<zorpResolutionOverride> any = zembla::New<zorpResolutionOverride>();
    any->width = -1;
    any->height = -1;
    Ref<zorpResolutionOverride> sized = zembla::New<zorpResolutionOverride>();
    // One given side is enough to make this a resolution rule; only a rule with -1 for both sides
    // becomes MatchAny.
    sized->width = 1024;
    sized->height = -1;
    camera->overrides = zembla::Array<Ref<zorpResolutionOverride>>::New(2);
    (*camera->overrides)[0] = any;
    (*camera->overrides)[1] = sized;
    {
        LogCapture capture;
        capture.Expect("Old");
        camera->UpgradeCamera();
    }
    EXPECT_EQ(any->match, zorpOverrideMatch::MatchAny);
    EXPECT_EQ(sized->match, zorpOverrideMatch::MatchResolution);
    // NewKitCamera had put the defaults back, so these two values can only come from the upgrade
    // just run.
    EXPECT_EQ(camera->settings->origin, zorpOrthoOrigin::OriginBottomLeft);
    EXPECT_FLOAT_EQ(camera->settings->pixelsPerMeter, 1.0f);
    EXPECT_EQ(camera->dataVersion, zorpCamera::currentVersion);
    EXPECT_EQ(static_cast<int32_t>(camera->get_EngineCamera()->get_hideFlags()), 3);
    // At the current version a second call has nothing to do and must log nothing.
    LogCapture quiet;
    camera->UpgradeCamera();
    EXPECT_TRUE(quiet.Messages().empty());
}

TEST_F(KitCameraTest, LayerLookUpWrapsTheLayerNumber)
{
    zorpCamera* first = NewKitCamera("First");
    zorpCamera* second = NewKitCamera("Second");
    first->get_EngineCamera()->set_cullingMask(1 << 4);
    second->get_EngineCamera()->set_cullingMask(1 << 1);
    // Layer 33 wraps to 33 - 32 = 1, the one bit in the second camera's mask. No mask holds bit 7,
    // so that look-up gives null.
    EXPECT_EQ(zorpCamera::FindCameraForLayer(33).Get(), second);
    EXPECT_EQ(zorpCamera::FindCameraForLayer(4).Get(), first);
    EXPECT_TRUE(zorpCamera::FindCameraForLayer(7).IsNull());
}

TEST_F(KitCameraTest, ASourceChainEndsAtItsRootAndACircleIsAnError)
{
    zorpCamera* a = NewKitCamera("CameraA");
    zorpCamera* b = NewKitCamera("CameraB");
    zorpCamera* c = NewKitCamera("CameraC");
    c->set_ConfigSource(b);
    b->set_ConfigSource(a);
    EXPECT_EQ(c->get_ConfigRoot().Get(), a);

    zorpCamera* x = NewKitCamera("CameraX");
    zorpCamera* y = NewKitCamera("CameraY");
    x->set_ConfigSource(y);
    y->set_ConfigSource(x);
    {
        LogCapture capture;
        capture.Expect("CameraX");
        // The chain x, y, x has no end. The look-up logs an error with the camera's name and falls
        // back to the camera it was asked about, so callers still get a usable root.
        EXPECT_EQ(x->get_ConfigRoot().Get(), x);
    }
    x->set_ConfigSource(x);
    EXPECT_EQ(x->get_ConfigRoot().Get(), x) << "a camera may name itself";
}

TEST_F(KitCameraTest, TheProjectionMapsTheAreaOntoClipSpace)
{
    zorpCamera* camera = NewKitCamera("Kit");
    Rect view;
    Rect native;
    const OrvexEngine::Matrix4x4 m =
        camera->BuildOverrideProjection(camera, (*camera->overrides)[0], 1, view, native, 1136, 640);
    // The view's corners land on the clip square's.
    const OrvexEngine::Vector3 low = m.MultiplyPoint(OrvexEngine::Vector3(view.x, view.y, 0));
    const OrvexEngine::Vector3 high =
        m.MultiplyPoint(OrvexEngine::Vector3(view.x + view.width, view.y + view.height, 0));
    EXPECT_NEAR(low.x, -1.0f, kTol);
    EXPECT_NEAR(low.y, -1.0f, kTol);
    EXPECT_NEAR(high.x, 1.0f, kTol);
    EXPECT_NEAR(high.y, 1.0f, kTol);
    // These two elements mark an orthographic matrix: w stays 1 and nothing is divided by depth.
    EXPECT_FLOAT_EQ(m.e33, 1.0f);
    EXPECT_FLOAT_EQ(m.e32, 0.0f);
}

TEST_F(KitCameraTest, RefreshMakesTheCameraOrthographicAndKeepsItsMatrixWithoutPixels)
{
    zorpCamera* camera = NewKitCamera("Kit");
    OrvexEngine::Camera* engine = camera->get_EngineCamera();
    // Starts from the opposite state, so that the refresh itself has to make the change.
    engine->set_orthographic(false);
    camera->RefreshProjection();
    EXPECT_TRUE(engine->get_orthographic());
    EXPECT_EQ(zorpCamera::get_Primary().Get(), camera);
    // The headless world's cameras have no pixels.
    EXPECT_FLOAT_EQ(camera->get_LastPixelSize().x, static_cast<float>(engine->get_pixelWidth()));
    // The finite check below means something only at zero pixels, where a division by the screen
    // size would put infinities or NaNs into the matrix.
    ASSERT_EQ(engine->get_pixelWidth(), 0);
    const OrvexEngine::Matrix4x4 after = engine->get_projectionMatrix();
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(after.Data()[i])) << "element " << i;
}

// The screen is installed before the world is made and removed after the world is gone, so cameras
// see the same size for their whole life.
class KitCameraOnScreenTest : public KitCameraTest
{
protected:
    void SetUp() override
    {
        sprite_kit_test::WideScreen::Install();
        KitCameraTest::SetUp();
    }
    void TearDown() override
    {
        KitCameraTest::TearDown();
        sprite_kit_test::WideScreen::Remove();
    }
};

TEST_F(KitCameraOnScreenTest, RefreshWritesTheOverridesProjection)
{
    zorpCamera* camera = NewKitCamera("Kit");
    camera->RefreshProjection();
    EXPECT_FLOAT_EQ(camera->get_LastPixelSize().x, 1136.0f);
    EXPECT_FLOAT_EQ(camera->get_LastPixelSize().y, 640.0f);
    ExpectSpan(camera->get_ViewExtents(), -5.68f, 5.68f, -3.2f, 3.2f);
    ExpectSpan(camera->get_NativeExtents(), -4.8f, 4.8f, -3.2f, 3.2f);
    Rect view;
    Rect native;
    // Built directly from the inputs the refresh should have used; view and native only receive
    // output here.
    const OrvexEngine::Matrix4x4 expected =
        camera->BuildOverrideProjection(camera, camera->get_ActiveOverride(), 1, view, native, 1136, 640);
    EXPECT_TRUE(
        OrvexEngine::Matrix4x4::op_Equality(camera->get_EngineCamera()->get_projectionMatrix(), expected));
}

TEST_F(KitCameraTest, APerspectiveCameraTakesTheFieldOfViewOverTheZoom)
{
    zorpCamera* camera = NewKitCamera("Kit");
    camera->settings->projection = sprite_kit::zorpProjectionKind::PerspectiveProjection;
    camera->settings->fieldOfView = 50.0f;
    camera->set_Zoom(2.0f);
    camera->RefreshProjection();
    OrvexEngine::Camera* engine = camera->get_EngineCamera();
    EXPECT_FALSE(engine->get_orthographic());
    // Zoom narrows the angle itself: 50 / 2 = 25 degrees.
    EXPECT_FLOAT_EQ(engine->get_fieldOfView(), 25.0f);
    EXPECT_FLOAT_EQ(camera->get_ViewExtents().height, 2.0f);
    // At distance 10 the visible height is 2 x 10 x tan(25°) = 9.326 units, spread over the native
    // 640 pixels: about 0.0146 units each. The angle is the 50 degrees of the settings, not the
    // zoomed one.
    EXPECT_NEAR(camera->UnitsPerPixelAt(10.0f), std::tan(50.0f * 0.017453292f * 0.5f) * 20.0f / 640.0f, kTol);
}
} // namespace
