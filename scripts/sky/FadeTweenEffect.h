#pragma once

// The component behind every fading, tinting and bouncing element: colour
// operations over the objects whose renderer material it drives, visibility
// switches for the renderers and colliders of its object and children, timed
// alpha fades and five curve tweens of its own transform.
//
// Every timed operation is a coroutine on a channel of its own. A new request
// sets the channel's stop flag and waits until the channel is idle; the run in
// progress sees the flag at its next step and goes idle. Each run holds a
// token of the channel and stamps the frame of each of its steps: a run that
// stepped in neither this frame nor the last one was abandoned (its behaviour
// destroyed or its coroutine stopped), and a waiting request takes the channel
// over instead of waiting for it for ever. A run whose token was taken that
// way leaves the channel alone.
//
// The items are sprite-kit sprites (their tint), sprite-kit text meshes and
// kit texts (their colour), and the objects whose renderer material carries a
// colour.

#include "Platform/Zembla/Iterator.h"
#include "scripts/SpriteKit/BaseSprite.h"
#include "scripts/SpriteKit/TextMesh.h"
#include "scripts/TextKit/TextKitBase.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/AnimationCurve.h"
#include "managed/OrvexEngine/Math/Color.h"

namespace app_scripts
{
class FadeTweenEffect : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(FadeTweenEffect, OrvexEngine::MonoBehaviour)
public:
    using Curve = zembla::Ref<OrvexEngine::AnimationCurve>;

    void Ctor();
    // Runs Init: the earliest start-up message, as other components may ask
    // for fades in their own start-up.
    virtual void Awake();
    virtual void Init();
    virtual void HideNow();
    virtual void FadeIn(float duration);
    virtual void FadeInAlphaOnly(float duration);
    virtual void FadeOut(float duration);
    virtual void HideUnlessShown();
    virtual void SetAlpha(float alpha);
    virtual void SetVisible(bool on);
    virtual void SetOwnColliderEnabled(bool on);
    virtual void SetCollidersEnabled(bool on);
    virtual void SetColour(float red, float green, float blue, float alpha);
    virtual void SetRGB(float red, float green, float blue);
    virtual OrvexEngine::Color GetColour();
    virtual zembla::Ref<zembla::IEnumerator> TintTextMeshes(float red, float green, float blue, float alpha);
    virtual zembla::Ref<zembla::IEnumerator> Dim();
    virtual void ApplyAlpha(float alpha);
    virtual void SetTextMeshAlpha(float alpha);
    virtual void StartFade(float duration, float alpha);
    virtual zembla::Ref<zembla::IEnumerator> FadeTexts(float duration, float alpha);
    virtual zembla::Ref<zembla::IEnumerator> FadeTextMeshes(float duration, float alpha);
    virtual zembla::Ref<zembla::IEnumerator> FadeRenderers(float duration, float alpha);
    virtual zembla::Ref<zembla::IEnumerator> FadeSprites(float duration, float alpha);
    virtual zembla::Ref<zembla::IEnumerator> ScaleTween(Curve curve, float offset, float duration,
                                                        float amplitude);
    virtual zembla::Ref<zembla::IEnumerator> MoveYTween(Curve curve, float offset, float duration,
                                                        float amplitude);
    virtual zembla::Ref<zembla::IEnumerator> MoveXTween(Curve curve, float offset, float duration,
                                                        float amplitude);
    virtual zembla::Ref<zembla::IEnumerator> SettleScaleTween(Curve curve, float offset, float duration,
                                                              float amplitude);
    virtual zembla::Ref<zembla::IEnumerator> RotateTween(Curve curve, float duration, float x, float y,
                                                         float z);

    bool debugLog;
    bool startHidden;
    bool isShown;
    bool autoHidden;
    zembla::Ref<zembla::Array<zembla::Ref<sprite_kit::zorpBaseSprite>>> sprites;
    zembla::Ref<zembla::Array<zembla::Ref<sprite_kit::zorpTextMesh>>> textMeshes;
    zembla::Ref<zembla::Array<float>> textMeshStartAlpha;
    zembla::Ref<zembla::Array<float>> rendererStartAlpha;
    zembla::Ref<zembla::Array<float>> spriteStartAlpha;
    zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::GameObject>>> rendererObjects;
    zembla::Ref<zembla::Array<zembla::Ref<text_kit::TextKitBase>>> texts;
    zembla::Ref<zembla::Array<float>> textStartAlpha;
    bool textFadeStop;
    bool textFadeIdle;
    bool textMeshFadeStop;
    bool textMeshFadeIdle;
    bool rendererFadeStop;
    bool rendererFadeIdle;
    bool spriteFadeStop;
    bool spriteFadeIdle;
    bool scaleStop;
    bool scaleIdle;
    bool scaleWaiting;
    bool moveYStop;
    bool moveYIdle;
    bool moveXStop;
    bool moveXIdle;
    bool settleScaleStop;
    bool settleScaleIdle;
    bool rotateStop;
    bool rotateIdle;
    bool rotateWaiting;

    // The run that holds a channel: its token and the frame of its last step.
    struct ChannelRun
    {
        int32_t token;
        int32_t lastStepFrame;
    };

private:
    enum TweenKind : int32_t
    {
        kScaleTween,
        kMoveYTween,
        kMoveXTween,
        kSettleScaleTween,
        kRotateTween,
        kTweenKinds,
    };

    // True once the channel is free: idle, or held by an abandoned run (the
    // channel is then marked idle).
    static bool ChannelFree(bool& idle, const ChannelRun& run);
    // Makes the channel busy for a new run; its token.
    int32_t TakeChannel(bool& stop, bool& idle, ChannelRun& run);
    // After a step's yield: true when the run still holds the channel (its
    // step is stamped then).
    static bool StillHolds(ChannelRun& run, int32_t token);
    zembla::Ref<zembla::IEnumerator> Tween(TweenKind kind, Curve curve, float offset, float duration,
                                           float amplitude, OrvexEngine::Vector3 axis);
    void ApplyTween(TweenKind kind, float value, OrvexEngine::Vector3 axis);
    // The fade of one channel over one list and its start alphas (member
    // pointers: the lists are read as each step runs).
    template <class T>
    zembla::Ref<zembla::IEnumerator>
    FadeList(zembla::Ref<zembla::Array<zembla::Ref<T>>> FadeTweenEffect::*list,
             zembla::Ref<zembla::Array<float>> FadeTweenEffect::*startAlpha, bool FadeTweenEffect::*stop,
             bool FadeTweenEffect::*idle, ChannelRun FadeTweenEffect::*run, float duration, float alpha);
    void SetRenderersAndColliders(bool on);

    ChannelRun m_TextFadeRun;
    ChannelRun m_TextMeshFadeRun;
    ChannelRun m_RendererFadeRun;
    ChannelRun m_SpriteFadeRun;
    ChannelRun m_TweenRuns[kTweenKinds];
    int32_t m_LastToken;
};
} // namespace app_scripts
