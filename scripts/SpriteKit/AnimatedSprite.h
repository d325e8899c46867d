#pragma once

// zorpAnimatedSprite: the older animated sprite, kept for older scenes. It is a
// regular sprite that carries animation settings and hands every playing
// operation to a zorpSpriteAnimator on its game object, adding one (with the
// sprite's settings) on first use; it reports the animator's clip completions
// (as clip indices) and frame events to its own handlers while it is enabled.
// Main thread only.

#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/SpriteAnimator.h"

namespace sprite_kit
{
class zorpAnimatedSprite;

// Takes the sprite and the index of the finished clip in the library (-1
// when it is not there).
class zorpAnimatedSpriteCompletedHandler final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(zorpAnimatedSpriteCompletedHandler, zembla::MulticastDelegate)
public:
    void Invoke(zembla::Ref<zorpAnimatedSprite> sprite, int32_t clipIndex);
};

// Takes the sprite, the clip, its frame and the frame's index.
class zorpAnimatedSpriteFrameEventHandler final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(zorpAnimatedSpriteFrameEventHandler, zembla::MulticastDelegate)
public:
    void Invoke(zembla::Ref<zorpAnimatedSprite> sprite, zembla::Ref<zorpClip> clip,
                zembla::Ref<zorpClipFrame> frame, int32_t frameIndex);
};

class zorpAnimatedSprite : public zorpSprite
{
    ZEMBLA_CLASS(zorpAnimatedSprite, zorpSprite)
public:
    // ---- properties ----
    zembla::Ref<zorpSpriteAnimator> get_AnimatorComponent() { return Animator(); }
    zembla::Ref<zorpSpriteAnimation> get_Library() { return Animator()->clipLibrary; }
    void set_Library(zembla::Ref<zorpSpriteAnimation> value) { Animator()->clipLibrary = value; }
    int32_t get_DefaultClipIndex() { return Animator()->startClipIndex; }
    void set_DefaultClipIndex(int32_t value) { Animator()->startClipIndex = value; }
    bool get_Paused() { return Animator()->get_Paused(); }
    void set_Paused(bool value) { Animator()->set_Paused(value); }
    static bool get_AllPaused() { return zorpSpriteAnimator::get_AllPaused(); }
    static void set_AllPaused(bool value) { zorpSpriteAnimator::set_AllPaused(value); }
    zembla::Ref<zorpClip> get_CurrentClip() { return Animator()->get_ActiveClip(); }
    float get_ClipTimeSeconds() { return Animator()->get_ClipTimeSeconds(); }
    float get_ClipFps() { return Animator()->get_PlayRate(); }
    void set_ClipFps(float value) { Animator()->set_PlayRate(value); }
    bool get_IsPlaying() { return Animator()->get_Playing(); }
    static float get_DefaultFps() { return 0.0f; }

    // ---- playing, on the animator; the default clip where none is named ----
    void Play() { Play(0.0f); }
    void Play(float startTime);
    void Play(zembla::Ref<zembla::String> name) { Animator()->Play(name); }
    void Play(zembla::Ref<zembla::String> name, float startTime) { Animator()->Play(name, startTime); }
    void Play(zembla::Ref<zorpClip> clip, float startTime) { Animator()->Play(clip, startTime); }
    void Play(zembla::Ref<zorpClip> clip, float startTime, float rate)
    {
        Animator()->Play(clip, startTime, rate);
    }
    void PlayStartingAt(int32_t frame);
    void PlayStartingAt(zembla::Ref<zembla::String> name, int32_t frame)
    {
        Animator()->PlayStartingAt(name, frame);
    }
    void Stop() { Animator()->Stop(); }
    void StopAndResetFrame() { Animator()->StopAndShowFirstFrame(); }
    bool IsPlaying(zembla::Ref<zorpClip> clip) { return Animator()->IsPlaying(clip); }
    void Pause() { Animator()->Pause(); }
    void Resume() { Animator()->Resume(); }
    void SetFrame(int32_t frame) { Animator()->SetFrame(frame); }
    void SetFrame(int32_t frame, bool fireEvent) { Animator()->SetFrame(frame, fireEvent); }
    void UpdateAnimation(float seconds) { Animator()->Advance(seconds); }
    // -1 without a live library.
    int32_t GetClipIdByName(zembla::Ref<zembla::String> name);
    // Null without a live library.
    zembla::Ref<zorpClip> GetClipByName(zembla::Ref<zembla::String> name);

    // Adds the sprite showing the first frame of the library's clip at the
    // index, with the library for its animator.
    static zembla::Ref<zorpAnimatedSprite> AddAnimatedSprite(OrvexEngine::GameObject* gameObject,
                                                             zembla::Ref<zorpSpriteAnimation> library,
                                                             int32_t clipIndex);

    // ---- the animator's callbacks while enabled ----
    void OnAnimatorCompleted(zembla::Ref<zorpSpriteAnimator> animator, zembla::Ref<zorpClip> clip);
    void OnAnimatorFrameEvent(zembla::Ref<zorpSpriteAnimator> animator, zembla::Ref<zorpClip> clip,
                              int32_t frameIndex);

    // ---- engine entry points ----
    void OnEnable();
    void OnDisable();
    void Start() { Animator(); }

    zembla::Ref<zorpSpriteAnimator> animatorRef;
    zembla::Ref<zorpSpriteAnimation> clipLibrary;
    int32_t defaultClipIndex;
    bool autoPlay;
    zembla::Ref<zorpAnimatedSpriteCompletedHandler> completionHandler;
    zembla::Ref<zorpAnimatedSpriteFrameEventHandler> frameEventHandler;

private:
    // The animator, found or added (with this sprite's settings) when the
    // one held is missing.
    zorpSpriteAnimator* Animator();
};
} // namespace sprite_kit
