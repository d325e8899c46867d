/*
 * Turns the markup of a UTF-16 text into tag records in one pass from left to right. At a "<" the
 * names of a fixed table are tried in turn; a value after "=" is copied to a byte buffer by
 * ReadValue and stored in the record by ApplyValue, while a quad reads a run of such attributes up
 * to its ">". Only at the end does a stack check decide whether the collected list is kept or
 * dropped as a whole.
 */
#include "Runtime/Text/Layout/RichTextTags.h"

#include <climits>
#include <cstdio>

#include "Runtime/Foundation/Math/ColorRGBA.h"

namespace
{
// The order matters in several places: the values index kTagNames, the first six index the flag
// table in ParseRichTextTags, the last four index the quad fields in ApplyValue, and the attribute
// loop starts at kTagColor.
enum TagName
{
    kTagBold,
    kTagItalic,
    kTagColor,
    kTagSize,
    kTagMaterial,
    kTagQuad,
    kTagX,
    kTagY,
    kTagWidth,
    kTagHeight,
    kTagNameCount,
};

const char* const kTagNames[kTagNameCount] = {"b",    "i", "color", "size",  "material",
                                              "quad", "x", "y",     "width", "height"};

uint16_t LowerUnit(uint16_t unit)
{
    // Only ASCII letters are folded, which is enough because the table's names are lower-case
    // ASCII.
    return unit >= 'A' && unit <= 'Z' ? static_cast<uint16_t>(unit + ('a' - 'A')) : unit;
}

// Whether the text at `position` spells `name` (case ignored); `end` is one past it.
bool MatchesName(const uint16_t* text, int32_t length, int32_t position, const char* name, int32_t& end)
{
    // This matches a prefix only: "b" also matches the start of "bold", so callers must check the
    // unit at `end`. Without a match `end` is left as it was.
    int32_t at = position;
    for (const char* c = name; *c != '\0'; ++c, ++at)
        if (at >= length || LowerUnit(text[at]) != static_cast<uint8_t>(*c))
            return false;
    end = at;
    return true;
}

bool IsBlank(uint16_t unit)
{
    return unit == ' ';
}

// The value after "=": up to ">" (or a blank inside a quad) or the end of the
// text; quotes around a value of more than 2 units are dropped. The value is
// narrowed to bytes (the values the tags take are ASCII).
int32_t ReadValue(const uint16_t* text, int32_t length, int32_t position, bool stopAtBlank, char* value,
                  size_t capacity)
{
    // A ">" ends the value even between quotes.
    int32_t end = position;
    while (end < length && text[end] != '>' && !(stopAtBlank && IsBlank(text[end])))
        ++end;
    int32_t first = position;
    int32_t last = end;
    // The length test counts the quotes: "5" in quotes is 3 units and becomes 5, while an empty
    // pair is 2 units and stays as it is.
    if (last - first > 2 && text[first] == text[last - 1] && (text[first] == '\'' || text[first] == '"'))
    {
        ++first;
        --last;
    }
    size_t written = 0;
    // One byte is kept for the terminator. A longer value is cut, but the returned index still
    // lies past all of it, so the scan resumes at the right place.
    for (int32_t at = first; at < last && written + 1 < capacity; ++at)
        value[written++] = text[at] < 128 ? static_cast<char>(text[at]) : '?';
    value[written] = '\0';
    return end;
}

// A decimal integer: blanks skipped, an optional sign, digits up to the first
// other character (none gives 0). Saturates at the limits of int32.
int32_t ParseTagInteger(const char* value)
{
    while (*value == ' ' || *value == '\t')
        ++value;
    bool negative = false;
    if (*value == '+' || *value == '-')
        negative = *value++ == '-';
    int64_t result = 0;
    for (; *value >= '0' && *value <= '9'; ++value)
    {
        result = result * 10 + (*value - '0');
        // Clamping at every digit keeps the next multiplication far inside 64 bits. The limit is
        // one above INT_MAX so that "-2147483648" comes out exactly; the positive 2147483648 is
        // brought down to 2147483647 below.
        if (result > static_cast<int64_t>(INT_MAX) + 1)
            result = static_cast<int64_t>(INT_MAX) + 1;
    }
    if (negative)
        result = -result;
    if (result > INT_MAX)
        result = INT_MAX;
    return static_cast<int32_t>(result);
}

uint32_t ParseTagColor(const char* value)
{
    ColorRGBA32 color;
    ParseHtmlColor(value, color);
    return color.GetUInt32();
}

void ApplyValue(TagName name, const char* value, TextFormatTag& tag)
{
    // Names without a case here ignore their value: "<b=1>" is a plain bold tag whose length
    // covers the "=1".
    switch (name)
    {
    case kTagColor:
        tag.color = ParseTagColor(value);
        tag.flags |= TextFormatTag::kColor;
        break;
    case kTagSize:
        tag.size = ParseTagInteger(value);
        tag.flags |= TextFormatTag::kSize;
        break;
    case kTagMaterial:
        tag.material = ParseTagInteger(value);
        tag.flags |= TextFormatTag::kMaterial;
        break;
    case kTagX:
    case kTagY:
    case kTagWidth:
    case kTagHeight:
    {
        // A value that is no number leaves 0 in the field, not the record's default, which is 1
        // for width and height.
        float number = 0.0f;
        std::sscanf(value, "%f", &number);
        float* fields[] = {&tag.quadX, &tag.quadY, &tag.quadWidth, &tag.quadHeight};
        *fields[name - kTagX] = number;
        break;
    }
    default:
        break;
    }
}

// The attributes of a quad from `position` to its ">"; returns the index of
// the ">" (the length when there is none).
int32_t ReadQuadAttributes(const uint16_t* text, int32_t length, int32_t position, TextFormatTag& tag)
{
    char value[256];
    int32_t at = position;
    while (at < length && text[at] != '>')
    {
        bool matched = false;
        // Starting at kTagColor leaves out b and i. After a match `at` stands on the blank or ">"
        // that ended the value; units that begin no attribute are stepped over one at a time.
        for (int name = kTagColor; name < kTagNameCount && !matched; ++name)
        {
            if (name == kTagQuad)
                continue;
            int32_t end = 0;
            if (MatchesName(text, length, at, kTagNames[name], end) && end < length && text[end] == '=')
            {
                at = ReadValue(text, length, end + 1, true, value, sizeof(value));
                ApplyValue(static_cast<TagName>(name), value, tag);
                matched = true;
            }
        }
        if (!matched)
            ++at;
    }
    return at;
}

bool TagsBalance(const dynamic_array<TextFormatTag>& tags)
{
    dynamic_array<int32_t> open(kMemTempAlloc);
    for (const TextFormatTag& tag : tags)
    {
        // An opening tag must be closed by one with exactly the same kind bits, innermost first:
        // in "<b><i></b></i>" the "</b>" meets the italic entry and the check fails.
        const int32_t kinds = tag.flags & ~TextFormatTag::kClosing;
        if ((tag.flags & TextFormatTag::kClosing) == 0)
            open.push_back(tag.flags);
        else if (open.empty() || open.back() != kinds)
            return false;
        else
            open.pop_back();
    }
    return open.empty();
}
} // namespace

void ParseRichTextTags(const uint16_t* text, int32_t length, dynamic_array<TextFormatTag>& tags)
{
    tags.clear();
    char value[256];
    for (int32_t position = 0; position < length; ++position)
    {
        if (text[position] != '<')
            continue;
        const bool closing = position + 1 < length && text[position + 1] == '/';
        const int32_t nameStart = position + (closing ? 2 : 1);
        for (int name = 0; name < kTagNameCount; ++name)
        {
            int32_t end = 0;
            // A name that reaches the end of the text is no tag, as the unit after it has to be
            // read next.
            if (!MatchesName(text, length, nameStart, kTagNames[name], end) || end >= length)
                continue;
            const uint16_t next = text[end];
            const bool ends = next == '>' || (name == kTagQuad && IsBlank(next));
            const bool hasValue = !closing && next == '=';
            if (!ends && !hasValue)
                continue;

            TextFormatTag tag;
            tag.start = position;
            int32_t close = end;
            // A quad attribute's name standing as a tag of its own gets the closing bit and no
            // kind. No opening record has zero kinds, so such a tag always fails the balance check
            // and the text loses all its tags.
            if (name >= kTagX)
                tag.flags = TextFormatTag::kClosing;
            else
            {
                tag.flags = closing ? TextFormatTag::kClosing : 0;
                static const int32_t kKinds[] = {TextFormatTag::kBold,     TextFormatTag::kItalic,
                                                 TextFormatTag::kColor,    TextFormatTag::kSize,
                                                 TextFormatTag::kMaterial, TextFormatTag::kQuad};
                if (closing || name != kTagQuad)
                    tag.flags |= kKinds[name];
            }
            if (name == kTagQuad && !closing)
            {
                close = ReadQuadAttributes(text, length, end, tag);
                tag.flags |= TextFormatTag::kQuad;
            }
            else if (hasValue)
            {
                close = ReadValue(text, length, end + 1, false, value, sizeof(value));
                ApplyValue(static_cast<TagName>(name), value, tag);
            }
            else if (!closing && name == kTagColor)
                tag.flags |= TextFormatTag::kColor;
            // Takes in the ">". For "<b>" at 0, `close` goes from 2 to 3 and the length is 3;
            // without a ">" the tag runs to the end of the text.
            if (close < length)
                ++close;
            tag.length = close - position;
            tags.push_back(tag);
            if (name == kTagQuad && !closing)
            {
                // Copied after the attributes are read, so that bits such as kSize are the same in
                // both records and they balance. As the quad is thereby closed at once, a written
                // "</quad>" finds no partner and empties the list.
                TextFormatTag closeQuad = tag;
                closeQuad.length = 0;
                closeQuad.flags |= TextFormatTag::kClosing;
                tags.push_back(closeQuad);
            }
            // The loop's increment then lands on `close`, the first unit after the tag, so a "<"
            // inside a value is not scanned again.
            position = close - 1;
            break;
        }
    }
    if (!TagsBalance(tags))
        tags.clear();
}
