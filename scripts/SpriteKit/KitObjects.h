#pragma once

// Small helpers the kit's scripts share.

#include "managed/OrvexEngine/Object.h"

namespace sprite_kit
{
// Whether the reference names an engine object that still exists (a
// destroyed object's handle stays but no longer counts).
inline bool IsLive(OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Implicit(object);
}
} // namespace sprite_kit
