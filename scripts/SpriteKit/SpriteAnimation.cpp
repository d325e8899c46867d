/*
 * Holds the clip data that the animator plays, and copies, clears and searches it. A clip owns an
 * array of frame objects, and the library component owns an array of clips. Copying runs from the
 * clip down to its frames, so a copy can be edited without touching its source, while the sprite
 * collections stay shared. The look-ups scan the library from the front and answer null or -1 when
 * nothing fits. The descriptions at the end register the types and their fields with the runtime.
 */
#include "scripts/SpriteKit/SpriteAnimation.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Debug.h"
#include "scripts/SpriteKit/KitObjects.h"

namespace sprite_kit
{
using zembla::Array;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr const char* kCutClipStart = "The clip \"";
constexpr const char* kCutClipEnd = "\" shows its first frame only; its other frames are dropped";
} // namespace

void zorpClipFrame::Ctor()
{
    eventText = String::Empty();
}

// The collection is taken over as a reference, not cloned. Without the event, the target keeps the
// event fields it already had.
void zorpClipFrame::CopyFrom(Ref<zorpClipFrame> source, bool withEvent)
{
    frameCollection = source->frameCollection;
    frameSpriteIndex = source->frameSpriteIndex;
    if (withEvent)
        CopyEventFrom(source);
}

void zorpClipFrame::CopyEventFrom(Ref<zorpClipFrame> source)
{
    firesEvent = source->firesEvent;
    eventText = source->eventText;
    eventNumber = source->eventNumber;
    eventValue = source->eventValue;
}

void zorpClipFrame::ClearEvent()
{
    firesEvent = false;
    eventNumber = 0;
    eventValue = 0.0f;
    eventText = String::Empty();
}

void zorpClip::Ctor()
{
    clipName = String::FromUtf8(kDefaultClipName);
    clipFrames = Array<Ref<zorpClipFrame>>::New(0);
    framesPerSecond = 30.0f;
}

// The defaults are set first and then overwritten by the copy; source must not be null, because
// CopyFrom reads through it unchecked.
void zorpClip::Ctor(Ref<zorpClip> source)
{
    Ctor();
    CopyFrom(source);
}

void zorpClip::CopyFrom(Ref<zorpClip> source)
{
    clipName = source->clipName;
    // A null array stays null instead of becoming an empty one; FrameCount gives 0 for both.
    if (source->clipFrames == nullptr)
        clipFrames = nullptr;
    else
    {
        const int32_t count = source->clipFrames->Length();
        clipFrames = Array<Ref<zorpClipFrame>>::New(count);
        for (int32_t i = 0; i < count; ++i)
        {
            // A missing frame leaves its slot null instead of closing the gap, so frame indexes
            // and loopFromFrame mean the same in the copy as in the source.
            Ref<zorpClipFrame> from = (*source->clipFrames)[i];
            if (from == nullptr)
                continue;
            Ref<zorpClipFrame> frame = zembla::New<zorpClipFrame>();
            frame->CopyFrom(from);
            (*clipFrames)[i] = frame;
        }
    }
    framesPerSecond = source->framesPerSecond;
    loopFromFrame = source->loopFromFrame;
    wrap = source->wrap;
    // Runs after wrap and the frames are copied, as it tests the new values. A source with five
    // frames keeps its five; this copy is left with frame 0 alone.
    if (wrap == zorpClipWrap::FirstFrameOnly && FrameCount() >= 2)
    {
        // The length of an array is fixed, so shortening takes a new one. It takes over the frame
        // object copied above, without a second copy.
        ArrayRef<Ref<zorpClipFrame>> first = Array<Ref<zorpClipFrame>>::New(1);
        (*first)[0] = (*clipFrames)[0];
        clipFrames = first;
        OrvexEngine::Debug::LogError(String::FromUtf8(
            kCutClipStart + (clipName == nullptr ? std::string() : clipName->ToUtf8()) + kCutClipEnd));
    }
}

// Unlike the constructor, this leaves an empty name and not the default one, so a cleared clip
// counts as empty by its name as well as by its lack of frames.
void zorpClip::Clear()
{
    clipName = String::Empty();
    clipFrames = Array<Ref<zorpClipFrame>>::New(0);
    framesPerSecond = 30.0f;
    loopFromFrame = 0;
    wrap = zorpClipWrap::Repeat;
}

// One of the two is enough: a clip with frames but an empty name is also empty, so ClipAt and
// FirstPlayableClip pass over it.
bool zorpClip::IsEmpty()
{
    return String::op_Equality(clipName, String::Empty()) || FrameCount() == 0;
}

void zorpSpriteAnimation::Ctor()
{
    clips = Array<Ref<zorpClip>>::New(0);
}

// Does not filter out empty clips, as ClipAt does. When two clips share a name, the later one can
// be reached only by index or by identity.
Ref<zorpClip> zorpSpriteAnimation::FindClip(Ref<String> name)
{
    for (int32_t i = 0, n = LengthOf(clips); i < n; ++i)
        if (String::op_Equality((*clips)[i]->clipName, name))
            return (*clips)[i];
    return nullptr;
}

// The range tests must stay in front of the element access. An index that IndexOfClip returned can
// still give null here, when that clip is empty.
Ref<zorpClip> zorpSpriteAnimation::ClipAt(int32_t index)
{
    if (index < 0 || index >= LengthOf(clips) || (*clips)[index]->IsEmpty())
        return nullptr;
    return (*clips)[index];
}

int32_t zorpSpriteAnimation::IndexOfClip(Ref<String> name)
{
    for (int32_t i = 0, n = LengthOf(clips); i < n; ++i)
        if (String::op_Equality((*clips)[i]->clipName, name))
            return i;
    return -1;
}

// Compares references, so a copy of a library clip gives -1 even with an equal name and equal
// frames.
int32_t zorpSpriteAnimation::IndexOfClip(Ref<zorpClip> clip)
{
    for (int32_t i = 0, n = LengthOf(clips); i < n; ++i)
        if ((*clips)[i] == clip)
            return i;
    return -1;
}

Ref<zorpClip> zorpSpriteAnimation::FirstPlayableClip()
{
    for (int32_t i = 0, n = LengthOf(clips); i < n; ++i)
    {
        Ref<zorpClip> clip = (*clips)[i];
        if (clip->IsEmpty())
            continue;
        // Frame 0 exists because IsEmpty has ruled out a clip without frames, but its slot can be
        // null. Later frames are not looked at.
        Ref<zorpClipFrame> first = clip->FrameAt(0);
        if (first != nullptr && IsLive(first->frameCollection.Get()) && first->frameSpriteIndex != -1)
            return clip;
    }
    return nullptr;
}

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
constexpr uint32_t kSerializable = zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable;
} // namespace

ZEMBLA_ENUM(zorpClipWrap)
{
    c.Name("", "zorpClipWrap").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpClipFrame>& c)
{
    using F = zorpClipFrame;
    c.Name("", "zorpClipFrame").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, F, frameCollection, kPublic);
    ZEMBLA_FIELD(c, F, frameSpriteIndex, kPublic);
    ZEMBLA_FIELD(c, F, firesEvent, kPublic);
    ZEMBLA_FIELD(c, F, eventText, kPublic);
    ZEMBLA_FIELD(c, F, eventNumber, kPublic);
    ZEMBLA_FIELD(c, F, eventValue, kPublic);
}
ZEMBLA_REGISTER(zorpClipFrame);

void ZemblaDescribe(zembla::ClassBuilder<zorpClip>& c)
{
    using C = zorpClip;
    c.Name("", "zorpClip").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, C, clipName, kPublic);
    ZEMBLA_FIELD(c, C, clipFrames, kPublic);
    ZEMBLA_FIELD(c, C, framesPerSecond, kPublic);
    ZEMBLA_FIELD(c, C, loopFromFrame, kPublic);
    ZEMBLA_FIELD(c, C, wrap, kPublic);
}
ZEMBLA_REGISTER(zorpClip);

void ZemblaDescribe(zembla::ClassBuilder<zorpSpriteAnimation>& c)
{
    c.Name("", "zorpSpriteAnimation").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, zorpSpriteAnimation, clips, kPublic);
}
ZEMBLA_REGISTER(zorpSpriteAnimation);
} // namespace sprite_kit
