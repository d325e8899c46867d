#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

// One rich-text tag occurrence of a text ("<b>", "</size>", "<quad ...>"): where
// it stands in the UTF-16 text, how many units it spans and what it sets.
struct TextFormatTag
{
    enum Flags : int32_t
    {
        kBold = 1,
        kItalic = 2,
        kColor = 4,
        kSize = 8,
        kMaterial = 16,
        kQuad = 32,
        kClosing = 0x8000,
    };

    int32_t start = 0;
    int32_t length = 0;
    uint32_t color = 0xFFFFFFFFu;
    int32_t size = 0;
    int32_t material = 0;
    float quadX = 0.0f;
    float quadY = 0.0f;
    float quadWidth = 1.0f;
    float quadHeight = 1.0f;
    int32_t flags = 0;
};

// One entry of the format stack that tags push and pop while a text is walked.
struct TextFormat
{
    int32_t style = 0;
    uint32_t color = 0xFFFFFFFFu;
    int32_t size = 0;
    int32_t material = 0;
};

// A closing tag pops the top entry (the bottom entry stays); an opening one
// pushes a copy of the top with the tag's values set.
inline void ApplyTextFormatTag(const TextFormatTag& tag, dynamic_array<TextFormat>& stack)
{
    if ((tag.flags & TextFormatTag::kClosing) != 0)
    {
        if (stack.size() > 1)
            stack.pop_back();
        return;
    }
    TextFormat format = stack.back();
    if ((tag.flags & TextFormatTag::kBold) != 0)
        format.style |= 1;
    if ((tag.flags & TextFormatTag::kItalic) != 0)
        format.style |= 2;
    if ((tag.flags & TextFormatTag::kColor) != 0)
        format.color = tag.color;
    if ((tag.flags & TextFormatTag::kSize) != 0)
        format.size = tag.size;
    if ((tag.flags & TextFormatTag::kMaterial) != 0)
        format.material = tag.material;
    stack.push_back(format);
}
