#include "scripts/sky/FadeTweenEffect.h"

namespace app_scripts
{
void FadeTweenEffect::FadeIn(float)
{
    isShown = true;
    autoHidden = false;
}

void FadeTweenEffect::FadeOut(float)
{
    isShown = false;
}

zembla::Ref<zembla::IEnumerator> FadeTweenEffect::SettleScaleTween(zembla::Ref<OrvexEngine::AnimationCurve>, float,
                                                                   float, float)
{
    co_return;
}

void ZemblaDescribe(zembla::ClassBuilder<FadeTweenEffect>& c)
{
    c.Name("", "FadeTweenEffect").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, FadeTweenEffect, isShown, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, FadeTweenEffect, autoHidden, zembla::kFieldAttrPublic);
    c.Method<&FadeTweenEffect::FadeIn>("FadeIn", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&FadeTweenEffect::FadeOut>("FadeOut", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&FadeTweenEffect::SettleScaleTween>("SettleScaleTween",
                                                 zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(FadeTweenEffect);
} // namespace app_scripts
