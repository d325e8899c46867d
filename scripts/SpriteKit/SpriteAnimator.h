#pragma once

// zorpSpriteAnimator: plays the clips of a clip library on the sprite of its
// game object. The position is kept in frames (seconds played x rate) and
// advanced once per rendered frame; the clip's wrap mode maps it to a frame,
// every frame passed that carries an event is reported, and a clip that plays
// once reports its completion. One class-wide flag pauses every animator.
// Main thread only.

#include "Platform/Zembla/corlib/Delegate.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/SpriteKit/BaseSprite.h"
#include "scripts/SpriteKit/SpriteAnimation.h"

#include <cstdint>

namespace sprite_kit
{
class zorpSpriteAnimator;

// Flags: a paused animator keeps its Playing bit.
enum class zorpAnimatorState : int32_t
{
    Idle = 0,
    Playing = 1,
    Paused = 2,
};
ZEMBLA_ENUM(zorpAnimatorState);

// Takes the animator and the clip that finished.
class zorpAnimatorCompletedHandler final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(zorpAnimatorCompletedHandler, zembla::MulticastDelegate)
public:
    void Invoke(zembla::Ref<zorpSpriteAnimator> animator, zembla::Ref<zorpClip> clip);
};

// Takes the animator, the clip and the index of the frame whose event fires.
class zorpAnimatorFrameEventHandler final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(zorpAnimatorFrameEventHandler, zembla::MulticastDelegate)
public:
    void Invoke(zembla::Ref<zorpSpriteAnimator> animator, zembla::Ref<zorpClip> clip, int32_t frameIndex);
};

class zorpSpriteAnimator : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpSpriteAnimator, OrvexEngine::MonoBehaviour)
public:
    // Play at the clip's own rate.
    static constexpr float DefaultRate = 0.0f;

    void Ctor();

    // ---- replaceable operations, in slot order ----
    // The sprite the frames are shown on: the cached one, else the game
    // object's (cached); null, with an error, when there is none.
    virtual zembla::Ref<zorpBaseSprite> SpriteAccessor();
    // The per-frame hook: Advance by the frame's delta time.
    virtual void Update();
    virtual void ShowFrameSprite(zembla::Ref<zorpSpriteCollectionData> collection, int32_t spriteIndex);

    // ---- properties ----
    zembla::Ref<zorpSpriteAnimation> get_ClipLibrary() { return clipLibrary; }
    void set_ClipLibrary(zembla::Ref<zorpSpriteAnimation> value) { clipLibrary = value; }
    int32_t get_StartClipIndex() const { return startClipIndex; }
    void set_StartClipIndex(int32_t value) { startClipIndex = value; }
    zembla::Ref<zorpClip> get_StartClip() { return ClipAtIndex(startClipIndex); }
    zembla::Ref<zorpClip> get_ActiveClip() { return activeClip; }
    bool get_Playing() const { return Has(playState, zorpAnimatorState::Playing); }
    bool get_Paused() const { return Has(playState, zorpAnimatorState::Paused); }
    void set_Paused(bool value) { SetFlag(playState, zorpAnimatorState::Paused, value); }
    static bool get_AllPaused() { return Has(sharedState, zorpAnimatorState::Paused); }
    static void set_AllPaused(bool value)
    {
        sharedState = value ? zorpAnimatorState::Paused : zorpAnimatorState::Idle;
    }
    float get_PlayRate() const { return playRate; }
    void set_PlayRate(float value);
    float get_ClipTimeSeconds();
    int32_t get_CurrentFrame();

    // ---- clip look-up ----
    zembla::Ref<zorpClip> ClipAtIndex(int32_t index);
    zembla::Ref<zorpClip> FindClip(zembla::Ref<zembla::String> name);
    int32_t IndexOfClip(zembla::Ref<zembla::String> name);
    // FindClip, with an error for a missing library or clip.
    zembla::Ref<zorpClip> FindClipOrLog(zembla::Ref<zembla::String> name);

    // ---- playback ----
    void Play(zembla::Ref<zorpClip> clip, float startTime, float rate);
    void Play(zembla::Ref<zorpClip> clip, float startTime) { Play(clip, startTime, DefaultRate); }
    void Play(zembla::Ref<zorpClip> clip) { Play(clip, 0.0f); }
    void Play() { Play(0.0f); }
    void Play(float startTime);
    void Play(zembla::Ref<zembla::String> name) { Play(FindClipOrLog(name)); }
    void Play(zembla::Ref<zembla::String> name, float startTime);
    void PlayStartingAt(zembla::Ref<zorpClip> clip, int32_t frame);
    void PlayStartingAt(int32_t frame);
    void PlayStartingAt(zembla::Ref<zembla::String> name, int32_t frame)
    {
        PlayStartingAt(FindClipOrLog(name), frame);
    }
    void Stop() { SetFlag(playState, zorpAnimatorState::Playing, false); }
    void StopAndShowFirstFrame();
    void Pause() { set_Paused(true); }
    void Resume() { set_Paused(false); }
    bool IsPlaying(zembla::Ref<zembla::String> name);
    bool IsPlaying(zembla::Ref<zorpClip> clip) { return get_Playing() && activeClip == clip; }
    void SetFrame(int32_t frame) { SetFrame(frame, true); }
    void SetFrame(int32_t frame, bool fireEvent);
    // Moves the position on by the rate times the seconds and shows, reports
    // and completes what that passes. Inline up to the common case of a
    // position that stays within the whole frame position of the previous
    // advance, which changes nothing.
    void Advance(float deltaSeconds)
    {
        if ((static_cast<int32_t>(playState) | static_cast<int32_t>(sharedState)) !=
            static_cast<int32_t>(zorpAnimatorState::Playing))
            return;
        clipPosition += playRate * deltaSeconds;
        if (clipPosition >= stillFrom && clipPosition < stillTo && shownFrame == stillFrame)
            return;
        AdvanceFrames();
    }

    static zembla::Ref<zorpSpriteAnimator> AddAnimator(OrvexEngine::GameObject* gameObject,
                                                       zembla::Ref<zorpSpriteAnimation> library,
                                                       int32_t clipIndex);
    static void LogMissingClip(zembla::Ref<zembla::String> name);
    static void LogBadClipIndex(int32_t index);

    // ---- engine entry points ----
    void OnEnable();
    void Start();

    zembla::Ref<zorpSpriteAnimation> clipLibrary;
    int32_t startClipIndex;
    bool autoPlay;
    static zorpAnimatorState sharedState;
    zembla::Ref<zorpClip> activeClip;
    // Stored next to the position (the managed field order is that of the
    // class description).
    zorpAnimatorState playState;
    float clipPosition;
    float playRate;
    int32_t shownFrame;
    // The positions [stillFrom, stillTo) of the whole position of the last
    // advance that mapped its position to a frame, and that frame: another
    // advance within them changes nothing as long as the frame shown is still
    // the same. Showing a frame by position forgets them. Kept beside the
    // position, which every advance reads.
    float stillFrom;
    float stillTo;
    int32_t stillFrame;
    zembla::Ref<zorpAnimatorCompletedHandler> Completed;
    zembla::Ref<zorpAnimatorFrameEventHandler> FrameEvent;
    zembla::Ref<zorpBaseSprite> spriteCache;

protected:
    static bool Has(zorpAnimatorState state, zorpAnimatorState flag)
    {
        return (static_cast<int32_t>(state) & static_cast<int32_t>(flag)) != 0;
    }
    static void SetFlag(zorpAnimatorState& state, zorpAnimatorState flag, bool on)
    {
        const int32_t bits = static_cast<int32_t>(state);
        state = static_cast<zorpAnimatorState>(on ? bits | static_cast<int32_t>(flag)
                                                  : bits & ~static_cast<int32_t>(flag));
    }

private:
    void ShowFrameAt(zorpClip& clip, float position);
    void ShowFrame(int32_t index);
    void FireEvents(int32_t last, int32_t next, int32_t direction);
    void FinishClip();
    // The frames shown, reported and completed for the new position.
    void AdvanceFrames();
    // The position truncated toward zero; beyond the integers the nearest one.
    int32_t WholePosition() const
    {
        constexpr float kLimit = 2147483520.0f;
        if (!(clipPosition < kLimit && clipPosition > -kLimit))
            return clipPosition < 0.0f ? INT32_MIN : INT32_MAX;
        return static_cast<int32_t>(clipPosition);
    }
};
} // namespace sprite_kit
