#pragma once

// Small helpers the kit's scripts share.

#include "Platform/Zembla/corlib/Array.h"
#include "managed/OrvexEngine/Object.h"

namespace sprite_kit
{
// Whether the reference names an engine object that still exists (a
// destroyed object's handle stays but no longer counts).
inline bool IsLive(OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Implicit(object);
}

// The length of an optional array: a missing one counts as empty.
template <class E>
int32_t LengthOf(const zembla::Ref<zembla::Array<E>>& array)
{
    return array == nullptr ? 0 : array->Length();
}
} // namespace sprite_kit
