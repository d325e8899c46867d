#pragma once

// The texts of the sky-view scripts: method names of repeating invocations,
// message names, log lines, tags and addresses. Each text lives here once,
// under the one name every script uses for it.

#include <string_view>

namespace app_scripts
{
// Repeating invocations (invoked and cancelled by these names).
inline constexpr std::u16string_view kAutoTurnMethod = u"AutoTurnStep";
inline constexpr std::u16string_view kCompassTickMethod = u"CompassTick";

// Log lines.
inline constexpr std::u16string_view kOrientationStartLog = u"Orientation control started on ";
inline constexpr std::u16string_view kDeviceLogGen3 = u"Device generation 3: 30 frames per second";
inline constexpr std::u16string_view kDeviceLogGen8 = u"Device generation 8: 30 frames per second";
inline constexpr std::u16string_view kDeviceLogGen10 = u"Device generation 10: 30 frames per second";
inline constexpr std::u16string_view kNameLogPrefix = u"Scene object: ";

// Hexadecimal digits of colour texts: character n stands for the value n.
inline constexpr std::u16string_view kHexDigitChars = u"0123456789ABCDEF";

// Messages sent by name to scene objects, and what they carry.
inline constexpr std::u16string_view kCaptionMessage = u"OnSnapshotCaption";
inline constexpr std::u16string_view kSequenceMessageA = u"OpenPage";
inline constexpr std::u16string_view kSequenceMessageB = u"ShowPage";
inline constexpr std::u16string_view kSequenceMessageC = u"FocusPage";
inline constexpr std::u16string_view kTouchWebPageUrl = u"https://www.orvex3d.com/touch";

// The first character separates the fields of every stored record and the
// lines of downloaded lists; number texts of the culture never hold it.
inline constexpr std::u16string_view kFieldSeparator = u"|";

// The tag the touch probe compares its hits with.
inline constexpr std::u16string_view kProbeTag = u"Probe";
} // namespace app_scripts
