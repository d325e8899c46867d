#pragma once

// The sprite kit's animator on the UI clock: its per-frame update advances by
// zorpUIClock's step instead of the game's frame time, so UI animations keep
// running while the game's time scale is 0. Everything else is the base
// animator's.

#include "scripts/SpriteKit/SpriteAnimator.h"

namespace sprite_ui
{
class zorpUISpriteAnimator final : public sprite_kit::zorpSpriteAnimator
{
    ZEMBLA_CLASS(zorpUISpriteAnimator, sprite_kit::zorpSpriteAnimator)
public:
    void Update() override;
};
} // namespace sprite_ui
