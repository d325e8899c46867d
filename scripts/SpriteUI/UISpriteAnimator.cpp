/*
 * Each frame's Update passes the UI clock's step to the inherited Advance; ZemblaDescribe
 * publishes that override as a public virtual method under the class's registered name.
 */
#include "scripts/SpriteUI/UISpriteAnimator.h"

#include "scripts/SpriteUI/UITouchRecord.h"

namespace sprite_ui
{
void zorpUISpriteAnimator::Update()
{
    Advance(zorpUIClock::get_deltaTime());
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUISpriteAnimator>& c)
{
    c.Name("", "zorpUISpriteAnimator").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&zorpUISpriteAnimator::Update>("Update", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(zorpUISpriteAnimator);
} // namespace sprite_ui
