#pragma once

// What the editing and the drawing halves of the input field share.

#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Object.h"

#include <string_view>

namespace OrvexEngine::input_field
{
// The platforms whose on-screen keyboard can show the text itself.
inline bool PlatformDrawsItsOwnInput(int32_t platform)
{
    return platform == 8 || platform == 11 || platform == 22 || platform == 23 || platform == 31;
}

template <class T> inline bool Alive(const zembla::Ref<T>& object)
{
    return !object.IsNull() && OrvexEngine::Object::op_Implicit(object.Get());
}

inline std::u16string_view View(const zembla::Ref<zembla::String>& text)
{
    return text.IsNull() ? std::u16string_view() : text->View();
}
} // namespace OrvexEngine::input_field
