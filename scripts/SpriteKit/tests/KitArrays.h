#pragma once

// Managed arrays of the kit's tests, from a list of values.

#include "scripts/SpriteKit/SpriteEntry.h"

#include <initializer_list>

namespace sprite_kit_test
{
template <class E> sprite_kit::ArrayRef<E> ArrayOf(std::initializer_list<E> values)
{
    sprite_kit::ArrayRef<E> array = zembla::Array<E>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (const E& value : values)
        (*array)[i++] = value;
    return array;
}

} // namespace sprite_kit_test
