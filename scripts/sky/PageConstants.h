#pragma once

// The texts of the page row: the class name its pages' panels are found by,
// the address the introduction's link opens, the tags the page kinds write
// into the carousel and the key that replays the title colour sweep.

#include <string_view>

namespace app_scripts
{
inline constexpr std::u16string_view kPagePanelClassName = u"PagePanel";
inline constexpr std::u16string_view kIntroLinkUrl = u"https://www.orvex3d.com/sky/about";
inline constexpr std::u16string_view kPageTag0 = u"SkyPage";
inline constexpr std::u16string_view kPageTag1 = u"PlacePage";
inline constexpr std::u16string_view kPageTag2 = u"PathPage";
inline constexpr std::u16string_view kPageTag3 = u"DayPage";
inline constexpr std::u16string_view kSweepKey = u"space";
} // namespace app_scripts
