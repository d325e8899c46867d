/*
 * Hides or shows four faders at once by passing them a zero duration, which makes each fade skip
 * its steps and go straight to the final alpha.
 */
#include "scripts/sky/FadeGroup.h"

#include "Platform/Zembla/ClassBuilder.h"

namespace app_scripts
{
void FadeGroup::HideAll()
{
    // The accent panel is left as it is here and in ShowAll.
    panelA->FadeOut(0.0f);
    panelB->FadeOut(0.0f);
    panelC->FadeOut(0.0f);
    panelD->FadeOut(0.0f);
}

void FadeGroup::ShowAll()
{
    // FadeIn also switches renderers and colliders back on, undoing what the fade out turned off.
    panelA->FadeIn(0.0f);
    panelB->FadeIn(0.0f);
    panelC->FadeIn(0.0f);
    panelD->FadeIn(0.0f);
}

void ZemblaDescribe(zembla::ClassBuilder<FadeGroup>& c)
{
    c.Name("", "FadeGroup").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, FadeGroup, panelA, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, FadeGroup, panelB, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, FadeGroup, panelC, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, FadeGroup, accentPanel, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, FadeGroup, panelD, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, FadeGroup, slidePivot, zembla::kFieldAttrPublic);
    c.Method<&FadeGroup::HideAll>("HideAll", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&FadeGroup::ShowAll>("ShowAll", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(FadeGroup);
} // namespace app_scripts
