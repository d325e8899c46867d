#pragma once

// The sprite animation data: a clip is a list of frames, each naming a sprite
// of a collection (and optionally an event), played at a rate with a wrap
// mode; zorpSpriteAnimation is the clip library component that scenes
// reference. How clips play is the animator's (SpriteAnimator.h). Main thread
// only.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"

namespace sprite_kit
{
// What a clip does at the end of its frames.
enum class zorpClipWrap : int32_t
{
    Repeat = 0,
    RepeatTail = 1, // once to the end, then repeat from loopFromFrame
    PlayOnce = 2,   // stop on the last frame, the clip completes
    BackAndForth = 3,
    RandomStill = 4,       // one random frame, shown still
    RandomStartRepeat = 5, // start at a random frame, then repeat
    FirstFrameOnly = 6,
};
ZEMBLA_ENUM(zorpClipWrap);

class zorpClipFrame : public zembla::Object
{
    ZEMBLA_CLASS(zorpClipFrame, zembla::Object)
public:
    void Ctor();

    void CopyFrom(zembla::Ref<zorpClipFrame> source) { CopyFrom(source, true); }
    void CopyFrom(zembla::Ref<zorpClipFrame> source, bool withEvent);
    void CopyEventFrom(zembla::Ref<zorpClipFrame> source);
    void ClearEvent();

    zembla::Ref<zorpSpriteCollectionData> frameCollection;
    int32_t frameSpriteIndex;
    bool firesEvent;
    zembla::Ref<zembla::String> eventText;
    int32_t eventNumber;
    float eventValue;
};

class zorpClip : public zembla::Object
{
    ZEMBLA_CLASS(zorpClip, zembla::Object)
public:
    static constexpr const char* kDefaultClipName = "Unnamed Clip";

    void Ctor();
    void Ctor(zembla::Ref<zorpClip> source);

    // A deep copy: new frame objects (a missing frame stays missing); a
    // first-frame-only clip keeps one frame, with an error naming it.
    void CopyFrom(zembla::Ref<zorpClip> source);
    void Clear();
    bool IsEmpty();
    // The index error of the runtime outside the frames.
    zembla::Ref<zorpClipFrame> FrameAt(int32_t index) { return (*clipFrames)[index]; }
    // The number of frames; 0 without an array.
    int32_t FrameCount() const { return clipFrames == nullptr ? 0 : clipFrames->Length(); }

    zembla::Ref<zembla::String> clipName;
    ArrayRef<zembla::Ref<zorpClipFrame>> clipFrames;
    float framesPerSecond;
    int32_t loopFromFrame;
    zorpClipWrap wrap;
};

class zorpSpriteAnimation : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpSpriteAnimation, OrvexEngine::MonoBehaviour)
public:
    void Ctor();

    // The first clip of that name (ordinal), else null.
    zembla::Ref<zorpClip> FindClip(zembla::Ref<zembla::String> name);
    // Null for an index outside the clips or an empty clip.
    zembla::Ref<zorpClip> ClipAt(int32_t index);
    int32_t IndexOfClip(zembla::Ref<zembla::String> name);
    // By identity.
    int32_t IndexOfClip(zembla::Ref<zorpClip> clip);
    // The first clip that is not empty and whose first frame names a live
    // collection and a sprite index other than -1.
    zembla::Ref<zorpClip> FirstPlayableClip();

    ArrayRef<zembla::Ref<zorpClip>> clips;
};
} // namespace sprite_kit
