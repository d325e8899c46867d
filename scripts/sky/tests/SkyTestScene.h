#pragma once

// Scenes of the sky scripts built on the script world: the camera rig with
// its pivot hierarchy and the scene controller it reads its curves from.

#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/SceneController.h"

#include <gtest/gtest.h>

#include <memory>

namespace sky_test
{
// Seconds of smooth time of the rig's look channels and of the others.
constexpr float kLookSmoothTime = 0.15f;
constexpr float kOtherSmoothTime = 0.3f;

// Clears the static instances the sky components publish when they awake
// (and destroys the text meshes' queue object while the world is there).
void ForgetInstances();

// The straight line from (0, 0) to (1, 1). Its native curve is freed by
// FinalizeCurves (the end of each world test), as a collection would.
zembla::Ref<OrvexEngine::AnimationCurve> NewLinearCurve();
void FinalizeCurves();

// A text of the kit for the scene's labels: it keeps its text and colour,
// with no layout behind it.
class RowText final : public text_kit::TextKitBase
{
    ZEMBLA_CLASS(RowText, text_kit::TextKitBase)
public:
    void Ctor() { TextKitBase::Ctor(); }
    void MarkGeometryDirty() override {}
    void MarkLayoutDirty() override {}
    int32_t SizeTextBuffers(zembla::Ref<zembla::Array<int32_t>>) override { return 0; }
};

// A kit text on its own canvas (the canvas's update passes need both).
RowText* NewKitText(script_world::ScriptWorld& world, const char* name);

// The tab a scene controller's start selects.
constexpr int32_t kStartTab = 2;

// A scene controller of class T (the controller or a probe of it) on the
// object, already on the tab its start selects: the test scenes have no
// tab bar for it to switch.
template <class T = app_scripts::SceneController>
T* AddController(script_world::ScriptWorld& world, OrvexEngine::GameObject* object)
{
    T* controller = world.AddScript<T>(object);
    controller->currentTab = kStartTab;
    return controller;
}

struct RigScene
{
    app_scripts::CameraRig* rig = nullptr;
    app_scripts::SceneController* controller = nullptr;
    OrvexEngine::GameObject* root = nullptr;
    OrvexEngine::GameObject* tweened = nullptr;
};

// root > yaw > frame > tilt > spin > look > zoom, with the aim proxy and the
// aim helper at the root and the tweened object beside them; a scene
// controller (AddController) with 24 straight curves and an overlay fader.
// Nothing has started yet.
RigScene BuildRigScene(script_world::ScriptWorld& world);

// A portrait screen of 750 x 1334 pixels.
class PortraitScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 750; }
    int GetHeight() const override { return 1334; }
};

class SkyWorldTest : public ::testing::Test
{
protected:
    void SetUp() override { m_World = std::make_unique<script_world::ScriptWorld>(); }
    // The published instances go first, so that the world's last collection
    // frees what they held.
    void TearDown() override
    {
        ForgetInstances();
        m_World.reset();
        FinalizeCurves();
    }
    script_world::ScriptWorld& World() { return *m_World; }

private:
    std::unique_ptr<script_world::ScriptWorld> m_World;
};
} // namespace sky_test
