/*
 * Fades, tints and moves one object whose visible items sit in four lists: sprites, text meshes,
 * renderer objects and texts. FadeIn and FadeOut start one coroutine per non-empty list, and the
 * tweens drive the object's own transform from a curve. Each list and each kind of tween is a
 * channel with a stop flag, an idle flag and a run record. A new request raises stop, waits until
 * the channel is idle or abandoned, then takes it with a fresh token. Init must run before a fade,
 * since it sizes the arrays that hold the start alphas.
 */
#include "scripts/sky/FadeTweenEffect.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Physics.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/Time.h"
#include "scripts/sky/SkyConstants.h"

#include <type_traits>

namespace app_scripts
{
using OrvexEngine::Collider;
using OrvexEngine::Color;
using OrvexEngine::GameObject;
using OrvexEngine::Mathf;
using OrvexEngine::Renderer;
using OrvexEngine::Vector3;
using sprite_kit::zorpBaseSprite;
using zembla::IEnumerator;
using zembla::Ref;

namespace
{
// The alpha every item takes while dimmed.
constexpr float kDimAlpha = 0.3f;

using sprite_kit::zorpTextMesh;
using text_kit::TextKitBase;

// The object needs a Renderer, as the callers use the result without a check.
Ref<Renderer> RendererOf(const Ref<GameObject>& item)
{
    return Ref<Renderer>(item->GetComponent<Renderer>());
}

// A kit text's renderer is the one on its object.
Ref<Renderer> RendererOf(const Ref<TextKitBase>& item)
{
    return RendererOf(Ref<GameObject>(item->get_gameObject()));
}

// These ItemColour and SetItemColour overloads give the four item types one interface, which lets
// the list templates below serve them all.
Color ItemColour(const Ref<GameObject>& item)
{
    return RendererOf(item)->get_material()->get_color();
}

void SetItemColour(const Ref<GameObject>& item, Color colour)
{
    RendererOf(item)->get_material()->set_color(colour);
}

Color ItemColour(const Ref<zorpBaseSprite>& item)
{
    return item->get_TintColor();
}

void SetItemColour(const Ref<zorpBaseSprite>& item, Color colour)
{
    item->set_TintColor(colour);
}

Color ItemColour(const Ref<zorpTextMesh>& item)
{
    return item->get_Color();
}

void SetItemColour(const Ref<zorpTextMesh>& item, Color colour)
{
    item->set_Color(colour);
}

Color ItemColour(const Ref<TextKitBase>& item)
{
    return item->get_color();
}

void SetItemColour(const Ref<TextKitBase>& item, Color colour)
{
    item->set_color(colour);
}

// Red, green and blue are kept: (0.2, 0.4, 0.6, 1) with alpha 0 becomes (0.2, 0.4, 0.6, 0).
template <class T> void SetItemAlpha(const Ref<T>& item, float alpha)
{
    Color colour = ItemColour(item);
    colour.a = alpha;
    SetItemColour(item, colour);
}

// A renderer object's alpha: its renderer and material looked up once for the
// read and the write.
void SetItemAlpha(const Ref<GameObject>& item, float alpha)
{
    const Ref<OrvexEngine::Material> material = RendererOf(item)->get_material();
    Color colour = material->get_color();
    colour.a = alpha;
    material->set_color(colour);
}

// The text and renderer-object fades switch the items' renderers; the sprite
// and text-mesh fades leave them alone.
template <class T>
constexpr bool kFadeSwitchesRenderers = std::is_same_v<T, GameObject> || std::is_same_v<T, TextKitBase>;

// Every item of the list, last to first, gets this colour.
template <class T> void SetListColour(const Ref<zembla::Array<Ref<T>>>& items, Color colour)
{
    for (int32_t i = items->Length() - 1; i >= 0; --i)
        SetItemColour((*items)[i], colour);
}

// Every item of the list, last to first, gets its own colour with this alpha.
template <class T> void SetListAlpha(const Ref<zembla::Array<Ref<T>>>& items, float alpha)
{
    for (int32_t i = items->Length() - 1; i >= 0; --i)
        SetItemAlpha((*items)[i], alpha);
}

// Every item of the list, last to first, gets these red, green and blue: one
// colour write per channel, each over the colour the last one left.
template <class T>
void SetListRGB(const Ref<zembla::Array<Ref<T>>>& items, float red, float green, float blue)
{
    for (int32_t i = items->Length() - 1; i >= 0; --i)
    {
        const Ref<T>& item = (*items)[i];
        // Alpha is never assigned here, so an item in mid-fade keeps its current transparency.
        Color colour = ItemColour(item);
        colour.r = red;
        SetItemColour(item, colour);
        colour = ItemColour(item);
        colour.g = green;
        SetItemColour(item, colour);
        colour = ItemColour(item);
        colour.b = blue;
        SetItemColour(item, colour);
    }
}

// The colour of the list's last item, when it has one.
template <class T> bool LastColour(const Ref<zembla::Array<Ref<T>>>& items, Color& colour)
{
    // On an empty list the colour is left untouched, so a caller can try one list after another on
    // the same variable.
    const int32_t count = items->Length();
    if (count == 0)
        return false;
    colour = ItemColour((*items)[count - 1]);
    return true;
}
} // namespace

void FadeTweenEffect::Ctor()
{
    // The scene data fills the lists; one the object does not use is empty.
    sprites = zembla::Array<Ref<zorpBaseSprite>>::New(0);
    textMeshes = zembla::Array<Ref<zorpTextMesh>>::New(0);
    rendererObjects = zembla::Array<Ref<GameObject>>::New(0);
    texts = zembla::Array<Ref<TextKitBase>>::New(0);
    startHidden = true;
    // Channels begin idle so that the first request on each takes it without waiting a frame.
    textFadeIdle = true;
    textMeshFadeIdle = true;
    rendererFadeIdle = true;
    spriteFadeIdle = true;
    scaleIdle = true;
    moveYIdle = true;
    moveXIdle = true;
    settleScaleIdle = true;
    rotateIdle = true;
}

void FadeTweenEffect::Awake()
{
    Init();
}

void FadeTweenEffect::Init()
{
    // FadeList uses one index for a list and its start alphas, so a list that grows after this
    // needs Init again before it is faded.
    textMeshStartAlpha = zembla::Array<float>::New(textMeshes->Length());
    rendererStartAlpha = zembla::Array<float>::New(rendererObjects->Length());
    spriteStartAlpha = zembla::Array<float>::New(sprites->Length());
    textStartAlpha = zembla::Array<float>::New(texts->Length());
    if (startHidden)
        HideNow();
}

// Writes directly rather than through a fade, so the object is hidden when the call returns. The
// isShown flag is not changed.
void FadeTweenEffect::HideNow()
{
    SetListAlpha(rendererObjects, 0.0f);
    if (textMeshes->Length() > 0)
        SetTextMeshAlpha(0.0f);
    SetListAlpha(sprites, 0.0f);
    SetListAlpha(texts, 0.0f);
    SetRenderersAndColliders(false);
}

void FadeTweenEffect::FadeIn(float duration)
{
    // Has to come along with the fade: sprite and text-mesh fades only change alpha, so after
    // HideNow those items would reach alpha 1 with their renderers still off. It also turns back
    // on the colliders that FadeOut disabled.
    SetVisible(true);
    StartFade(duration, 1.0f);
    isShown = true;
    autoHidden = false;
}

// Leaves colliders alone, and the renderers of sprites and text meshes too. Texts and renderer
// objects still get their renderers enabled by the fade itself.
void FadeTweenEffect::FadeInAlphaOnly(float duration)
{
    StartFade(duration, 1.0f);
    isShown = true;
    autoHidden = false;
}

void FadeTweenEffect::FadeOut(float duration)
{
    StartFade(duration, 0.0f);
    // Colliders go off at once, not at the end of the fade, so the object stops taking hits while
    // it is still visible.
    SetCollidersEnabled(false);
    isShown = false;
}

// autoHidden makes this act once per hiding: after a FadeOut the first call switches everything
// off and later calls return early, until a fade in clears the flag. It does not wait for a
// running fade out to end.
void FadeTweenEffect::HideUnlessShown()
{
    if (isShown || autoHidden)
        return;
    autoHidden = true;
    SetVisible(false);
}

// Immediate, with no change to renderers or to isShown. A fade in progress overwrites it at its
// next step, because that works from the alphas it recorded at its start.
void FadeTweenEffect::SetAlpha(float alpha)
{
    SetListAlpha(sprites, alpha);
    SetListAlpha(textMeshes, alpha);
    SetListAlpha(rendererObjects, alpha);
    SetListAlpha(texts, alpha);
}

void FadeTweenEffect::SetVisible(bool on)
{
    SetRenderersAndColliders(on);
}

void FadeTweenEffect::SetOwnColliderEnabled(bool on)
{
    // The object may have no collider of its own, in which case this does nothing.
    if (Collider* own = GetComponent<Collider>())
        own->set_enabled(on);
}

void FadeTweenEffect::SetCollidersEnabled(bool on)
{
    SetOwnColliderEnabled(on);
    Ref<OrvexEngine::ManagedArray<Collider>> colliders(GetComponentsInChildren<Collider>());
    for (int32_t i = colliders->Length() - 1; i >= 0; --i)
        (*colliders)[i]->set_enabled(on);
}

// Replaces alpha as well as the tint; SetRGB is the one that keeps each item's alpha.
void FadeTweenEffect::SetColour(float red, float green, float blue, float alpha)
{
    if (debugLog)
        print(zembla::String::FromUtf16(kFadeDebugMessage));
    const Color colour(red, green, blue, alpha);
    SetListColour(sprites, colour);
    SetListColour(texts, colour);
    SetListColour(textMeshes, colour);
    SetListColour(rendererObjects, colour);
}

void FadeTweenEffect::SetRGB(float red, float green, float blue)
{
    if (debugLog)
        print(zembla::String::FromUtf16(kFadeDebugMessage));
    SetListRGB(sprites, red, green, blue);
    SetListRGB(texts, red, green, blue);
    SetListRGB(textMeshes, red, green, blue);
    SetListRGB(rendererObjects, red, green, blue);
}

// The first non-empty list in the order sprites, texts, text meshes, renderer objects decides, by
// its last item. With all four empty the result is (0, 0, 0, 0).
Color FadeTweenEffect::GetColour()
{
    Color colour(0.0f, 0.0f, 0.0f, 0.0f);
    if (!LastColour(sprites, colour) && !LastColour(texts, colour) && !LastColour(textMeshes, colour))
        LastColour(rendererObjects, colour);
    return colour;
}

Ref<IEnumerator> FadeTweenEffect::TintTextMeshes(float red, float green, float blue, float alpha)
{
    // The tint is written before the yield, so one step of the coroutine is enough to apply it.
    SetListColour(textMeshes, Color(red, green, blue, alpha));
    co_yield nullptr;
}

// Sets 0.3 outright, whatever the alpha was, and keeps no record of the old value; a later fade or
// alpha call has to bring it back.
Ref<IEnumerator> FadeTweenEffect::Dim()
{
    SetListAlpha(sprites, kDimAlpha);
    SetListAlpha(texts, kDimAlpha);
    SetListAlpha(textMeshes, kDimAlpha);
    SetListAlpha(rendererObjects, kDimAlpha);
    co_yield nullptr;
}

// Ends in the same state as SetAlpha, but reaches the text meshes through SetTextMeshAlpha.
void FadeTweenEffect::ApplyAlpha(float alpha)
{
    SetListAlpha(rendererObjects, alpha);
    if (textMeshes->Length() > 0)
        SetTextMeshAlpha(alpha);
    SetListAlpha(sprites, alpha);
    SetListAlpha(texts, alpha);
}

void FadeTweenEffect::SetTextMeshAlpha(float alpha)
{
    SetListAlpha(textMeshes, alpha);
}

// The four fades run independently, each on its own channel. An empty list starts no coroutine and
// leaves its channel untouched.
void FadeTweenEffect::StartFade(float duration, float alpha)
{
    if (rendererObjects->Length() > 0)
        StartCoroutine(FadeRenderers(duration, alpha));
    if (sprites->Length() > 0)
        StartCoroutine(FadeSprites(duration, alpha));
    if (textMeshes->Length() > 0)
        StartCoroutine(FadeTextMeshes(duration, alpha));
    if (texts->Length() > 0)
        StartCoroutine(FadeTexts(duration, alpha));
}

// With a last step in frame 100 the channel still counts as busy in frame 101, as the run may not
// have had its turn yet, and becomes free in frame 102. Without this, a run whose coroutine was
// cut off would block its channel for good.
bool FadeTweenEffect::ChannelFree(bool& idle, const ChannelRun& run)
{
    if (idle)
        return true;
    // A live run steps once a frame; one that stepped in neither this frame
    // nor the last was abandoned and marks the channel idle no more.
    if (OrvexEngine::Time::get_frameCount() - run.lastStepFrame > 1)
        idle = true;
    return idle;
}

// Stop is cleared here because the new run raised it itself to end the old one, and would
// otherwise quit at once. The token counter is shared by all channels, so no two runs hold the
// same number.
int32_t FadeTweenEffect::TakeChannel(bool& stop, bool& idle, ChannelRun& run)
{
    stop = false;
    idle = false;
    run.token = ++m_LastToken;
    run.lastStepFrame = OrvexEngine::Time::get_frameCount();
    return run.token;
}

// False means another run has taken the channel. The caller must then leave without touching the
// flags, which belong to the new holder. Otherwise the call also records the step that keeps the
// channel from looking abandoned.
bool FadeTweenEffect::StillHolds(ChannelRun& run, int32_t token)
{
    if (run.token != token)
        return false;
    run.lastStepFrame = OrvexEngine::Time::get_frameCount();
    return true;
}

// One body for all four lists: the member pointers select the list, its start alphas and its
// channel. They are followed anew at each use, so flags changed by other requests are seen after
// every yield.
template <class T>
Ref<IEnumerator> FadeTweenEffect::FadeList(Ref<zembla::Array<Ref<T>>> FadeTweenEffect::*list,
                                           Ref<zembla::Array<float>> FadeTweenEffect::*startAlpha,
                                           bool FadeTweenEffect::*stop, bool FadeTweenEffect::*idle,
                                           ChannelRun FadeTweenEffect::*run, float duration, float alpha)
{
    // Raised once only. If two requests wait, the first to find the channel free takes it and
    // clears stop, and the other waits until that run ends, is stopped by a later request or is
    // abandoned.
    this->*stop = true;
    while (!ChannelFree(this->*idle, this->*run))
        co_yield nullptr;
    const int32_t token = TakeChannel(this->*stop, this->*idle, this->*run);
    // Recorded after the channel is taken, so the fade goes on from where the stopped one left
    // off: a fade in cut at 0.4 fades out from 0.4, with no jump.
    for (int32_t i = (this->*list)->Length() - 1; i >= 0; --i)
    {
        const Ref<T>& item = (*(this->*list))[i];
        (*(this->*startAlpha))[i] = ItemColour(item).a;
        if constexpr (kFadeSwitchesRenderers<T>)
            RendererOf(item)->set_enabled(true);
    }
    float remaining = duration;
    while (remaining > 0.0f && !(this->*stop))
    {
        // Blend runs from 1 down towards 0, from the start alpha to the target. Fading from 1 to 0
        // over 0.2 s with 0.05 s left gives 0.25, so alpha 0.25. A duration of 0 never gets here,
        // which avoids the division.
        const float blend = remaining / duration;
        for (int32_t i = (this->*list)->Length() - 1; i >= 0; --i)
            SetItemAlpha((*(this->*list))[i], Mathf::Lerp(alpha, (*(this->*startAlpha))[i], blend));
        remaining -= OrvexEngine::Time::get_deltaTime();
        co_yield nullptr;
        // Checked straight after the yield, before anything is written, so a run that lost its
        // channel cannot disturb the new one.
        if (!StillHolds(this->*run, token))
            co_return;
    }
    // Sprites and text meshes faded out stay enabled at alpha 0.
    if (!(this->*stop))
    {
        // The last step stops short of the target, so the exact value is written here. A stopped
        // run skips this and leaves its alpha for the next run to start from.
        for (int32_t i = (this->*list)->Length() - 1; i >= 0; --i)
        {
            const Ref<T>& item = (*(this->*list))[i];
            SetItemAlpha(item, alpha);
            if constexpr (kFadeSwitchesRenderers<T>)
            {
                // An exact comparison works because alpha is the requested value, not a computed
                // one. A fade to 0.3, say, leaves the renderers on.
                if (alpha == 0.0f)
                    RendererOf(item)->set_enabled(false);
            }
        }
    }
    // Set after a stop too, since this is what lets the waiting request in.
    this->*idle = true;
}

// The list, start alphas, flags and run record passed together must belong to the same channel. A
// mix would let two fades write the same items.
Ref<IEnumerator> FadeTweenEffect::FadeTexts(float duration, float alpha)
{
    return FadeList(&FadeTweenEffect::texts, &FadeTweenEffect::textStartAlpha, &FadeTweenEffect::textFadeStop,
                    &FadeTweenEffect::textFadeIdle, &FadeTweenEffect::m_TextFadeRun, duration, alpha);
}

Ref<IEnumerator> FadeTweenEffect::FadeTextMeshes(float duration, float alpha)
{
    return FadeList(&FadeTweenEffect::textMeshes, &FadeTweenEffect::textMeshStartAlpha,
                    &FadeTweenEffect::textMeshFadeStop, &FadeTweenEffect::textMeshFadeIdle,
                    &FadeTweenEffect::m_TextMeshFadeRun, duration, alpha);
}

Ref<IEnumerator> FadeTweenEffect::FadeRenderers(float duration, float alpha)
{
    return FadeList(&FadeTweenEffect::rendererObjects, &FadeTweenEffect::rendererStartAlpha,
                    &FadeTweenEffect::rendererFadeStop, &FadeTweenEffect::rendererFadeIdle,
                    &FadeTweenEffect::m_RendererFadeRun, duration, alpha);
}

Ref<IEnumerator> FadeTweenEffect::FadeSprites(float duration, float alpha)
{
    return FadeList(&FadeTweenEffect::sprites, &FadeTweenEffect::spriteStartAlpha,
                    &FadeTweenEffect::spriteFadeStop, &FadeTweenEffect::spriteFadeIdle,
                    &FadeTweenEffect::m_SpriteFadeRun, duration, alpha);
}

// The scale is curve value * amplitude + offset on all three axes. This and SettleScaleTween write
// the same local scale on separate channels, so neither stops the other.
Ref<IEnumerator> FadeTweenEffect::ScaleTween(Curve curve, float offset, float duration, float amplitude)
{
    return Tween(kScaleTween, curve, offset, duration, amplitude, Vector3());
}

// The result is an absolute local y, not a shift from the current one: offset 2, amplitude 0.5 and
// a curve value of 1 give y = 2.5.
Ref<IEnumerator> FadeTweenEffect::MoveYTween(Curve curve, float offset, float duration, float amplitude)
{
    return Tween(kMoveYTween, curve, offset, duration, amplitude, Vector3());
}

Ref<IEnumerator> FadeTweenEffect::MoveXTween(Curve curve, float offset, float duration, float amplitude)
{
    return Tween(kMoveXTween, curve, offset, duration, amplitude, Vector3());
}

// Differs from ScaleTween in that it finishes on the curve's value at 1, even when stopped early,
// and in that several requests may wait.
Ref<IEnumerator> FadeTweenEffect::SettleScaleTween(Curve curve, float offset, float duration, float amplitude)
{
    return Tween(kSettleScaleTween, curve, offset, duration, amplitude, Vector3());
}

// The curve's value multiplies each angle: at 0.5 a z of 90 gives 45. The object is turned back to
// zero rotation at the end.
Ref<IEnumerator> FadeTweenEffect::RotateTween(Curve curve, float duration, float x, float y, float z)
{
    return Tween(kRotateTween, curve, 0.0f, duration, 1.0f, Vector3(x, y, z));
}

void FadeTweenEffect::ApplyTween(TweenKind kind, float value, Vector3 axis)
{
    Ref<OrvexEngine::Transform> moved = get_transform();
    switch (kind)
    {
    case kScaleTween:
    case kSettleScaleTween:
        moved->set_localScale(Vector3(value, value, value));
        break;
    case kMoveYTween:
    case kMoveXTween:
    {
        // The current position is read at each step and one axis replaced, so x and y tweens can
        // run at the same time.
        Vector3 position = moved->get_localPosition();
        (kind == kMoveYTween ? position.y : position.x) = value;
        moved->set_localPosition(position);
        break;
    }
    case kRotateTween:
        // The base rotation is zero.
        moved->set_localEulerAngles(Vector3(value * axis.x, value * axis.y, value * axis.z));
        break;
    // This is the number of kinds, used to size the table in Tween, and moves nothing.
    case kTweenKinds:
        break;
    }
}

// Uses the same handover as FadeList, but on the object's transform. The kind selects both the
// channel and, in ApplyTween, what is written.
Ref<IEnumerator> FadeTweenEffect::Tween(TweenKind kind, Curve curve, float offset, float duration,
                                        float amplitude, Vector3 axis)
{
    struct Flags
    {
        bool FadeTweenEffect::*stop;
        bool FadeTweenEffect::*idle;
        bool FadeTweenEffect::*waiting;
    };
    // Indexed by kind, so the rows must stay in the order of the enum. A null waiting flag marks a
    // channel where any number of requests may queue.
    static constexpr Flags kFlags[kTweenKinds] = {
        {&FadeTweenEffect::scaleStop, &FadeTweenEffect::scaleIdle, &FadeTweenEffect::scaleWaiting},
        {&FadeTweenEffect::moveYStop, &FadeTweenEffect::moveYIdle, nullptr},
        {&FadeTweenEffect::moveXStop, &FadeTweenEffect::moveXIdle, nullptr},
        {&FadeTweenEffect::settleScaleStop, &FadeTweenEffect::settleScaleIdle, nullptr},
        {&FadeTweenEffect::rotateStop, &FadeTweenEffect::rotateIdle, &FadeTweenEffect::rotateWaiting},
    };
    // These refer to fields of the effect, so a stop raised by another request is visible here
    // after a yield.
    bool& stop = this->*kFlags[kind].stop;
    bool& idle = this->*kFlags[kind].idle;
    bool* waiting = kFlags[kind].waiting != nullptr ? &(this->*kFlags[kind].waiting) : nullptr;
    ChannelRun& run = m_TweenRuns[kind];

    // At most one request waits on the scale and rotate channels.
    if (waiting != nullptr && *waiting)
        co_return;
    stop = true;
    while (!ChannelFree(idle, run))
    {
        // While this is set, further requests on the channel return at once and are dropped, not
        // queued.
        if (waiting != nullptr)
            *waiting = true;
        co_yield nullptr;
    }
    const int32_t token = TakeChannel(stop, idle, run);
    // Cleared once the channel is held, so that a new request can wait in turn and stop this run.
    if (waiting != nullptr)
        *waiting = false;
    float elapsed = 0.0f;
    // t is taken before the frame time is added: it stays below 1.
    while (!(elapsed >= duration) && !stop)
    {
        // The first step has t = 0 and applies the start of the curve; with a duration of 0.45 and
        // 0.09 elapsed, t is 0.2. A duration of 0 skips the loop, so nothing is divided by zero.
        const float t = elapsed / duration;
        elapsed += OrvexEngine::Time::get_deltaTime();
        ApplyTween(kind, curve->Evaluate(t) * amplitude + offset, axis);
        co_yield nullptr;
        // Returning here also skips the resting values below, which would otherwise overwrite the
        // new run's first steps.
        if (!StillHolds(run, token))
            co_return;
    }
    // The settle and rotate channels end at their rest, also when stopped.
    if (kind == kSettleScaleTween)
        ApplyTween(kind, curve->Evaluate(1.0f) * amplitude + offset, axis);
    else if (kind == kRotateTween)
        ApplyTween(kind, 0.0f, axis);
    // Scale and move tweens keep the value of their last step, taken at a t below 1, so their
    // curves should be nearly flat at the end if the exact final value matters.
    idle = true;
}

// Changes only the enabled switches, not alpha, so items shown this way appear with whatever alpha
// they last had.
void FadeTweenEffect::SetRenderersAndColliders(bool on)
{
    // The object's own renderer and collider, then every renderer and every
    // collider of the object and its active descendants.
    if (Renderer* own = GetComponent<Renderer>())
        own->set_enabled(on);
    SetOwnColliderEnabled(on);
    Ref<OrvexEngine::ManagedArray<Renderer>> renderers(GetComponentsInChildren<Renderer>());
    for (int32_t i = renderers->Length() - 1; i >= 0; --i)
        (*renderers)[i]->set_enabled(on);
    SetCollidersEnabled(on);
}

// The coroutine bodies FadeList and Tween are not registered; only their named wrappers are.
void ZemblaDescribe(zembla::ClassBuilder<FadeTweenEffect>& c)
{
    c.Name("", "FadeTweenEffect").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
#define FADE_FIELD(name) ZEMBLA_FIELD(c, FadeTweenEffect, name, zembla::kFieldAttrPublic)
// The registered name is the C++ name turned into a string, so renaming a method also changes the
// name it is known by at run time.
#define FADE_METHOD(name)                                                                                    \
    c.Method<&FadeTweenEffect::name>(#name, zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual)
    FADE_FIELD(debugLog);
    FADE_FIELD(startHidden);
    FADE_FIELD(isShown);
    FADE_FIELD(autoHidden);
    FADE_FIELD(sprites);
    FADE_FIELD(textMeshes);
    FADE_FIELD(textMeshStartAlpha);
    FADE_FIELD(rendererStartAlpha);
    FADE_FIELD(spriteStartAlpha);
    FADE_FIELD(rendererObjects);
    FADE_FIELD(texts);
    FADE_FIELD(textStartAlpha);
    FADE_FIELD(textFadeStop);
    FADE_FIELD(textFadeIdle);
    FADE_FIELD(textMeshFadeStop);
    FADE_FIELD(textMeshFadeIdle);
    FADE_FIELD(rendererFadeStop);
    FADE_FIELD(rendererFadeIdle);
    FADE_FIELD(spriteFadeStop);
    FADE_FIELD(spriteFadeIdle);
    FADE_FIELD(scaleStop);
    FADE_FIELD(scaleIdle);
    FADE_FIELD(scaleWaiting);
    FADE_FIELD(moveYStop);
    FADE_FIELD(moveYIdle);
    FADE_FIELD(moveXStop);
    FADE_FIELD(moveXIdle);
    FADE_FIELD(settleScaleStop);
    FADE_FIELD(settleScaleIdle);
    FADE_FIELD(rotateStop);
    FADE_FIELD(rotateIdle);
    FADE_FIELD(rotateWaiting);
    FADE_METHOD(Awake);
    FADE_METHOD(Init);
    FADE_METHOD(HideNow);
    FADE_METHOD(FadeIn);
    FADE_METHOD(FadeInAlphaOnly);
    FADE_METHOD(FadeOut);
    FADE_METHOD(HideUnlessShown);
    FADE_METHOD(SetAlpha);
    FADE_METHOD(SetVisible);
    FADE_METHOD(SetOwnColliderEnabled);
    FADE_METHOD(SetCollidersEnabled);
    FADE_METHOD(SetColour);
    FADE_METHOD(SetRGB);
    FADE_METHOD(GetColour);
    FADE_METHOD(TintTextMeshes);
    FADE_METHOD(Dim);
    FADE_METHOD(ApplyAlpha);
    FADE_METHOD(SetTextMeshAlpha);
    FADE_METHOD(StartFade);
    FADE_METHOD(FadeTexts);
    FADE_METHOD(FadeTextMeshes);
    FADE_METHOD(FadeRenderers);
    FADE_METHOD(FadeSprites);
    FADE_METHOD(ScaleTween);
    FADE_METHOD(MoveYTween);
    FADE_METHOD(MoveXTween);
    FADE_METHOD(SettleScaleTween);
    FADE_METHOD(RotateTween);
#undef FADE_METHOD
#undef FADE_FIELD
}
ZEMBLA_REGISTER(FadeTweenEffect);
} // namespace app_scripts
