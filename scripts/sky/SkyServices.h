#pragma once

// Where the sky scripts' outside services live: every request text is a path
// under one service root (scheme, host and port), which is a setting of the
// application. Main thread only.

#include "Platform/Zembla/corlib/String.h"

#include <initializer_list>
#include <string_view>

namespace app_scripts
{
inline constexpr std::u16string_view kDefaultSkyServiceRoot = u"https://services.orvex3d.com";

// The application setting that moves the root (a preference), and the
// warning logged before the refused value when it holds no root.
inline constexpr std::u16string_view kSkyServiceRootPrefKey = u"SkyServiceRoot";
inline constexpr std::u16string_view kLogServiceRootRefused = u"Sky service root setting refused: ";

void SetSkyServiceRoot(std::u16string_view root);
// A root is "http://" or "https://" followed by a host of letters, digits,
// "-" and "." and an optional ":" port of 1 to 5 digits: nothing else, so
// that a setting can move the services but not change what the paths ask.
bool IsSkyServiceRoot(std::u16string_view text);
// The root from the application's settings: the preference, when set, is
// taken when it is a root; any other value logs kLogServiceRootRefused with
// it and keeps the root. True when the root was taken.
bool ApplySkyServiceRootSetting();
std::u16string_view GetSkyServiceRoot();
// The root followed by the path.
zembla::Ref<zembla::String> SkyServiceAddress(std::u16string_view path);
// An address a component's settings give: a path (beginning with "/") is
// taken under the root, any other text as it stands. Null gives null.
zembla::Ref<zembla::String> SettingAddress(zembla::Ref<zembla::String> address);
// Percent-encodes every character outside the unreserved set (letters,
// digits, "-", ".", "_", "~") as UTF-8 bytes, for outside text put into an
// address. Null gives the empty text.
zembla::Ref<zembla::String> EscapeAddressText(zembla::Ref<zembla::String> text);
// The parts joined in order, as the class library's Concat joins them: a null
// part adds nothing.
zembla::Ref<zembla::String> JoinTexts(std::initializer_list<zembla::Ref<zembla::String>> parts);
} // namespace app_scripts
