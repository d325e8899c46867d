#pragma once

// The sample application's script: a behaviour that says when it wakes, when
// it starts and each frame it is updated, and drifts its object along its own
// x axis; from Start on, a coroutine says so each second three times, and a
// repeating invocation ticks every two seconds, and when the preference
// "SampleURL" names a page (empty by default) a coroutine fetches it and logs
// its text, or the request's error. At Start it hands a path line (a 3D
// Strip of width 4) to the line kit's manager, which draws it every frame. Also
// at Start it puts a kit camera on the scene's camera and makes the scene's
// sprite objects kit sprites (SampleSprites.h); at its third Update it tints
// the first; at its second it plays "Slide" on the animated quad's parent
// (SampleSlide.h). From Start on, each second it shows the whole seconds
// passed on the scene's kit label (SampleKitLabel.h). Each GUI pass it lays out a label and a button in the
// top left corner (SampleGUI.cpp); a press of the button is logged. Class "Sample" (no namespace) of the
// assembly "AppScripts.dll".

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/TextMesh.h"
#include "scripts/TextKit/TextKit3D.h"

namespace app_scripts
{
class Sample : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(Sample, OrvexEngine::MonoBehaviour)
public:
    void Awake();
    void Start();
    void Update();
    void Tick();
    void OnGUI();
    zembla::Ref<zembla::IEnumerator> CountSeconds();
    zembla::Ref<zembla::IEnumerator> Fetch(zembla::Ref<zembla::String> url);

    zembla::Ref<sprite_kit::zorpSprite> tintedSprite;
    int32_t updates;
    // The kit label and the seconds it shows.
    zembla::Ref<sprite_kit::zorpTextMesh> secondsLabel;
    zembla::Ref<text_kit::TextKit3D> secondsText;
    int32_t shownSeconds;
    // The button's frame texture, made at the first GUI pass (the styles are
    // the process's, SampleGUI.cpp).
    zembla::Ref<OrvexEngine::Texture2D> buttonTexture;
};
} // namespace app_scripts
