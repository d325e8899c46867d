// Fuzz target over the rich-text tag parser: the input's bytes in pairs are
// the UTF-16 text (little-endian; an odd last byte is dropped). Every tag the
// parser reports must lie within the text: one outside it is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/Text/Layout/RichTextTags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint16_t> text(size / 2);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    dynamic_array<TextFormatTag> tags(kMemTempAlloc);
    ParseRichTextTags(text.data(), static_cast<int32_t>(text.size()), tags);
    const int64_t length = static_cast<int64_t>(text.size());
    for (const TextFormatTag& tag : tags)
    {
        if (tag.start < 0 || tag.length < 0 || int64_t(tag.start) + tag.length > length)
            std::abort();
    }
    return 0;
}
