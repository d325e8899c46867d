#pragma once

// The scene parts that the scene controller's view and feature
// choreographies reach: a missing one raises the null-reference error at the
// step that needs it.

#include "scripts/sky/PageCarousel.h"
#include "scripts/sky/PagePanel.h"

namespace app_scripts::scene_parts
{
template <class T> T* Need(const zembla::Ref<T>& part)
{
    if (part.IsNull())
        zembla::RaiseNullReferenceException();
    return part.Get();
}

// The page carousel's current page effect, pageEffects[pageIndex].
inline FadeTweenEffect* CurrentPageEffect()
{
    PageCarousel* carousel = Need(PageCarousel::instance);
    return Need((*Need(carousel->pageEffects))[carousel->pageIndex]);
}

// The page panel that registered itself as the carousel's current one.
inline PagePanel* CurrentPanel()
{
    return Need(Need(PageCarousel::instance)->currentPanel);
}
} // namespace app_scripts::scene_parts
