/*
 * Turns playing time into frames on a sprite. Play chooses the clip, rate and starting position
 * and shows the first picture; from then on Update calls Advance, which moves clipPosition and
 * enters AdvanceFrames when the whole position or the shown frame has changed. AdvanceFrames maps
 * the position through the wrap mode, shows the frame, then fires the events between the
 * previously shown frame and the new one. shownFrame links these steps: it is both the test for
 * redrawing and the start of the event span, with -1 for no frame. Most methods work on
 * activeClip, so a clip has to be chosen before they are called.
 */
#include "scripts/SpriteKit/SpriteAnimator.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Random.h"
#include "managed/OrvexEngine/Time.h"
#include "scripts/SpriteKit/KitObjects.h"

#include <string>

namespace sprite_kit
{
using zembla::Ref;
using zembla::String;

namespace
{
constexpr const char* kNoSprite = "The sprite animator needs a sprite on its game object";
constexpr const char* kNoLibrary = "The sprite animator has no clip library";
constexpr const char* kMissingClip = "The clip library has no clip named: ";
constexpr const char* kNullClip = "The sprite animator was asked to play no clip";
constexpr const char* kUnexpectedWrap = "The clip's wrap mode has no current frame: ";
constexpr const char* kBadClipIndex = "No clip at index ";

// The remainder with the sign of the dividend; by 0 the dividend itself.
int32_t Mod(int32_t value, int32_t divisor)
{
    // The sign matters for negative positions: Mod(-1, 4) is -1, not 3, and FrameAt answers such
    // an index with the runtime's index error.
    return divisor == 0 ? value : value % divisor;
}

int32_t Sign(int32_t value)
{
    return value < 0 ? -1 : 1;
}

// No frame index: the next advance maps its position.
constexpr int32_t kNoStillFrame = -2;
} // namespace

// Advance combines these bits with playState and goes on only if the result is exactly Playing.
// Paused here makes it 1 | 2 = 3, which stops an animator without changing its own state.
zorpAnimatorState zorpSpriteAnimator::sharedState = zorpAnimatorState::Idle;

void zorpAnimatorCompletedHandler::Invoke(Ref<zorpSpriteAnimator> animator, Ref<zorpClip> clip)
{
    void* arguments[] = {animator.AsObject(), clip.AsObject()};
    InvokeWithArguments(arguments);
}

void zorpAnimatorFrameEventHandler::Invoke(Ref<zorpSpriteAnimator> animator, Ref<zorpClip> clip,
                                           int32_t frameIndex)
{
    // Objects are passed as their pointers, the integer by its address. That address is of the
    // parameter, so it is valid only during this call.
    void* arguments[] = {animator.AsObject(), clip.AsObject(), &frameIndex};
    InvokeWithArguments(arguments);
}

void zorpSpriteAnimator::Ctor()
{
    // Not positive, so get_ClipTimeSeconds falls back to the clip's own rate until a rate is set.
    playRate = -1.0f;
    shownFrame = -1;
    // Differs from the -1 in shownFrame and from every frame index, so the shortcut in Advance
    // cannot match before a frame has been mapped.
    stillFrame = kNoStillFrame;
}

// ---- replaceable operations ----

Ref<zorpBaseSprite> zorpSpriteAnimator::SpriteAccessor()
{
    if (spriteCache != nullptr)
        return spriteCache;
    // Only a sprite that was found is cached; after a failed look-up the next call searches, and
    // logs, again.
    spriteCache = GetComponent<zorpBaseSprite>();
    if (spriteCache == nullptr)
        OrvexEngine::Debug::LogError(String::FromUtf8(kNoSprite), Ref<OrvexEngine::Object>(this));
    return spriteCache;
}

void zorpSpriteAnimator::Update()
{
    Advance(OrvexEngine::Time::get_deltaTime());
}

// Every frame this class shows passes through here, so an override sees them all.
void zorpSpriteAnimator::ShowFrameSprite(Ref<zorpSpriteCollectionData> collection, int32_t spriteIndex)
{
    SpriteAccessor()->SelectSprite(collection, spriteIndex);
}

// ---- properties ----

void zorpSpriteAnimator::set_PlayRate(float value)
{
    if (activeClip == nullptr)
        return;
    // A value of 0 or less selects the clip's own rate, which is why an active clip is needed. The
    // position counts frames, so a new rate changes the speed from here on without a jump. The
    // next Play sets the rate anew.
    playRate = value > 0.0f ? value : activeClip->framesPerSecond;
}

float zorpSpriteAnimator::get_ClipTimeSeconds()
{
    // Position 45 at rate 30 is 1.5 seconds. The position is not wrapped when a clip repeats, so
    // the time keeps growing, and a changed rate also changes the time reported for the same
    // position.
    return clipPosition / (playRate > 0.0f ? playRate : activeClip->framesPerSecond);
}

// Derived from the position, not from shownFrame, so it does not follow SetFrame, which leaves the
// position alone. The mappings are the same as in AdvanceFrames and have to change together with
// them.
int32_t zorpSpriteAnimator::get_CurrentFrame()
{
    zorpClip& clip = *activeClip;
    const int32_t t = WholePosition();
    const int32_t n = clip.FrameCount();
    switch (clip.wrap)
    {
    case zorpClipWrap::Repeat:
    case zorpClipWrap::RandomStartRepeat:
        return Mod(t, n);
    case zorpClipWrap::RepeatTail:
    {
        const int32_t loop = clip.loopFromFrame;
        // With 6 frames and loop 2, the frames from 2 to 5 repeat: position 7 gives 2 + 5 % 4 = 3.
        return t < loop ? t : loop + Mod(t - loop, n - loop);
    }
    case zorpClipWrap::PlayOnce:
        return t < n - 1 ? t : n - 1;
    case zorpClipWrap::BackAndForth:
    {
        // A round trip shows each end once, hence the period 2n - 2. With 4 frames it is 6, and
        // positions 0 to 5 give 0, 1, 2, 3, 2, 1. A single frame has no period and stays at 0.
        const int32_t m = n >= 2 ? Mod(t, 2 * n - 2) : 0;
        return m < n ? m : 2 * n - 2 - m;
    }
    case zorpClipWrap::FirstFrameOnly:
        return 0;
    // RandomStill arrives here too. Its position is the number of the drawn frame, so the result
    // is still that frame.
    default:
        OrvexEngine::Debug::LogError(
            String::FromUtf8(kUnexpectedWrap + std::to_string(static_cast<int32_t>(clip.wrap))),
            Ref<OrvexEngine::Object>(this));
        return Mod(t, n);
    }
}

// ---- clip look-up ----

Ref<zorpClip> zorpSpriteAnimator::ClipAtIndex(int32_t index)
{
    // Null can mean no library, an index out of range or an empty clip; get_StartClip passes it on
    // to its callers.
    return clipLibrary == nullptr ? nullptr : clipLibrary->ClipAt(index);
}

Ref<zorpClip> zorpSpriteAnimator::FindClip(Ref<String> name)
{
    return clipLibrary == nullptr ? nullptr : clipLibrary->FindClip(name);
}

int32_t zorpSpriteAnimator::IndexOfClip(Ref<String> name)
{
    return clipLibrary == nullptr ? -1 : clipLibrary->IndexOfClip(name);
}

Ref<zorpClip> zorpSpriteAnimator::FindClipOrLog(Ref<String> name)
{
    if (clipLibrary == nullptr)
    {
        OrvexEngine::Debug::LogError(String::FromUtf8(kNoLibrary), Ref<OrvexEngine::Object>(this));
        return nullptr;
    }
    Ref<zorpClip> clip = clipLibrary->FindClip(name);
    if (clip == nullptr)
        LogMissingClip(name);
    return clip;
}

void zorpSpriteAnimator::LogMissingClip(Ref<String> name)
{
    OrvexEngine::Debug::LogError(
        String::FromUtf8(kMissingClip + (name == nullptr ? std::string() : name->ToUtf8())));
}

void zorpSpriteAnimator::LogBadClipIndex(int32_t index)
{
    OrvexEngine::Debug::LogError(String::FromUtf8(kBadClipIndex + std::to_string(index)));
}

// ---- playback ----

void zorpSpriteAnimator::Play(float startTime)
{
    // The last clip stays active after a stop, so this plays it again; the start clip is used only
    // when none was active. If that is null too, the full Play deals with it.
    if (activeClip == nullptr)
        activeClip = get_StartClip();
    Play(activeClip, startTime);
}

void zorpSpriteAnimator::Play(Ref<String> name, float startTime)
{
    Ref<zorpClip> clip = FindClip(name);
    if (clip == nullptr)
    {
        // An unknown name leaves the running clip alone here. Play with a name only passes the
        // null clip on, which stops the animator and reports a completion.
        LogMissingClip(name);
        return;
    }
    Play(clip, startTime);
}

void zorpSpriteAnimator::PlayStartingAt(Ref<zorpClip> clip, int32_t frame)
{
    // The small addition keeps the position from rounding to just below the frame once Play
    // multiplies by the rate again: frame 7 gives about 7.001, which truncates to 7. It also makes
    // the start time of frame 0 nonzero, so a clip that is already playing restarts instead of
    // only taking the new rate.
    Play(clip, (static_cast<float>(frame) + 0.001f) / clip->framesPerSecond);
}

void zorpSpriteAnimator::PlayStartingAt(int32_t frame)
{
    if (activeClip == nullptr)
        activeClip = get_StartClip();
    PlayStartingAt(activeClip, frame);
}

void zorpSpriteAnimator::Play(Ref<zorpClip> clip, float startTime, float rate)
{
    if (clip == nullptr)
    {
        OrvexEngine::Debug::LogError(String::FromUtf8(kNullClip), Ref<OrvexEngine::Object>(this));
        // The handler gets the clip that was active until now, which can be null. Stop comes last,
        // so the animator ends up not playing whatever the handler did.
        FinishClip();
        Stop();
        return;
    }
    const float r = rate > 0.0f ? rate : clip->framesPerSecond;
    // Asking for the running clip again from time 0 changes only its rate, so callers can repeat
    // the request every frame without a restart. A paused clip keeps its Playing bit and counts as
    // running.
    if (startTime == 0.0f && get_Playing() && clip == activeClip)
    {
        playRate = r;
        return;
    }
    // State, clip and rate are set before a frame is shown, because ShowFrameAt can call a handler
    // that reads them. The Paused bit is left alone: a paused animator shows the starting frame
    // but does not move on.
    SetFlag(playState, zorpAnimatorState::Playing, true);
    activeClip = clip;
    playRate = r;
    if (clip->wrap == zorpClipWrap::FirstFrameOnly || clip->clipFrames == nullptr)
    {
        ShowFrameAt(*clip, 0.0f);
        Stop();
        return;
    }
    if (clip->wrap == zorpClipWrap::RandomStill || clip->wrap == zorpClipWrap::RandomStartRepeat)
    {
        // The drawn number becomes the position itself, so RandomStartRepeat carries on from that
        // frame; startTime has no effect for these two modes.
        const int32_t k = OrvexEngine::Random::RandomRangeInt(0, clip->FrameCount());
        ShowFrameAt(*clip, static_cast<float>(k));
        if (clip->wrap == zorpClipWrap::RandomStill)
        {
            // Forgets the frame just shown, so a later SetFrame draws even if it asks for the same
            // index.
            shownFrame = -1;
            Stop();
        }
        return;
    }
    // Seconds become frames: 0.5 seconds at rate 30 is position 15.
    const float p = r * startTime;
    const int32_t n = clip->FrameCount();
    if (clip->wrap == zorpClipWrap::PlayOnce && p >= r * static_cast<float>(n))
    {
        ShowFrameAt(*clip, static_cast<float>(n - 1));
        Stop();
        return;
    }
    ShowFrameAt(*clip, p);
}

void zorpSpriteAnimator::StopAndShowFirstFrame()
{
    if (activeClip != nullptr)
    {
        // Drawn without ShowFrame: no event fires, and clipPosition and shownFrame keep their
        // values.
        Ref<zorpClipFrame> first = activeClip->FrameAt(0);
        ShowFrameSprite(first->frameCollection, first->frameSpriteIndex);
    }
    Stop();
}

bool zorpSpriteAnimator::IsPlaying(Ref<String> name)
{
    return get_Playing() && activeClip != nullptr && String::op_Equality(activeClip->clipName, name);
}

// Changes the picture but not the position. If the clip is playing, the next advance finds a shown
// frame that differs from stillFrame and returns to the frame of the position.
void zorpSpriteAnimator::SetFrame(int32_t frame, bool fireEvent)
{
    if (activeClip == nullptr)
        activeClip = get_StartClip();
    if (activeClip == nullptr)
        return;
    const int32_t n = activeClip->FrameCount();
    const int32_t index = Mod(frame, n);
    ShowFrame(index);
    // The span after index - 1 up to index holds just this frame. Its event fires even if the
    // frame was already on show and ShowFrame did nothing.
    if (fireEvent && frame >= 0 && n > 0)
        FireEvents(index - 1, index, 1);
}

// A jump: it draws without comparing with shownFrame and fires only the event of the frame it
// lands on, not those of frames skipped. The clip needs at least one frame.
void zorpSpriteAnimator::ShowFrameAt(zorpClip& clip, float position)
{
    // The remembered window can belong to another clip or position, so the next advance has to map
    // its position afresh.
    stillFrame = kNoStillFrame;
    clipPosition = position;
    const int32_t index = Mod(WholePosition(), clip.FrameCount());
    Ref<zorpClipFrame> frame = clip.FrameAt(index);
    ShowFrameSprite(frame->frameCollection, frame->frameSpriteIndex);
    if (frame->firesEvent && FrameEvent != nullptr)
        FrameEvent->Invoke(Ref<zorpSpriteAnimator>(this), Ref<zorpClip>(&clip), index);
    shownFrame = index;
}

void zorpSpriteAnimator::ShowFrame(int32_t index)
{
    // Avoids selecting the same sprite again; -1 in shownFrame matches no frame and so forces a
    // draw.
    if (index == shownFrame)
        return;
    Ref<zorpClipFrame> frame = activeClip->FrameAt(index);
    ShowFrameSprite(frame->frameCollection, frame->frameSpriteIndex);
    shownFrame = index;
}

// Fires the events after last, up to and including next, in playing order: (2, 5, 1) visits 3, 4,
// 5 and (5, 2, -1) visits 4, 3, 2. Leaving last out keeps a frame from being reported twice by
// successive advances.
void zorpSpriteAnimator::FireEvents(int32_t last, int32_t next, int32_t direction)
{
    if (next == last || FrameEvent == nullptr)
        return;
    // Also guards the loop below, whose only exit is reaching next; walking in the wrong direction
    // would miss it.
    if (Sign(next - last) != Sign(direction))
        return;
    for (int32_t i = last + direction;; i += direction)
    {
        if (activeClip->FrameAt(i)->firesEvent)
            FrameEvent->Invoke(Ref<zorpSpriteAnimator>(this), activeClip, i);
        if (i == next)
            break;
    }
}

void zorpSpriteAnimator::FinishClip()
{
    // Cleared before the handler runs, so the frame of the finished clip no longer counts as
    // shown.
    shownFrame = -1;
    if (Completed != nullptr)
        Completed->Invoke(Ref<zorpSpriteAnimator>(this), activeClip);
}

void zorpSpriteAnimator::AdvanceFrames()
{
    zorpClip& clip = *activeClip;
    const zorpClipWrap wrap = clip.wrap;
    // RandomStill, FirstFrameOnly and values beyond the known modes have no frames to advance
    // through.
    if (wrap == zorpClipWrap::RandomStill ||
        static_cast<int32_t>(wrap) > static_cast<int32_t>(zorpClipWrap::RandomStartRepeat))
        return;
    const int32_t t = WholePosition();
    const int32_t n = clip.FrameCount();
    // Taken before ShowFrame overwrites it, since the event span starts at the old frame.
    int32_t prev = shownFrame;
    switch (wrap)
    {
    case zorpClipWrap::Repeat:
    case zorpClipWrap::RandomStartRepeat:
    {
        const int32_t f = Mod(t, n);
        ShowFrame(f);
        // A smaller frame means the clip wrapped, so the span is split at the end: with 4 frames,
        // going from 2 to position 5 fires 3, then 0 and 1.
        if (f < prev)
        {
            FireEvents(prev, n - 1, 1);
            prev = -1;
        }
        FireEvents(prev, f, 1);
        break;
    }
    case zorpClipWrap::RepeatTail:
    {
        const int32_t loop = clip.loopFromFrame;
        if (t < loop)
        {
            ShowFrame(t);
            FireEvents(prev, t, 1);
            break;
        }
        const int32_t f = loop + Mod(t - loop, n - loop);
        ShowFrame(f);
        // Three cases: entering the loop from the lead-in, moving forward inside it, and wrapping.
        // With 6 frames and loop 2, going from 4 to position 7 wraps to frame 3 and fires 5, then
        // 2 and 3; the lead-in frames 0 and 1 are not repeated.
        if (prev < loop)
        {
            FireEvents(prev, loop - 1, 1);
            FireEvents(loop - 1, f, 1);
        }
        else if (f >= prev)
            FireEvents(prev, f, 1);
        else
        {
            FireEvents(prev, n - 1, 1);
            FireEvents(loop - 1, f, 1);
        }
        break;
    }
    case zorpClipWrap::PlayOnce:
        // The clip completes at position n, not n - 1, so the last frame stays for its full time:
        // 4 frames at rate 10 end after 0.4 seconds.
        if (t < n)
        {
            ShowFrame(t);
            FireEvents(prev, t, 1);
            break;
        }
        ShowFrame(n - 1);
        // Stops before the handlers run, so a clip started from Completed keeps its Playing bit.
        Stop();
        FireEvents(prev, n - 1, 1);
        FinishClip();
        break;
    case zorpClipWrap::BackAndForth:
    {
        const int32_t m = n >= 2 ? Mod(t, 2 * n - 2) : 0;
        const int32_t f = m < n ? m : 2 * n - 2 - m;
        // A frame below the previous one means moving down; otherwise the half of the round trip
        // decides. With 4 frames, going from 3 to position 4 gives frame 2 and direction -1, so
        // only frame 2 is reported.
        const int32_t direction = f < prev ? -1 : (m < n ? 1 : -1);
        ShowFrame(f);
        FireEvents(prev, f, direction);
        break;
    }
    default:
        break;
    }
    // Only whole positions from 0 on: truncation toward zero makes the span
    // of a negative one (t - 1, t], and those fail before they get here.
    if (t >= 0 && t < INT32_MAX)
    {
        // Position 7.2 gives the window from 7 up to 8, so an advance to 7.9 returns inside
        // Advance while the same frame is shown.
        stillFrom = static_cast<float>(t);
        stillTo = static_cast<float>(t) + 1.0f;
        stillFrame = shownFrame;
    }
}

Ref<zorpSpriteAnimator> zorpSpriteAnimator::AddAnimator(OrvexEngine::GameObject* gameObject,
                                                        Ref<zorpSpriteAnimation> library, int32_t clipIndex)
{
    Ref<zorpSpriteAnimator> animator(gameObject->AddComponent<zorpSpriteAnimator>());
    animator->clipLibrary = library;
    // clipIndex chooses only the picture shown now; startClipIndex and activeClip are not set from
    // it, and no playback starts here. The game object must already have its sprite.
    Ref<zorpClipFrame> first = (*library->clips)[clipIndex]->FrameAt(0);
    animator->ShowFrameSprite(first->frameCollection, first->frameSpriteIndex);
    return animator;
}

// ---- engine entry points ----

void zorpSpriteAnimator::OnEnable()
{
    // Fills the sprite cache early, and switches the component off when there is no sprite to show
    // frames on.
    if (SpriteAccessor() == nullptr)
        set_enabled(false);
}

void zorpSpriteAnimator::Start()
{
    // A start clip that is null is handled by Play, which logs an error and reports a completion.
    if (autoPlay)
        Play(get_StartClip());
}

ZEMBLA_ENUM(zorpAnimatorState)
{
    c.Name("", "zorpAnimatorState").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpAnimatorCompletedHandler>& c)
{
    c.Name("", "zorpAnimatorCompletedHandler")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&zorpAnimatorCompletedHandler::Invoke>("Invoke",
                                                    zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(zorpAnimatorCompletedHandler);

void ZemblaDescribe(zembla::ClassBuilder<zorpAnimatorFrameEventHandler>& c)
{
    c.Name("", "zorpAnimatorFrameEventHandler")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&zorpAnimatorFrameEventHandler::Invoke>("Invoke",
                                                     zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(zorpAnimatorFrameEventHandler);

void ZemblaDescribe(zembla::ClassBuilder<zorpSpriteAnimator>& c)
{
    using A = zorpSpriteAnimator;
    constexpr uint32_t kSerialized = zembla::kFieldAttrPublic;
    // Playback state is described as private and not serialized although the C++ members are
    // public; the handlers below are public but not serialized either.
    constexpr uint32_t kState = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    constexpr uint32_t kHandler = zembla::kFieldAttrPublic | zembla::kFieldAttrNotSerialized;
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpSpriteAnimator").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, A, clipLibrary, kSerialized);
    ZEMBLA_FIELD(c, A, startClipIndex, kSerialized);
    ZEMBLA_FIELD(c, A, autoPlay, kSerialized);
    c.StaticField("sharedState", &A::sharedState, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, A, activeClip, kState);
    ZEMBLA_FIELD(c, A, clipPosition, kState);
    ZEMBLA_FIELD(c, A, playRate, kState);
    ZEMBLA_FIELD(c, A, shownFrame, kState);
    ZEMBLA_FIELD(c, A, Completed, kHandler);
    ZEMBLA_FIELD(c, A, FrameEvent, kHandler);
    // The still window is not described to the runtime: it is derived from the position, and
    // AdvanceFrames builds it again when needed.
    ZEMBLA_FIELD(c, A, playState, kState);
    ZEMBLA_FIELD(c, A, spriteCache, kState);
    c.Method<&A::OnEnable>("OnEnable", kMessage);
    c.Method<&A::Start>("Start", kMessage);
    c.Method<&A::Update>("Update", kMessage);
}
ZEMBLA_REGISTER(zorpSpriteAnimator);
} // namespace sprite_kit
