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
// the first. Class "Sample" (no namespace) of the assembly "AppScripts.dll".

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/SpriteKit/Sprite.h"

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
    zembla::Ref<zembla::IEnumerator> CountSeconds();
    zembla::Ref<zembla::IEnumerator> Fetch(zembla::Ref<zembla::String> url);

    zembla::Ref<sprite_kit::zorpSprite> tintedSprite;
    int32_t updates;
};
} // namespace app_scripts
