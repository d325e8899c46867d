#pragma once

// What the kit's layout passes (the mesh generation and the measuring pass)
// share: the control codes they test, the warning helper and the character
// set test of the line-breaking tables. For the passes' sources only.

#include "managed/OrvexEngine/Debug.h"
#include "scripts/TextKit/TextKitFontAsset.h"

#include <limits>
#include <string>

namespace text_kit::pass_common
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr int32_t kTab = 9;
constexpr int32_t kLineFeed = 10;
constexpr int32_t kCarriageReturn = 13;
constexpr int32_t kSpace = 32;

inline void Warn(const std::string& message, OrvexEngine::Object* context)
{
    OrvexEngine::Debug::LogWarning(zembla::Ref<zembla::Object>(zembla::String::FromUtf8(message).AsObject()),
                                   zembla::Ref<OrvexEngine::Object>(context));
}

inline bool InSet(const zembla::Ref<TextKitCharacterSet>& set, int32_t c)
{
    return set != nullptr && set->ContainsKey(c);
}
} // namespace text_kit::pass_common
