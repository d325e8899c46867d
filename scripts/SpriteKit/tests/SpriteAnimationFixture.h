#pragma once

// A sprite of five quad entries (frame i of a test clip shows entry i) with
// clips built in code, and a probe that writes the frame events and clip
// completions it receives into a shared record. The class-wide pause of the
// animators is put back after each test.

#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/SpriteAnimator.h"
#include "scripts/SpriteKit/tests/SpriteKitSpriteFixture.h"

#include <string>
#include <vector>

namespace sprite_kit_test
{
// What the probes received, in order: "e<frame>" per frame event, "done" per
// completion (followed by "stopped" when the animator no longer played).
std::vector<std::string>& AnimationRecord();

class AnimationProbe final : public zembla::Object
{
    ZEMBLA_CLASS(AnimationProbe, zembla::Object)
public:
    void OnFrame(zembla::Ref<sprite_kit::zorpSpriteAnimator> animator, zembla::Ref<sprite_kit::zorpClip> clip,
                 int32_t frame);
    void OnCompleted(zembla::Ref<sprite_kit::zorpSpriteAnimator> animator,
                     zembla::Ref<sprite_kit::zorpClip> clip);

    // Both handlers of the animator set to a new probe.
    static void Attach(sprite_kit::zorpSpriteAnimator& animator);
};

class SpriteAnimationTest : public SpriteKindTest
{
protected:
    void SetUp() override
    {
        SpriteKindTest::SetUp();
        AnimationRecord().clear();
        sprite_kit::zorpSpriteAnimator::sharedState = sprite_kit::zorpAnimatorState::Idle;
    }
    void TearDown() override
    {
        sprite_kit::zorpSpriteAnimator::sharedState = sprite_kit::zorpAnimatorState::Idle;
        SpriteKindTest::TearDown();
    }

    sprite_kit::zorpSpriteCollectionData* Atlas()
    {
        if (m_Atlas == nullptr)
            m_Atlas = NewCollection(
                {QuadSprite("f0"), QuadSprite("f1"), QuadSprite("f2"), QuadSprite("f3"), QuadSprite("f4")});
        return m_Atlas;
    }
    // A clip of the first frames of the atlas, every frame firing its event.
    zembla::Ref<sprite_kit::zorpClip> NewClip(const char* name, int32_t frames, sprite_kit::zorpClipWrap wrap,
                                              float fps = 10.0f, bool events = true)
    {
        zembla::Ref<sprite_kit::zorpClip> clip = zembla::New<sprite_kit::zorpClip>();
        clip->clipName = zembla::String::FromUtf8(name);
        clip->framesPerSecond = fps;
        clip->wrap = wrap;
        clip->clipFrames = zembla::Array<zembla::Ref<sprite_kit::zorpClipFrame>>::New(frames);
        for (int32_t i = 0; i < frames; ++i)
        {
            zembla::Ref<sprite_kit::zorpClipFrame> frame = zembla::New<sprite_kit::zorpClipFrame>();
            frame->frameCollection = Atlas();
            frame->frameSpriteIndex = i;
            frame->firesEvent = events;
            (*clip->clipFrames)[i] = frame;
        }
        return clip;
    }
    sprite_kit::zorpSpriteAnimation* NewLibrary(std::vector<zembla::Ref<sprite_kit::zorpClip>> clips)
    {
        auto* library = m_World->AddScript<sprite_kit::zorpSpriteAnimation>(m_World->NewObject("Library"));
        library->clips =
            zembla::Array<zembla::Ref<sprite_kit::zorpClip>>::New(static_cast<int32_t>(clips.size()));
        for (size_t i = 0; i < clips.size(); ++i)
            (*library->clips)[static_cast<int32_t>(i)] = clips[i];
        return library;
    }
    // A sprite on a new object with an animator whose events go to a probe.
    sprite_kit::zorpSpriteAnimator* NewAnimator(const char* name = "Animated")
    {
        OrvexEngine::GameObject* object = m_World->NewObject(name);
        m_Sprite = sprite_kit::zorpSprite::AddSprite<sprite_kit::zorpSprite>(object, Atlas(), 0);
        auto* animator = m_World->AddScript<sprite_kit::zorpSpriteAnimator>(object);
        AnimationProbe::Attach(*animator);
        return animator;
    }

    sprite_kit::zorpSpriteCollectionData* m_Atlas = nullptr;
    zembla::Ref<sprite_kit::zorpSprite> m_Sprite;
};
} // namespace sprite_kit_test
