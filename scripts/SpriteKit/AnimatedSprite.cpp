/*
 * Hands playback to the animator component and turns the animator's delegates into the sprite's
 * own. Operations go through Animator(), which finds or adds the component, so callers need no
 * check of their own. While enabled, the sprite occupies the animator's Completed and FrameEvent
 * slots, and its two callbacks translate the arguments for completionHandler and
 * frameEventHandler. Playing and lookups use the library held by the animator; the sprite's
 * clipLibrary is copied there when Animator() adds one. The descriptions at the end register the
 * method names that OnEnable looks up.
 */
#include "scripts/SpriteKit/AnimatedSprite.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "scripts/SpriteKit/KitObjects.h"

namespace sprite_kit
{
using zembla::Ref;
using zembla::String;

void zorpAnimatedSpriteCompletedHandler::Invoke(Ref<zorpAnimatedSprite> sprite, int32_t clipIndex)
{
    // References go in as object pointers and the integer by address, in the order of the
    // parameters.
    void* arguments[] = {sprite.AsObject(), &clipIndex};
    InvokeWithArguments(arguments);
}

void zorpAnimatedSpriteFrameEventHandler::Invoke(Ref<zorpAnimatedSprite> sprite, Ref<zorpClip> clip,
                                                 Ref<zorpClipFrame> frame, int32_t frameIndex)
{
    void* arguments[] = {sprite.AsObject(), clip.AsObject(), frame.AsObject(), &frameIndex};
    InvokeWithArguments(arguments);
}

zorpSpriteAnimator* zorpAnimatedSprite::Animator()
{
    // A held animator that is no longer live is looked up again, so one destroyed or replaced
    // later is picked up by the next call.
    if (IsLive(animatorRef.Get()))
        return animatorRef.Get();
    animatorRef = GetComponent<zorpSpriteAnimator>();
    if (animatorRef == nullptr)
    {
        animatorRef = get_gameObject()->AddComponent<zorpSpriteAnimator>();
        // Copied only into an animator added here. One found on the game object keeps its own
        // library, start clip and auto-play, and later changes to this sprite's fields do not
        // reach it.
        animatorRef->clipLibrary = clipLibrary;
        animatorRef->startClipIndex = defaultClipIndex;
        animatorRef->autoPlay = autoPlay;
    }
    return animatorRef.Get();
}

void zorpAnimatedSprite::Play(float startTime)
{
    zorpSpriteAnimator* animator = Animator();
    // The clip comes from the animator, not from this sprite's defaultClipIndex, which is read
    // only when an animator is added.
    animator->Play(animator->get_StartClip(), startTime);
}

void zorpAnimatedSprite::PlayStartingAt(int32_t frame)
{
    zorpSpriteAnimator* animator = Animator();
    animator->PlayStartingAt(animator->get_StartClip(), frame);
}

int32_t zorpAnimatedSprite::GetClipIdByName(Ref<String> name)
{
    // The animator's library may differ from the clipLibrary field, for example after set_Library,
    // which writes to the animator alone.
    Ref<zorpSpriteAnimation> library = Animator()->clipLibrary;
    return IsLive(library.Get()) ? library->IndexOfClip(name) : -1;
}

Ref<zorpClip> zorpAnimatedSprite::GetClipByName(Ref<String> name)
{
    Ref<zorpSpriteAnimation> library = Animator()->clipLibrary;
    return IsLive(library.Get()) ? library->FindClip(name) : nullptr;
}

Ref<zorpAnimatedSprite> zorpAnimatedSprite::AddAnimatedSprite(OrvexEngine::GameObject* gameObject,
                                                              Ref<zorpSpriteAnimation> library,
                                                              int32_t clipIndex)
{
    Ref<zorpAnimatedSprite> sprite(gameObject->AddComponent<zorpAnimatedSprite>());
    // The library must be set, the index within its clips, and the clip must have a frame 0; none
    // of this is tested here. The index picks the image shown and is not stored as the default
    // clip.
    Ref<zorpClipFrame> first = (*library->clips)[clipIndex]->FrameAt(0);
    sprite->SelectSprite(first->frameCollection, first->frameSpriteIndex);
    // Kept in the field too, so that an animator added later in place of a destroyed one gets the
    // same library.
    sprite->clipLibrary = library;
    // The animator was made when the sprite was enabled, before the library
    // was known: it plays from the library too.
    sprite->set_Library(library);
    return sprite;
}

void zorpAnimatedSprite::OnAnimatorCompleted(Ref<zorpSpriteAnimator> animator, Ref<zorpClip> clip)
{
    if (completionHandler == nullptr)
        return;
    Ref<zorpSpriteAnimation> library = animator->clipLibrary;
    // The animator reports the clip itself, while the handler takes an index, so the clip is
    // looked up in the library that the animator holds now.
    const int32_t index = IsLive(library.Get()) ? library->IndexOfClip(clip) : -1;
    completionHandler->Invoke(Ref<zorpAnimatedSprite>(this), index);
}

void zorpAnimatedSprite::OnAnimatorFrameEvent(Ref<zorpSpriteAnimator> /*animator*/, Ref<zorpClip> clip,
                                              int32_t frameIndex)
{
    if (frameEventHandler == nullptr)
        return;
    // The animator supplies only the index; the frame is fetched from the clip here, and only when
    // there is a handler to receive it.
    frameEventHandler->Invoke(Ref<zorpAnimatedSprite>(this), clip, clip->FrameAt(frameIndex), frameIndex);
}

void zorpAnimatedSprite::OnEnable()
{
    // Both slots are assigned, not combined, so a delegate that other code put on the animator
    // before is replaced.
    zorpSpriteAnimator* animator = Animator();
    zembla::Class* self = zembla::ClassOf<zorpAnimatedSprite>();
    Ref<zembla::Object> target =
        Ref<zembla::Object>::FromObjectUnchecked(Ref<zorpAnimatedSprite>(this).AsObject());
    // The callback is found by name and parameter count, so both must agree with its declaration
    // and with the name registered in ZemblaDescribe below.
    animator->Completed = zembla::NewDelegate<zorpAnimatorCompletedHandler>(
        target, zembla::FindMethod(self, "OnAnimatorCompleted", 2, 1));
    animator->FrameEvent = zembla::NewDelegate<zorpAnimatorFrameEventHandler>(
        target, zembla::FindMethod(self, "OnAnimatorFrameEvent", 3, 1));
}

void zorpAnimatedSprite::OnDisable()
{
    zorpSpriteAnimator* animator = Animator();
    // Clears the slots whatever they hold, including a delegate assigned by other code since
    // OnEnable.
    animator->Completed = nullptr;
    animator->FrameEvent = nullptr;
}

void ZemblaDescribe(zembla::ClassBuilder<zorpAnimatedSpriteCompletedHandler>& c)
{
    c.Name("", "zorpAnimatedSpriteCompletedHandler")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&zorpAnimatedSpriteCompletedHandler::Invoke>("Invoke", zembla::kMethodAttrPublic |
                                                                        zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(zorpAnimatedSpriteCompletedHandler);

void ZemblaDescribe(zembla::ClassBuilder<zorpAnimatedSpriteFrameEventHandler>& c)
{
    c.Name("", "zorpAnimatedSpriteFrameEventHandler")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&zorpAnimatedSpriteFrameEventHandler::Invoke>("Invoke", zembla::kMethodAttrPublic |
                                                                         zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(zorpAnimatedSpriteFrameEventHandler);

void ZemblaDescribe(zembla::ClassBuilder<zorpAnimatedSprite>& c)
{
    using S = zorpAnimatedSprite;
    constexpr uint32_t kSerialized = zembla::kFieldAttrPublic;
    // Handlers are public but not serialized, so code has to assign them again after a scene is
    // loaded.
    constexpr uint32_t kHandler = zembla::kFieldAttrPublic | zembla::kFieldAttrNotSerialized;
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpAnimatedSprite").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, S, animatorRef, kSerialized);
    ZEMBLA_FIELD(c, S, clipLibrary, kSerialized);
    ZEMBLA_FIELD(c, S, defaultClipIndex, kSerialized);
    ZEMBLA_FIELD(c, S, autoPlay, kSerialized);
    ZEMBLA_FIELD(c, S, completionHandler, kHandler);
    ZEMBLA_FIELD(c, S, frameEventHandler, kHandler);
    c.Method<&S::OnAnimatorCompleted>("OnAnimatorCompleted", zembla::kMethodAttrPrivate);
    c.Method<&S::OnAnimatorFrameEvent>("OnAnimatorFrameEvent", zembla::kMethodAttrPrivate);
    c.Method<&S::OnEnable>("OnEnable", kMessage);
    c.Method<&S::OnDisable>("OnDisable", kMessage);
    c.Method<&S::Start>("Start", kMessage);
}
ZEMBLA_REGISTER(zorpAnimatedSprite);
} // namespace sprite_kit
