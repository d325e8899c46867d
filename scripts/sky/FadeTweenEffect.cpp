#include "scripts/sky/FadeTweenEffect.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Physics.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/Time.h"
#include "scripts/sky/SkyConstants.h"

namespace app_scripts
{
using OrvexEngine::Collider;
using OrvexEngine::Color;
using OrvexEngine::GameObject;
using OrvexEngine::Mathf;
using OrvexEngine::Renderer;
using OrvexEngine::Vector3;
using zembla::IEnumerator;
using sprite_kit::zorpBaseSprite;
using zembla::Ref;

namespace
{
// The alpha every item takes while dimmed.
constexpr float kDimAlpha = 0.3f;

Ref<Renderer> RendererOf(const Ref<GameObject>& item)
{
    return Ref<Renderer>(item->GetComponent<Renderer>());
}

Color ItemColour(const Ref<GameObject>& item)
{
    return RendererOf(item)->get_material()->get_color();
}

void SetItemColour(const Ref<GameObject>& item, Color colour)
{
    RendererOf(item)->get_material()->set_color(colour);
}

void SetItemAlpha(const Ref<GameObject>& item, float alpha)
{
    Ref<OrvexEngine::Material> material = RendererOf(item)->get_material();
    Color colour = material->get_color();
    colour.a = alpha;
    material->set_color(colour);
}

Color ItemColour(const Ref<zorpBaseSprite>& item)
{
    return item->get_TintColor();
}

void SetItemColour(const Ref<zorpBaseSprite>& item, Color colour)
{
    item->set_TintColor(colour);
}

void SetItemAlpha(const Ref<zorpBaseSprite>& item, float alpha)
{
    Color colour = item->get_TintColor();
    colour.a = alpha;
    item->set_TintColor(colour);
}

// Every item of the list, last to first, gets this colour.
template<class T>
void SetListColour(const Ref<zembla::Array<Ref<T>>>& items, Color colour)
{
    for (int32_t i = items->Length() - 1; i >= 0; --i)
        SetItemColour((*items)[i], colour);
}

// Every item of the list, last to first, gets these red, green and blue: one
// colour write per channel, each over the colour the last one left.
template<class T>
void SetListRGB(const Ref<zembla::Array<Ref<T>>>& items, float red, float green, float blue)
{
    for (int32_t i = items->Length() - 1; i >= 0; --i)
    {
        const Ref<T>& item = (*items)[i];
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
} // namespace

void FadeTweenEffect::Ctor()
{
    // The scene data fills the list; one the object does not use is empty.
    sprites = zembla::Array<Ref<zorpBaseSprite>>::New(0);
    rendererObjects = zembla::Array<Ref<GameObject>>::New(0);
    startHidden = true;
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
    rendererStartAlpha = zembla::Array<float>::New(rendererObjects->Length());
    spriteStartAlpha = zembla::Array<float>::New(sprites->Length());
    if (startHidden)
        HideNow();
}

void FadeTweenEffect::HideNow()
{
    SetRendererObjectsAlpha(0.0f);
    SetSpritesAlpha(0.0f);
    SetRenderersAndColliders(false);
}

void FadeTweenEffect::FadeIn(float duration)
{
    SetVisible(true);
    StartFade(duration, 1.0f);
    isShown = true;
    autoHidden = false;
}

void FadeTweenEffect::FadeInAlphaOnly(float duration)
{
    StartFade(duration, 1.0f);
    isShown = true;
    autoHidden = false;
}

void FadeTweenEffect::FadeOut(float duration)
{
    StartFade(duration, 0.0f);
    SetCollidersEnabled(false);
    isShown = false;
}

void FadeTweenEffect::HideUnlessShown()
{
    if (isShown || autoHidden)
        return;
    autoHidden = true;
    SetVisible(false);
}

void FadeTweenEffect::SetAlpha(float alpha)
{
    SetSpritesAlpha(alpha);
    SetRendererObjectsAlpha(alpha);
}

void FadeTweenEffect::SetVisible(bool on)
{
    SetRenderersAndColliders(on);
}

void FadeTweenEffect::SetOwnColliderEnabled(bool on)
{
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

void FadeTweenEffect::SetColour(float red, float green, float blue, float alpha)
{
    if (debugLog)
        print(zembla::String::FromUtf16(kFadeDebugMessage));
    const Color colour(red, green, blue, alpha);
    SetListColour(sprites, colour);
    SetListColour(rendererObjects, colour);
}

void FadeTweenEffect::SetRGB(float red, float green, float blue)
{
    if (debugLog)
        print(zembla::String::FromUtf16(kFadeDebugMessage));
    SetListRGB(sprites, red, green, blue);
    SetListRGB(rendererObjects, red, green, blue);
}

Color FadeTweenEffect::GetColour()
{
    if (const int32_t count = sprites->Length(); count > 0)
        return ItemColour((*sprites)[count - 1]);
    if (const int32_t count = rendererObjects->Length(); count > 0)
        return ItemColour((*rendererObjects)[count - 1]);
    return Color(0.0f, 0.0f, 0.0f, 0.0f);
}

Ref<IEnumerator> FadeTweenEffect::Dim()
{
    SetSpritesAlpha(kDimAlpha);
    SetRendererObjectsAlpha(kDimAlpha);
    co_yield nullptr;
}

void FadeTweenEffect::ApplyAlpha(float alpha)
{
    SetRendererObjectsAlpha(alpha);
    SetSpritesAlpha(alpha);
}

void FadeTweenEffect::StartFade(float duration, float alpha)
{
    if (rendererObjects->Length() > 0)
        StartCoroutine(FadeRenderers(duration, alpha));
    if (sprites->Length() > 0)
        StartCoroutine(FadeSprites(duration, alpha));
}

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

int32_t FadeTweenEffect::TakeChannel(bool& stop, bool& idle, ChannelRun& run)
{
    stop = false;
    idle = false;
    run.token = ++m_LastToken;
    run.lastStepFrame = OrvexEngine::Time::get_frameCount();
    return run.token;
}

bool FadeTweenEffect::StillHolds(ChannelRun& run, int32_t token)
{
    if (run.token != token)
        return false;
    run.lastStepFrame = OrvexEngine::Time::get_frameCount();
    return true;
}

Ref<IEnumerator> FadeTweenEffect::FadeRenderers(float duration, float alpha)
{
    rendererFadeStop = true;
    while (!ChannelFree(rendererFadeIdle, m_RendererFadeRun))
        co_yield nullptr;
    const int32_t token = TakeChannel(rendererFadeStop, rendererFadeIdle, m_RendererFadeRun);
    for (int32_t i = rendererObjects->Length() - 1; i >= 0; --i)
    {
        const Ref<GameObject>& item = (*rendererObjects)[i];
        (*rendererStartAlpha)[i] = ItemColour(item).a;
        RendererOf(item)->set_enabled(true);
    }
    float remaining = duration;
    while (remaining > 0.0f && !rendererFadeStop)
    {
        const float blend = remaining / duration;
        for (int32_t i = rendererObjects->Length() - 1; i >= 0; --i)
            SetItemAlpha((*rendererObjects)[i], Mathf::Lerp(alpha, (*rendererStartAlpha)[i], blend));
        remaining -= OrvexEngine::Time::get_deltaTime();
        co_yield nullptr;
        if (!StillHolds(m_RendererFadeRun, token))
            co_return;
    }
    if (!rendererFadeStop)
    {
        for (int32_t i = rendererObjects->Length() - 1; i >= 0; --i)
        {
            const Ref<GameObject>& item = (*rendererObjects)[i];
            SetItemAlpha(item, alpha);
            if (alpha == 0.0f)
                RendererOf(item)->set_enabled(false);
        }
    }
    rendererFadeIdle = true;
}

Ref<IEnumerator> FadeTweenEffect::FadeSprites(float duration, float alpha)
{
    spriteFadeStop = true;
    while (!ChannelFree(spriteFadeIdle, m_SpriteFadeRun))
        co_yield nullptr;
    const int32_t token = TakeChannel(spriteFadeStop, spriteFadeIdle, m_SpriteFadeRun);
    for (int32_t i = sprites->Length() - 1; i >= 0; --i)
        (*spriteStartAlpha)[i] = ItemColour((*sprites)[i]).a;
    float remaining = duration;
    while (remaining > 0.0f && !spriteFadeStop)
    {
        const float blend = remaining / duration;
        for (int32_t i = sprites->Length() - 1; i >= 0; --i)
            SetItemAlpha((*sprites)[i], Mathf::Lerp(alpha, (*spriteStartAlpha)[i], blend));
        remaining -= OrvexEngine::Time::get_deltaTime();
        co_yield nullptr;
        if (!StillHolds(m_SpriteFadeRun, token))
            co_return;
    }
    // A sprite faded out stays enabled at alpha 0.
    if (!spriteFadeStop)
        SetSpritesAlpha(alpha);
    spriteFadeIdle = true;
}

Ref<IEnumerator> FadeTweenEffect::ScaleTween(Curve curve, float offset, float duration, float amplitude)
{
    return Tween(kScaleTween, curve, offset, duration, amplitude, Vector3());
}

Ref<IEnumerator> FadeTweenEffect::MoveYTween(Curve curve, float offset, float duration, float amplitude)
{
    return Tween(kMoveYTween, curve, offset, duration, amplitude, Vector3());
}

Ref<IEnumerator> FadeTweenEffect::MoveXTween(Curve curve, float offset, float duration, float amplitude)
{
    return Tween(kMoveXTween, curve, offset, duration, amplitude, Vector3());
}

Ref<IEnumerator> FadeTweenEffect::SettleScaleTween(Curve curve, float offset, float duration, float amplitude)
{
    return Tween(kSettleScaleTween, curve, offset, duration, amplitude, Vector3());
}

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
        Vector3 position = moved->get_localPosition();
        (kind == kMoveYTween ? position.y : position.x) = value;
        moved->set_localPosition(position);
        break;
    }
    case kRotateTween:
        // The base rotation is zero.
        moved->set_localEulerAngles(Vector3(value * axis.x, value * axis.y, value * axis.z));
        break;
    case kTweenKinds:
        break;
    }
}

Ref<IEnumerator> FadeTweenEffect::Tween(TweenKind kind, Curve curve, float offset, float duration, float amplitude,
                                        Vector3 axis)
{
    struct Flags
    {
        bool FadeTweenEffect::*stop;
        bool FadeTweenEffect::*idle;
        bool FadeTweenEffect::*waiting;
    };
    static constexpr Flags kFlags[kTweenKinds] = {
        {&FadeTweenEffect::scaleStop, &FadeTweenEffect::scaleIdle, &FadeTweenEffect::scaleWaiting},
        {&FadeTweenEffect::moveYStop, &FadeTweenEffect::moveYIdle, nullptr},
        {&FadeTweenEffect::moveXStop, &FadeTweenEffect::moveXIdle, nullptr},
        {&FadeTweenEffect::settleScaleStop, &FadeTweenEffect::settleScaleIdle, nullptr},
        {&FadeTweenEffect::rotateStop, &FadeTweenEffect::rotateIdle, &FadeTweenEffect::rotateWaiting},
    };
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
        if (waiting != nullptr)
            *waiting = true;
        co_yield nullptr;
    }
    const int32_t token = TakeChannel(stop, idle, run);
    if (waiting != nullptr)
        *waiting = false;
    float elapsed = 0.0f;
    // t is taken before the frame time is added: it stays below 1.
    while (!(elapsed >= duration) && !stop)
    {
        const float t = elapsed / duration;
        elapsed += OrvexEngine::Time::get_deltaTime();
        ApplyTween(kind, curve->Evaluate(t) * amplitude + offset, axis);
        co_yield nullptr;
        if (!StillHolds(run, token))
            co_return;
    }
    // The settle and rotate channels end at their rest, also when stopped.
    if (kind == kSettleScaleTween)
        ApplyTween(kind, curve->Evaluate(1.0f) * amplitude + offset, axis);
    else if (kind == kRotateTween)
        ApplyTween(kind, 0.0f, axis);
    idle = true;
}

void FadeTweenEffect::SetRendererObjectsAlpha(float alpha)
{
    for (int32_t i = rendererObjects->Length() - 1; i >= 0; --i)
        SetItemAlpha((*rendererObjects)[i], alpha);
}

void FadeTweenEffect::SetSpritesAlpha(float alpha)
{
    for (int32_t i = sprites->Length() - 1; i >= 0; --i)
        SetItemAlpha((*sprites)[i], alpha);
}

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

void ZemblaDescribe(zembla::ClassBuilder<FadeTweenEffect>& c)
{
    c.Name("", "FadeTweenEffect").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
#define FADE_FIELD(name) ZEMBLA_FIELD(c, FadeTweenEffect, name, zembla::kFieldAttrPublic)
#define FADE_METHOD(name) \
    c.Method<&FadeTweenEffect::name>(#name, zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual)
    FADE_FIELD(debugLog);
    FADE_FIELD(startHidden);
    FADE_FIELD(isShown);
    FADE_FIELD(autoHidden);
    FADE_FIELD(sprites);
    FADE_FIELD(rendererStartAlpha);
    FADE_FIELD(spriteStartAlpha);
    FADE_FIELD(rendererObjects);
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
    FADE_METHOD(Dim);
    FADE_METHOD(ApplyAlpha);
    FADE_METHOD(StartFade);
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
