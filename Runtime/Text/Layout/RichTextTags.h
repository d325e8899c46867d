#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Text/Font/TextFormat.h"

// Fills `tags` with one record per rich-text tag of the UTF-16 text (b, i,
// color, size, material, quad; names in any case). A quad also gets a closing
// record of length 0. When the tags are not balanced the list is left empty,
// so the whole text is laid out as plain characters.
void ParseRichTextTags(const uint16_t* text, int32_t length, dynamic_array<TextFormatTag>& tags);
