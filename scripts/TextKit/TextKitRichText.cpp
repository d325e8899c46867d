// The rich-text tag parser of the text base: the scanner that splits a tag
// into its attribute records, the dispatch by the tag name's hash, and the
// number and colour readers.

#include "scripts/TextKit/TextKitBase.h"

#include "managed/OrvexEngine/Resources.h"
#include "scripts/TextKit/TextKitArrays.h"
#include "scripts/TextKit/TextKitInlineGraphics.h"
#include "scripts/TextKit/TextKitResourceNames.h"
#include "scripts/TextKit/TextKitStyles.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/TextKit/TextKitUtilities.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

namespace text_kit
{
using OrvexEngine::Color32;
using zembla::Array;
using zembla::Ref;
using zembla::String;

// Called only for a name missing from the table of tags, which makes K fail
// to compile; never defined.
void TagNameNotInTable();

namespace
{
// Size of the copied tag text. The closing '>' must be found within this many codes, so the
// longest tag that is accepted has 63 characters between its brackets.
constexpr int32_t kTagCapacity = 64;
// Attribute 0 is the tag's own name and value, which leaves seven for further name and value
// pairs.
constexpr int32_t kAttributeCapacity = 8;
// Returned by ParseTagNumber for text that is not a number. A written -9999 reads as the same
// value, so IsUsableTagValue turns it down as well.
constexpr float kNotANumber = -9999.0f;

// Known to this file alone, so the member functions pass it as int32_t and cast it back. Pixels is
// what a number without a unit gets.
enum class Unit
{
    Pixels,
    Em,
    Percent,
};

// Shorthand for the name hash at compile time, used to tell apart tags that share one case. V does
// the same for values and serves as case labels, where two equal hashes would fail to compile.
constexpr int32_t H(std::u16string_view name)
{
    return TagNameHash(name);
}
constexpr int32_t V(std::u16string_view value)
{
    return TagValueHash(value);
}

// The tags the dispatch knows, in the order of their kinds (kind 0 is no
// tag). Each sits in its own slot of a table indexed by a multiplicative
// hash of its name hash, so a tag is found with one look-up.
constexpr std::u16string_view kTagNames[] = {
    u"b",
    u"i",
    u"u",
    u"s",
    u"/b",
    u"/i",
    u"/u",
    u"/s",
    u"lowercase",
    u"/lowercase",
    u"uppercase",
    u"allcaps",
    u"/uppercase",
    u"/allcaps",
    u"smallcaps",
    u"/smallcaps",
    u"sup",
    u"sub",
    u"/sup",
    u"/sub",
    u"size",
    u"/size",
    u"pos",
    u"space",
    u"width",
    u"/width",
    u"cspace",
    u"/cspace",
    u"mspace",
    u"/mspace",
    u"indent",
    u"/indent",
    u"line-indent",
    u"/line-indent",
    u"margin",
    u"margin-left",
    u"margin-right",
    u"/margin",
    u"line-height",
    u"/line-height",
    u"voffset",
    u"/voffset",
    u"align",
    u"/align",
    u"color",
    u"/color",
    u"alpha",
    u"font",
    u"link",
    u"/link",
    u"/pos",
    u"/a",
    u"a name",
    u"action",
    u"/action",
    u"nobr",
    u"/nobr",
    u"page",
    u"noparse",
    u"style",
    u"/style",
    u"sprite",
};
// 62 tags, so the kinds run from 1 to 62.
constexpr int32_t kTagKindCount = static_cast<int32_t>(std::size(kTagNames));

// The kind of a tag name.
consteval int32_t K(std::u16string_view name)
{
    // The kind is the position in the table plus one: "b" is 1, "/sub" is 20, "size" is 21 and
    // "/voffset" is 42. DispatchTag tests ranges of these numbers, so a new tag has to stand
    // inside the group whose method handles it.
    for (int32_t k = 0; k < kTagKindCount; ++k)
        if (kTagNames[k] == name)
            return k + 1;
    // Reached for a name that is not in the table. A call to a function that is not constexpr is
    // no constant expression, so a misspelt K stops the build instead of yielding 0.
    TagNameNotInTable();
    return 0;
}

// Eight bits give 256 slots for the 62 tags, sparse enough for a multiplier without collisions to
// be found.
constexpr int32_t kTagSlotBits = 8;
// Found by trying multipliers until no two tags of the table share a slot.
constexpr uint32_t kTagSlotMultiplier = 0x7281C9E5u;

// The product wraps modulo 2^32 and its top eight bits are kept, so the result lies in 0 to 255
// for every hash. The cast to unsigned makes the wrap well defined and the shift free of sign
// bits.
constexpr int32_t TagSlotOf(int32_t nameHash)
{
    return static_cast<int32_t>((static_cast<uint32_t>(nameHash) * kTagSlotMultiplier) >>
                                (32 - kTagSlotBits));
}

// Keeps the full hash beside the kind, because an unknown name can land in a used slot and must be
// told apart from the tag that lives there.
struct TagSlot
{
    int32_t hash;
    int32_t kind;
};
struct TagSlots
{
    TagSlot slots[1 << kTagSlotBits];
    bool perfect;
};

constexpr TagSlots MakeTagSlots()
{
    // Zero-filled, which is what makes kind 0 mean an empty slot.
    TagSlots table{};
    table.perfect = true;
    for (int32_t k = 0; k < kTagKindCount; ++k)
    {
        const int32_t hash = TagNameHash(kTagNames[k]);
        TagSlot& slot = table.slots[TagSlotOf(hash)];
        // An empty slot has hash 0 and kind 0, so no tag may hash to 0.
        if (slot.kind != 0 || hash == 0)
            table.perfect = false;
        // The same numbering as K: position plus one. If the two differed, the case labels would
        // answer to the wrong tags.
        slot = TagSlot{hash, k + 1};
    }
    return table;
}
// Built by the compiler, so the assertion below checks the table at each build and nothing has to
// be set up at run time.
constexpr TagSlots kTagSlots = MakeTagSlots();
static_assert(kTagSlots.perfect, "two tags share a slot: pick another multiplier");

// ASCII digits, the ones whose distance from '0' is their value.
bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Two hex digits make one byte: "80" gives 16 * 8 + 0 = 128. Both positions must lie inside the
// array.
int32_t HexByte(Array<char16_t>& chars, int32_t at)
{
    return 16 * TextKitUtilities::HexDigitValue(chars[at]) + TextKitUtilities::HexDigitValue(chars[at + 1]);
}

// R, G, B from the six digits at the position, with A from the next two or 255.
Color32 HexColorFrom(Array<char16_t>& chars, int32_t at, bool withAlpha)
{
    // The position is that of the first digit, past the '#'. For "#FF8000" and position 1 the
    // pairs FF, 80 and 00 give 255, 128 and 0, with alpha 255.
    return Color32(static_cast<uint8_t>(HexByte(chars, at)), static_cast<uint8_t>(HexByte(chars, at + 2)),
                   static_cast<uint8_t>(HexByte(chars, at + 4)),
                   static_cast<uint8_t>(withAlpha ? HexByte(chars, at + 6) : 255));
}

// The resource under the font folder followed by the value characters, when
// it is of class T.
template <class T> Ref<T> LoadFromFontFolder(Array<char16_t>& tag, const TextKitTagAttribute& attribute)
{
    std::u16string path;
    // The folder name is plain ASCII, so widening it character by character yields proper UTF-16.
    for (const char* p = kTextKitFontFolder; *p != 0; ++p)
        path += static_cast<char16_t>(*p);
    // The value's length comes from the scanner and leaves out the closing quote, so the path ends
    // right after the name. The second test keeps the copy inside the tag buffer.
    for (int32_t i = 0; i < attribute.valueLength && attribute.valueStart + i < tag.Length(); ++i)
        path += tag[attribute.valueStart + i];
    Ref<OrvexEngine::Object> loaded = OrvexEngine::Resources::Load(
        String::FromUtf16(path),
        Ref<zembla::Object>(reinterpret_cast<zembla::Object*>(OrvexEngine::TypeOf<T>())));
    // The class check is what permits the unchecked cast below; a resource of another class under
    // this path counts as not found.
    if (loaded == nullptr ||
        !zembla::ClassIsSubclassOf(loaded->GetManagedClass(), zembla::ClassOf<T>(), true))
        return nullptr;
    return Ref<T>::FromObjectUnchecked(loaded.AsObject());
}

// The tag's extent: its characters are copied up to the '>', a '<', the end
// of the codes or `limit`, whichever comes first, the name of attribute 0
// hashed on the way up to its '='. Returns the length copied; `stop` is the
// character that ended it (0 for the end of the codes or the limit).
int32_t CopyTagExtent(const int32_t* code, int32_t start, int32_t limit, char16_t* tag, int32_t& nameHash,
                      int32_t& nameLength, char16_t& stop)
{
    // The caller must pass nameHash and stop as 0: the hash is stepped on from its old value, and
    // stop is left alone when the limit ends the first loop.
    int32_t length = 0;
    for (; length < limit; ++length)
    {
        const int32_t value = code[start + length];
        const char16_t c = static_cast<char16_t>(value);
        // '<', '=' and '>' are consecutive codes.
        if (value == 0 || static_cast<uint16_t>(c - u'<') <= 2)
        {
            stop = value == 0 ? 0 : c;
            break;
        }
        tag[length] = c;
        nameHash = TagNameHashStep(nameHash, c);
    }
    // Counts the name without its '='. For a tag with no '=' it equals the full length, which
    // later makes the attribute scan end before it starts.
    nameLength = length;
    if (stop == u'=')
    {
        // Reset, so that running into the limit reports 0 and not the '=' that ended the name.
        stop = 0;
        // Starts on the '=' itself, which is thus copied too. Further '=' characters no longer
        // stop the copy, as they belong to later attributes.
        for (; length < limit; ++length)
        {
            const int32_t value = code[start + length];
            const char16_t c = static_cast<char16_t>(value);
            if (value == 0 || c == u'<' || c == u'>')
            {
                stop = value == 0 ? 0 : c;
                break;
            }
            tag[length] = c;
        }
    }
    return length;
}

// 0 and non-numbers reject every tag that reads the number.
bool IsUsableTagValue(float value)
{
    return value != kNotANumber && value != 0.0f;
}
} // namespace

// ---- numbers and colours ---------------------------------------------------------

int32_t TextKitBase::HexDigitValue(char16_t c)
{
    return TextKitUtilities::HexDigitValue(c);
}

float TextKitBase::ParseTagNumber(Ref<Array<char16_t>> chars, int32_t start, int32_t length,
                                  int32_t decimalPoint)
{
    // Position 0 belongs to the tag's name, so a start of 0 means that the attribute had no value,
    // which reads as 0.
    if (start == 0 || chars == nullptr)
        return 0.0f;
    // Held to the array's length, so a value length that is too large cannot run past the end.
    const int32_t stop = std::min(start + length, chars->Length());
    int32_t at = start;
    float sign = 1.0f;
    if (at < stop && (*chars)[at] == u'-')
    {
        sign = -1.0f;
        ++at;
    }
    if (at < stop && ((*chars)[at] == u'+' || (*chars)[at] == u'%'))
        ++at;
    static constexpr float kIntegerPlaces[] = {1.0f, 10.0f, 100.0f, 1000.0f};
    static constexpr float kDecimalPlaces[] = {0.1f, 0.01f, 0.001f};
    // Without a decimal point the place just after the last digit stands in for it, so whole
    // numbers go through the same place arithmetic.
    const int32_t point = decimalPoint > 0 ? decimalPoint : start + length;
    float sum = 0.0f;
    for (; at < stop; ++at)
    {
        const char16_t c = (*chars)[at];
        // A point is accepted just at the recorded position. The scanner records the last one it
        // sees, so "1.2.3" fails on the first point and is no number.
        if (c == u'.' && at == point)
            continue;
        if (!IsDigit(c))
            return kNotANumber;
        const float digit = static_cast<float>(c - u'0');
        // Each digit is weighted by its distance from the point. In "size=12.5" the point is at 7:
        // the 1 at 5 adds 10, the 2 at 6 adds 2 and the 5 at 8 adds 0.5, together 12.5. Digits
        // more than four places before the point or three after it add nothing.
        if (at < point && point - at <= 4)
            sum += digit * kIntegerPlaces[point - at - 1];
        else if (at > point && at - point <= 3)
            sum += digit * kDecimalPlaces[at - point - 1];
    }
    return sum * sign;
}

// The length tells the form. 7 and 9 are '#' with six or eight digits, which start at 1; 13 and 15
// are the same behind the six characters of "color=", so the digits start at 7. Other lengths give
// white.
Color32 TextKitBase::ParseHexColor(Ref<Array<char16_t>> tag, int32_t length)
{
    if (tag == nullptr || tag->Length() < length)
        return Color32(255, 255, 255, 255);
    switch (length)
    {
    case 7:
        return HexColorFrom(*tag, 1, false);
    case 9:
        return HexColorFrom(*tag, 1, true);
    case 13:
        return HexColorFrom(*tag, 7, false);
    case 15:
        return HexColorFrom(*tag, 7, true);
    default:
        return Color32(255, 255, 255, 255);
    }
}

// For a colour that sits anywhere in the tag, such as a later attribute. The start is the '#' and
// the length counts it: 7 for six digits, 9 for eight. A range outside the array or another length
// gives white.
Color32 TextKitBase::ParseHexColorAt(Ref<Array<char16_t>> chars, int32_t start, int32_t length)
{
    if (chars == nullptr || start < 0 || start + length > chars->Length())
        return Color32(255, 255, 255, 255);
    if (length == 7)
        return HexColorFrom(*chars, start + 1, false);
    if (length == 9)
        return HexColorFrom(*chars, start + 1, true);
    return Color32(255, 255, 255, 255);
}

// ---- scanning --------------------------------------------------------------------

bool TextKitBase::ParseRichTextTag(Ref<Array<int32_t>> codes, int32_t start, int32_t* end)
{
    // Both arrays are made with their fixed lengths; raw pointers keep the
    // scan free of per-character checks.
    char16_t* tag = m_tagChars->Data();
    // The records persist between calls; just record 0 is reset below, so the others may hold what
    // an earlier tag left, and m_tagAttributeCount tells how many belong to this one.
    TextKitTagAttribute* attributes = m_tagAttributes->Data();
    // How much of the buffer the last tag wrote, held to the capacity so that the clearing below
    // stays inside it.
    const int32_t used = std::clamp(m_tagCharsUsed, 0, kTagCapacity);
    m_tagCharsUsed = 0;
    m_tagAttributeCount = 1;
    attributes[0] = TextKitTagAttribute{};
    *end = start;
    if (codes == nullptr || start < 0)
    {
        // Wipes the last tag here as well: m_tagCharsUsed is 0 by now, so no later call would
        // clear those characters.
        std::fill_n(tag, used, u'\0');
        return false;
    }
    const int32_t* code = codes->Data();

    // First the tag's extent, up to the capacity. Of what the last tag
    // wrote, only the characters beyond it are cleared: the rest is still 0.
    const int32_t limit = std::min(codes->Length() - start, kTagCapacity);
    int32_t nameHash = 0;
    int32_t nameLength = 0;
    char16_t stop = 0;
    const int32_t length = CopyTagExtent(code, start, limit, tag, nameHash, nameLength, stop);
    const bool closed = stop == u'>';
    // The dispatch looks at fixed places such as tag[5] without testing the length, so whatever
    // lies past a short tag has to read 0 and not the last tag's text.
    if (used > length)
        std::fill(tag + length, tag + used, u'\0');

    // Then the attributes after the name's '=', over the copied characters.
    // Each state reads on in a loop of its own up to the character that ends
    // it; the record being read lives in locals and is stored when it ends.
    enum class ScanState
    {
        Name,
        ValueStart,
        AfterValue,
    };
    // The name of attribute 0 is hashed already, so the scan begins at its value.
    ScanState state = ScanState::ValueStart;
    // One unit serves the whole tag and is not reset between attributes, since DispatchTag takes a
    // single unit.
    Unit unit = Unit::Pixels;
    int32_t index = 0;
    // 0 while no value has started (a value never starts at 0).
    int32_t valueStart = 0;
    int32_t decimalPoint = 0;
    int32_t valueHash = 0;
    auto endAttribute = [&](int32_t valueEnd)
    {
        // The end passed in is the character that closed the value and is not counted. In
        // "size=50%" the value starts at 5 and the '%' is at 7, so its length is 2.
        attributes[index] =
            TextKitTagAttribute{nameHash, valueStart, decimalPoint, valueEnd - valueStart, valueHash};
        ++index;
        nameHash = valueStart = decimalPoint = valueHash = 0;
    };
    // More attributes than the records hold reject the tag at the first
    // character the ninth would write, which is kept as the last one read.
    auto rejectAt = [&](int32_t at)
    {
        std::fill(tag + at + 1, tag + length, u'\0');
        m_tagCharsUsed = at + 1;
        return false;
    };
    // The first character after the '='. For a tag without '=' this is already past the end, so
    // the loop is skipped and the record below holds the name alone.
    int32_t i = nameLength + 1;
    while (i < length)
    {
        switch (state)
        {
        case ScanState::Name:
            // With all eight records used, a name character has nowhere to go. A lone '=' is let
            // through, as it writes nothing; a value after it is refused by the same test in the
            // next state.
            if (index >= kAttributeCapacity && tag[i] != u'=')
                return rejectAt(i);
            for (; i < length && tag[i] != u'='; ++i)
                nameHash = TagNameHashStep(nameHash, tag[i]);
            if (i < length)
            {
                ++i;
                state = ScanState::ValueStart;
            }
            break;
        case ScanState::ValueStart:
        {
            // Opening quotes are skipped before the value starts, so valueStart points at its
            // first real character and quoted and bare values look alike from there.
            while (i < length && tag[i] == u'"')
                ++i;
            if (i == length)
                break;
            if (index >= kAttributeCapacity)
                return rejectAt(i);
            const char16_t first = tag[i];
            // Set as soon as a value begins, so that a value ended by the tag's end can still be
            // measured after the loop.
            valueStart = i++;
            if (first == u'+' || first == u'-' || IsDigit(first))
            {
                // A number ends at its unit or a space.
                for (; i < length; ++i)
                {
                    const char16_t c = tag[i];
                    if (c == u'p' || c == u'e' || c == u'%' || c == u' ')
                        break;
                    if (c == u'.')
                        decimalPoint = i;
                }
                if (i == length)
                    break;
                const char16_t c = tag[i];
                if (c == u'e')
                    unit = Unit::Em;
                else if (c == u'%')
                    unit = Unit::Percent;
                endAttribute(i++);
                // A space leads straight to the next name. After a unit letter the rest of it,
                // such as the 'x' of "px", is passed over by the next state first.
                state = c == u' ' ? ScanState::Name : ScanState::AfterValue;
            }
            else if (first == u'#')
            {
                // A colour ends at a space.
                while (i < length && tag[i] != u' ')
                    ++i;
                if (i == length)
                    break;
                endAttribute(i++);
                state = ScanState::Name;
            }
            else
            {
                // A text ends at its closing quote.
                valueHash = TagValueHashStep(valueHash, first);
                for (; i < length && tag[i] != u'"'; ++i)
                    valueHash = TagValueHashStep(valueHash, tag[i]);
                if (i == length)
                    break;
                endAttribute(i++);
                state = ScanState::AfterValue;
            }
            break;
        }
        case ScanState::AfterValue:
            // Passes over what trails a value. A space opens a new name, while an '=' goes
            // straight to a value whose name hash is 0.
            while (i < length && tag[i] != u' ' && tag[i] != u'=')
                ++i;
            if (i < length)
                state = tag[i++] == u' ' ? ScanState::Name : ScanState::ValueStart;
            break;
        }
    }
    // The record read last, a value that ran up to the end included.
    if (index < kAttributeCapacity)
        attributes[index] = TextKitTagAttribute{nameHash, valueStart, decimalPoint,
                                                valueStart != 0 ? length - valueStart : 0, valueHash};
    // Stored even when the tag turns out not to be closed, so that the next call clears what was
    // copied here.
    m_tagCharsUsed = length;
    if (!closed)
        return false;
    *end = start + length;
    m_tagAttributeCount = std::min(index + 1, kAttributeCapacity);
    // Has to come last. A style tag parses its definition through this method again and overwrites
    // the tag buffer and the records, so neither may be read after this call.
    return DispatchTag(start, length, static_cast<int32_t>(unit));
}

// ---- dispatch --------------------------------------------------------------------

void TextKitBase::RecomputeSizeScale()
{
    TextKitFaceInfo* face = m_activeTypeface != nullptr ? m_activeTypeface->m_faceInfo.Get() : nullptr;
    // Keeps the old scale when there is no font or its point size is 0, which would divide by
    // zero.
    if (face == nullptr || face->pointSize == 0.0f)
        return;
    const float s = m_orthographicScale ? 1.0f : 0.1f;
    // Text size over the font's point size, times the face's own scale, with a tenth of it when
    // not orthographic. Size 36, point size 90 and face scale 1 give 0.1 * 0.4 = 0.04.
    m_sizeScale = s * (m_activeTextSize / face->pointSize * face->scale);
}

// The number of attribute 0, read only by the tags that take one (a tag
// without a value or with a text value reads 0).
float TextKitBase::TagNumber(const TextKitTagAttribute& first)
{
    // A colour value has hash 0 too and goes on to ParseTagNumber, where its '#' makes it no
    // number.
    return first.valueStart == 0 || first.valueHash != 0
               ? 0.0f
               : ParseTagNumber(m_tagChars, first.valueStart, first.valueLength, first.decimalPoint);
}

// The amount in pixels, em (of the text's font) or percent of a width;
// false for a unit the tag does not take.
bool TextKitBase::TagAmount(const TextKitTagAttribute& first, int32_t unitValue, bool takesEm,
                            bool takesPercent, float percentOf, float* out)
{
    const float value = TagNumber(first);
    // 0 is refused along with non-numbers, so a tag such as "pos=0" returns false and changes
    // nothing. The output is written just when the method returns true.
    if (!IsUsableTagValue(value))
        return false;
    switch (static_cast<Unit>(unitValue))
    {
    case Unit::Pixels:
        *out = value;
        return true;
    case Unit::Em:
    {
        TextKitFaceInfo* ownFace = m_typeface != nullptr ? m_typeface->m_faceInfo.Get() : nullptr;
        // A space count of 0 would divide by zero below. With a scale of 0.04, a tab width of 100
        // and 10 spaces to the tab, 2em is 2 * (0.04 * 100 / 10) = 0.8.
        if (!takesEm || ownFace == nullptr || m_typeface->tabSpaceCount == 0)
            return false;
        *out = value * (m_sizeScale * ownFace->tabWidth / static_cast<float>(m_typeface->tabSpaceCount));
        return true;
    }
    case Unit::Percent:
        // Callers that take no percent pass 0 as the base, so this refusal comes before that base
        // is used. 50 percent of a width of 200 gives 100.
        if (!takesPercent)
            return false;
        *out = value * percentOf / 100.0f;
        return true;
    }
    return false;
}

// The style flags: bold, italic, underline, strike-through, the cases and
// superscript and subscript.
bool TextKitBase::ApplyStyleFlagTag(int32_t kind, int32_t name)
{
    switch (kind)
    {
    case K(u"b"):
        m_activeStyleFlags |= kTextKitStyleBold;
        return true;
    case K(u"i"):
        m_activeStyleFlags |= kTextKitStyleItalic;
        return true;
    case K(u"u"):
        m_activeStyleFlags |= kTextKitStyleUnderline;
        return true;
    case K(u"s"):
        m_activeStyleFlags |= kTextKitStyleStrikethrough;
        return true;
    case K(u"/b"):
        // Bold that the text has in its own m_styleFlags outlives the closing tag; just bold that
        // came from a tag is taken away.
        if ((m_styleFlags & kTextKitStyleBold) == 0)
            m_activeStyleFlags &= ~kTextKitStyleBold;
        return true;
    case K(u"/i"):
        m_activeStyleFlags &= ~kTextKitStyleItalic;
        return true;
    case K(u"/u"):
        if ((m_styleFlags & kTextKitStyleUnderline) == 0)
            m_activeStyleFlags &= ~kTextKitStyleUnderline;
        return true;
    case K(u"/s"):
        if ((m_styleFlags & kTextKitStyleStrikethrough) == 0)
            m_activeStyleFlags &= ~kTextKitStyleStrikethrough;
        return true;
    case K(u"lowercase"):
        m_activeStyleFlags |= kTextKitStyleLowercase;
        return true;
    case K(u"/lowercase"):
        m_activeStyleFlags &= ~kTextKitStyleLowercase;
        return true;
    case K(u"uppercase"):
    case K(u"allcaps"):
        m_activeStyleFlags |= kTextKitStyleUppercase;
        return true;
    case K(u"/uppercase"):
    case K(u"/allcaps"):
        m_activeStyleFlags &= ~kTextKitStyleUppercase;
        return true;
    case K(u"smallcaps"):
        m_activeStyleFlags |= kTextKitStyleSmallCaps;
        return true;
    case K(u"/smallcaps"):
        m_activeStyleFlags &= ~kTextKitStyleSmallCaps;
        return true;
    case K(u"sup"):
    case K(u"sub"):
    {
        // Both tags share this case, so the name hash decides which offset and which flag to use.
        const bool super = name == H(u"sup");
        TextKitFaceInfo* activeFace =
            m_activeTypeface != nullptr ? m_activeTypeface->m_faceInfo.Get() : nullptr;
        const float scaleTerm = m_orthographicScale ? 1.0f : 0.1f;
        if (activeFace != nullptr && activeFace->pointSize != 0.0f)
        {
            // One scale serves superscript and subscript alike; a font that gives none, or a
            // negative one, leaves the size as it is.
            const float shrink = activeFace->subscriptScale > 0.0f ? activeFace->subscriptScale : 1.0f;
            // The shrink goes into the scale and not into m_activeTextSize, which is how the
            // closing tag can restore the full size by recomputing. Size 36, shrink 0.5, point
            // size 90 and face scale 1 give 0.1 * 18 / 90 = 0.02.
            m_sizeScale = scaleTerm * (m_activeTextSize * shrink / activeFace->pointSize * activeFace->scale);
            // Uses the scale just set, so the shift shrinks with the characters: an offset of 30
            // at 0.02 moves the baseline by 0.6.
            m_baselineShift =
                m_sizeScale * (super ? activeFace->superscriptOffset : activeFace->subscriptOffset);
        }
        m_activeStyleFlags |= super ? kTextKitStyleSuperscript : kTextKitStyleSubscript;
        return true;
    }
    case K(u"/sup"):
    case K(u"/sub"):
        // The shift and the scale go back to normal for either tag, while the flag cleared below
        // is the one that belongs to the tag.
        m_baselineShift = 0.0f;
        RecomputeSizeScale();
        m_activeStyleFlags &= name == H(u"/sup") ? ~kTextKitStyleSuperscript : ~kTextKitStyleSubscript;
        return true;
    default:
        return false;
    }
}

// The size, the pen and spacing, indents, margins, line height and the
// vertical offset.
bool TextKitBase::ApplyMetricTag(int32_t kind, int32_t name, const TextKitTagAttribute& first,
                                 int32_t unitValue)
{
    Array<char16_t>& tag = *m_tagChars;
    const Unit unit = static_cast<Unit>(unitValue);
    // The text's own font, not the one a font tag may have switched to; line height and vertical
    // offset in em are measured by it.
    auto ownFace = [this]() { return m_typeface != nullptr ? m_typeface->m_faceInfo.Get() : nullptr; };
    float result = 0.0f;
    switch (kind)
    {
    case K(u"size"):
    {
        const float value = TagNumber(first);
        if (!IsUsableTagValue(value))
            return false;
        float size = value;
        // Relative sizes are taken from the text's own m_textSize and not from an enclosing size
        // tag, so nested tags do not multiply. With 36, both 150% and 1.5em give 54.
        if (unit == Unit::Percent)
            size = value * m_textSize / 100.0f;
        else if (unit == Unit::Em)
            size = value * m_textSize;
        else if (tag[5] == u'+' || tag[5] == u'-')
            size = m_textSize + value;
        m_activeTextSize = size;
        // Pushed so that the matching closing tag can go back to the size around it; each accepted
        // opening tag adds one entry.
        m_textSizeStack.Add(m_activeTextSize);
        RecomputeSizeScale();
        return true;
    }
    case K(u"/size"):
        m_activeTextSize = m_textSizeStack.Remove();
        // The scale depends on the active size, so it has to be computed anew after the size has
        // changed.
        RecomputeSizeScale();
        return true;
    case K(u"pos"):
        if (!TagAmount(first, unitValue, true, true, m_areaWidth, &result))
            return false;
        // Sets the pen, where the space tag below adds to it.
        m_penX = result;
        return true;
    case K(u"space"):
        if (!TagAmount(first, unitValue, true, false, 0.0f, &result))
            return false;
        m_penX += result;
        return true;
    case K(u"width"):
        // Takes pixels and percent but no em.
        if (!TagAmount(first, unitValue, false, true, m_areaWidth, &result))
            return false;
        m_tagWidthLimit = result;
        return true;
    case K(u"/width"):
        // -1 stands for no limit; the margin tags below test for exactly this value.
        m_tagWidthLimit = -1.0f;
        return true;
    case K(u"cspace"):
        if (!TagAmount(first, unitValue, true, false, 0.0f, &result))
            return false;
        m_tagLetterSpacing = result;
        return true;
    case K(u"/cspace"):
        m_tagLetterSpacing = 0.0f;
        return true;
    case K(u"mspace"):
        if (!TagAmount(first, unitValue, true, false, 0.0f, &result))
            return false;
        m_tagFixedAdvance = result;
        return true;
    case K(u"/mspace"):
        m_tagFixedAdvance = 0.0f;
        return true;
    case K(u"indent"):
        if (!TagAmount(first, unitValue, true, true, m_areaWidth, &result))
            return false;
        m_indentFromTag = result;
        m_indentHistory.Add(m_indentFromTag);
        // Moves the pen at once, so the indent takes hold in the line the tag stands in. The
        // closing tag restores the outer indent without moving the pen.
        m_penX = m_indentFromTag;
        return true;
    case K(u"/indent"):
        m_indentFromTag = m_indentHistory.Remove();
        return true;
    case K(u"line-indent"):
        if (!TagAmount(first, unitValue, true, true, m_areaWidth, &result))
            return false;
        m_lineIndentFromTag = result;
        // Added to the pen, not set, so it comes on top of an indent already in force.
        m_penX += result;
        return true;
    case K(u"/line-indent"):
        m_lineIndentFromTag = 0.0f;
        return true;
    case K(u"margin"):
    case K(u"margin-left"):
    case K(u"margin-right"):
    {
        // The base for percent is the area less a width limit when one is set: with an area of 500
        // and a limit of 200, a margin of 10% is 30.
        const float width = m_areaWidth - (m_tagWidthLimit == -1.0f ? 0.0f : m_tagWidthLimit);
        if (!TagAmount(first, unitValue, true, true, width, &result))
            return false;
        // A negative margin becomes 0 instead of being refused.
        result = std::max(result, 0.0f);
        // The plain margin tag passes both tests and sets both sides, while each of the other two
        // skips the opposite side.
        if (name != H(u"margin-right"))
            m_tagMarginLeft = result;
        if (name != H(u"margin-left"))
            m_tagMarginRight = result;
        return true;
    }
    case K(u"/margin"):
        m_tagMarginLeft = m_tagMarginRight = 0.0f;
        return true;
    case K(u"line-height"):
    {
        const float value = TagNumber(first);
        TextKitFaceInfo* face = ownFace();
        if (!IsUsableTagValue(value))
            return false;
        // Pixels need no font, so they are handled before the check for a missing face.
        if (unit == Unit::Pixels)
            m_tagLineHeight = value;
        else if (face == nullptr)
            return false;
        else if (unit == Unit::Em)
            m_tagLineHeight = value * face->lineHeight * m_sizeScale;
        else
            m_tagLineHeight = m_sizeScale * value * face->lineHeight / 100.0f;
        return true;
    }
    case K(u"/line-height"):
        m_tagLineHeight = 0.0f;
        return true;
    case K(u"voffset"):
    {
        const float value = TagNumber(first);
        TextKitFaceInfo* face = ownFace();
        // Handled without TagAmount because em here means the ascender and not a share of the tab
        // width. Just em needs the face, so a missing one does not stop a pixel offset.
        if (!IsUsableTagValue(value) || unit == Unit::Percent || (unit == Unit::Em && face == nullptr))
            return false;
        m_baselineShift = unit == Unit::Pixels ? value : value * m_sizeScale * face->ascender;
        return true;
    }
    case K(u"/voffset"):
        m_baselineShift = 0.0f;
        return true;
    default:
        return false;
    }
}

bool TextKitBase::DispatchTag(int32_t start, int32_t length, int32_t unitValue)
{
    Array<char16_t>& tag = *m_tagChars;
    const TextKitTagAttribute& first = (*m_tagAttributes)[0];
    const int32_t name = first.nameHash;
    // While noparse is on, each other tag is refused before it can change any state, so it shows
    // as text.
    if (m_inNoParse && name != H(u"/noparse"))
        return false;
    // Compared by hash here because "/noparse" is not in the table of tags. It is accepted even
    // when noparse is off.
    if (name == H(u"/noparse"))
    {
        m_inNoParse = false;
        return true;
    }
    // The bare colour form, such as "#FF8000" or the same with two digits of alpha. It is tested
    // before the table because its digits, not a known name, make up the hash.
    if ((length == 7 || length == 9) && tag[0] == u'#')
    {
        m_tagColor = ParseHexColor(m_tagChars, length);
        m_colorHistory.Add(m_tagColor);
        return true;
    }

    // The name's slot in the table of tags; a name not in the table finds
    // an empty slot or another tag's.
    const TagSlot& slot = kTagSlots.slots[TagSlotOf(name)];
    // Comparing the full hash is what turns away unknown names; without it any name falling into a
    // used slot would act as that slot's tag.
    const int32_t kind = slot.hash == name ? slot.kind : 0;
    // Rests on the order of kTagNames: kinds 1 to 20 are style flags and 21 to 42 are metrics. The
    // rest fall to the switch below.
    if (kind >= K(u"b") && kind <= K(u"/sub"))
        return ApplyStyleFlagTag(kind, name);
    if (kind >= K(u"size") && kind <= K(u"/voffset"))
        return ApplyMetricTag(kind, name, first, unitValue);
    switch (kind)
    {
    case K(u"align"):
        switch (first.valueHash)
        {
        case V(u"left"):
            m_lineAlignment = 4;
            return true;
        case V(u"center"):
            m_lineAlignment = 5;
            return true;
        case V(u"right"):
            m_lineAlignment = 6;
            return true;
        case V(u"justified"):
            m_lineAlignment = 7;
            return true;
        default:
            return false;
        }
    case K(u"/align"):
        // Goes back to the text's own alignment. There is no history, so a closing tag also ends
        // the outer one of two nested align tags.
        m_lineAlignment = m_alignment;
        return true;
    case K(u"color"):
    {
        // Hex colours are told by length and by the '#' right after "color=": "color=#FF0000" has
        // 13 characters. Anything else is looked up as a colour name by its hash.
        if ((length == 13 || length == 15) && tag[6] == u'#')
            m_tagColor = ParseHexColor(m_tagChars, length);
        else
        {
            switch (first.valueHash)
            {
            case V(u"red"):
                m_tagColor = Color32(255, 0, 0, 255);
                break;
            case V(u"blue"):
                m_tagColor = Color32(0, 0, 255, 255);
                break;
            case V(u"orange"):
                m_tagColor = Color32(255, 128, 0, 255);
                break;
            case V(u"black"):
                m_tagColor = Color32(0, 0, 0, 255);
                break;
            case V(u"green"):
                m_tagColor = Color32(0, 255, 0, 255);
                break;
            case V(u"white"):
                m_tagColor = Color32(255, 255, 255, 255);
                break;
            case V(u"yellow"):
                m_tagColor = Color32(255, 235, 4, 255);
                break;
            case V(u"purple"):
                m_tagColor = Color32(160, 32, 240, 255);
                break;
            default:
                return false;
            }
        }
        // Reached by hex and named colours alike; an unknown name has returned by now, so nothing
        // is pushed for a tag that is refused.
        m_colorHistory.Add(m_tagColor);
        return true;
    }
    case K(u"/color"):
        m_tagColor = m_colorHistory.Remove();
        return true;
    case K(u"alpha"):
        // Three characters are the '#' and two digits. In "alpha=#80" the digits are at 7 and 8
        // and give 16 * 8 + 0 = 128.
        if (first.valueLength != 3)
            return false;
        // Changes the alpha of the current colour in place and pushes nothing, so a closing color
        // tag replaces it along with the rest.
        m_tagColor.a = static_cast<uint8_t>(16 * HexDigitValue(tag[7]) + HexDigitValue(tag[8]));
        return true;
    case K(u"font"):
        return ApplyFontTag();
    case K(u"link"):
        // Links are recorded just while m_scanningText is set. Otherwise the tag is still
        // accepted, so it does not show as text.
        if (m_scanningText)
        {
            m_linkInProgress.ownerText = Ref<TextKitBase>(this);
            m_linkInProgress.idHash = first.valueHash;
            // The value's place in the tag plus the tag's own start gives its position in the
            // codes that were parsed.
            m_linkInProgress.idStart = start + first.valueStart;
            m_linkInProgress.idLength = first.valueLength;
            m_linkInProgress.textStart = m_laidCharacterCount;
        }
        return true;
    case K(u"/link"):
        if (m_scanningText && m_layoutInfo != nullptr)
        {
            // The length is the number of characters laid out since the opening tag noted
            // textStart.
            m_linkInProgress.textLength = m_laidCharacterCount - m_linkInProgress.textStart;
            TextKitTextInfo& info = *m_layoutInfo;
            // Grows by a single entry when full, so the write below fits; an array that is null or
            // too short takes the same path.
            if (info.links == nullptr || info.linkCount >= info.links->Length())
                TextKitArrays::ResizeArray(info.links, info.linkCount + 1);
            (*info.links)[info.linkCount] = m_linkInProgress;
            ++info.linkCount;
        }
        return true;
    // Known tags without an effect: returning true takes them out of the text, where an unknown
    // tag would be left in it.
    case K(u"/pos"):
    case K(u"/a"):
    case K(u"a name"):
    case K(u"action"):
    case K(u"/action"):
        return true;
    case K(u"nobr"):
        m_inNoBreak = true;
        return true;
    case K(u"/nobr"):
        m_inNoBreak = false;
        return true;
    case K(u"page"):
        // The page tag acts just when m_overflow is 5; in other modes it is accepted and does
        // nothing.
        if (m_overflow == 5)
        {
            // A new page starts as a new line does, with the pen at both indents and the line drop
            // back at 0.
            m_penX = m_lineIndentFromTag + m_indentFromTag;
            m_lineDrop = 0.0f;
            ++m_currentPage;
            m_pageBreakPending = true;
        }
        return true;
    case K(u"noparse"):
        m_inNoParse = true;
        return true;
    case K(u"style"):
        return ApplyStyleTag(false);
    case K(u"/style"):
        return ApplyStyleTag(true);
    case K(u"sprite"):
        return ApplySpriteTag();
    default:
        return false;
    }
}

// ---- fonts -----------------------------------------------------------------------

bool TextKitBase::ApplyFontTag()
{
    const TextKitTagAttribute& first = (*m_tagAttributes)[0];
    const TextKitTagAttribute second = TagAttribute(1);
    Ref<TextKitFontAsset> font;
    // The cache goes by the hash of the value, so a font named again is not loaded again.
    if (!m_typefaceCache->TryGetValue(first.valueHash, &font))
    {
        font = LoadFromFontFolder<TextKitFontAsset>(*m_tagChars, first);
        if (font == nullptr)
            return false;
        m_typefaceCache->Add(first.valueHash, font);
    }
    m_activeTypeface = font;

    Ref<Material> material;
    // Hash 0 means that no second attribute with a text value was given, and the font brings its
    // own material. The attribute's name is not checked.
    if (second.valueHash == 0)
    {
        // Stored under the hash of the material's name, so that a later font tag naming that
        // material finds it without a load.
        if (!m_materialCache->ContainsKey(font->materialNameHash))
            m_materialCache->Add(font->materialNameHash, font->m_material);
        m_activeMaterial = font->m_material;
        return true;
    }
    if (!m_materialCache->TryGetValue(second.valueHash, &material))
    {
        material = LoadFromFontFolder<Material>(*m_tagChars, second);
        if (material == nullptr)
            return false;
        m_materialCache->Add(second.valueHash, material);
    }
    m_activeMaterial = material;
    return true;
}

// ---- sprites ---------------------------------------------------------------------

TextKitTagAttribute TextKitBase::TagAttribute(int32_t k) const
{
    // A record past the count may be left over from an earlier tag, so an empty one is returned in
    // its place.
    return k < m_tagAttributeCount ? m_tagAttributes->Data()[k] : TextKitTagAttribute{};
}

bool TextKitBase::ApplySpriteTag()
{
    // Found or made at the first sprite tag and kept, so texts without sprites get no manager from
    // here. A text that can get none refuses the tag.
    if (m_inlineSprites == nullptr)
    {
        m_inlineSprites = Ref<TextKitInlineGraphicManager>(GetComponent<TextKitInlineGraphicManager>());
        if (m_inlineSprites == nullptr)
            m_inlineSprites = Ref<TextKitInlineGraphicManager>(
                get_gameObject()->AddComponent<TextKitInlineGraphicManager>());
        if (m_inlineSprites == nullptr)
            return false;
    }
    const TextKitTagAttribute& first = (*m_tagAttributes)[0];
    // "sprite=" has seven characters, so a digit at position 7 means that the sprite is chosen by
    // number; otherwise the value's hash chooses it by name.
    if (IsDigit((*m_tagChars)[7]))
    {
        const float id = ParseTagNumber(m_tagChars, first.valueStart, first.valueLength, first.decimalPoint);
        m_inlineSpriteIndex = m_inlineSprites->SpriteIndexForId(static_cast<int32_t>(id));
    }
    else
        m_inlineSpriteIndex = m_inlineSprites->SpriteIndexForHash(first.valueHash);
    if (m_inlineSpriteIndex == -1)
        return false;
    // Colour and tint are reset for each sprite, so that what one tag sets does not carry over to
    // the next.
    m_inlineSpriteColor = s_defaultSpriteColor;
    m_tintThisSprite = false;
    // Tint and colour may come in either order, so both places after the sprite itself are
    // searched for each. A tint without a value reads 0 and stays off.
    for (int32_t k = 1; k <= 2; ++k)
    {
        const TextKitTagAttribute attribute = TagAttribute(k);
        if (attribute.nameHash == H(u"tint"))
        {
            m_tintThisSprite = ParseTagNumber(m_tagChars, attribute.valueStart, attribute.valueLength,
                                              attribute.decimalPoint) != 0.0f;
            break;
        }
    }
    for (int32_t k = 1; k <= 2; ++k)
    {
        const TextKitTagAttribute attribute = TagAttribute(k);
        if (attribute.nameHash == H(u"color"))
        {
            m_inlineSpriteColor = ParseHexColorAt(m_tagChars, attribute.valueStart, attribute.valueLength);
            break;
        }
    }
    // Set last, once the sprite has been found, so a refused tag leaves the kind of the current
    // element as it was.
    m_elementKind = 1;
    return true;
}

// ---- styles ----------------------------------------------------------------------

bool TextKitBase::ApplyStyleTag(bool closing)
{
    Ref<TextKitStyleSheet> sheet = TextKitStyleSheet::LoadStylesAsset();
    if (sheet == nullptr)
        return false;
    // Copied out before anything is expanded, because the tags inside a definition overwrite the
    // attribute records.
    const int32_t hash = (*m_tagAttributes)[0].valueHash;
    // Searches the styles being expanded at this moment, from the outermost to the innermost, by
    // their hash codes.
    auto expanding = [this](int32_t code)
    {
        return std::find(m_expandingStyles, m_expandingStyles + m_expandingCount, code) !=
               m_expandingStyles + m_expandingCount;
    };
    Ref<TextKitTextStyle> style = sheet->FindStyle(hash);
    if (!closing)
    {
        // A style that opens itself, directly or through another, and
        // nesting past the style history, show as text.
        if (style == nullptr || expanding(style->m_hashCode) || m_expandingCount >= kStyleNesting)
            return false;
        m_styleHistory.Add(style->m_hashCode);
        ExpandStyle(style, false);
        return true;
    }
    if (style == nullptr)
    {
        // A closing tag that names no known style closes the one opened last. The entry is read
        // before it is removed, so that a refusal leaves the history as it was; the max keeps the
        // index at 0 when the history is empty.
        const int32_t top = (*m_styleHistory.items)[std::max(m_styleHistory.index - 1, 0)];
        if (expanding(top))
            return false;
        m_styleHistory.Remove();
        style = sheet->FindStyle(top);
        if (style == nullptr)
            return false;
    }
    // The same two limits as for opening, since closing definitions may hold style tags too and
    // would recurse in the same way.
    if (expanding(style->m_hashCode) || m_expandingCount >= kStyleNesting)
        return false;
    ExpandStyle(style, true);
    return true;
}

void TextKitBase::ExpandStyle(Ref<TextKitTextStyle> style, bool closing)
{
    Ref<Array<int32_t>> definition = closing ? style->m_closeCodes : style->m_openCodes;
    // A style without this definition changes nothing, yet ApplyStyleTag still accepts its tag.
    if (definition == nullptr)
        return;
    // Marks the style as being expanded while its tags are parsed. ApplyStyleTag has checked the
    // count against kStyleNesting before the call, which is what keeps this write in range.
    m_expandingStyles[m_expandingCount++] = style->m_hashCode;
    for (int32_t i = 0; i < definition->Length(); ++i)
    {
        // Just the tags of a definition take effect here; other characters in it are passed over.
        if ((*definition)[i] != u'<')
            continue;
        int32_t end = i;
        // The end is the tag's '>', and the loop's own step moves past it. A refused tag leaves i
        // on its '<', and the search goes on with the next character.
        if (ParseRichTextTag(definition, i + 1, &end))
            i = end;
    }
    // Undoes the mark, so the same style can be used again later in the text. It must balance the
    // increment above, or the nesting limit would be used up.
    --m_expandingCount;
}
// ---- description -----------------------------------------------------------------

void ZemblaDescribe(zembla::ClassBuilder<TextKitTagAttribute>& c)
{
    using A = TextKitTagAttribute;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    c.Name("", "TextKitTagAttribute").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // The records are written by the scanner and read by the tag methods; these names are how the
    // runtime sees their fields.
    ZEMBLA_FIELD(c, A, nameHash, kPublic);
    ZEMBLA_FIELD(c, A, valueStart, kPublic);
    ZEMBLA_FIELD(c, A, decimalPoint, kPublic);
    ZEMBLA_FIELD(c, A, valueLength, kPublic);
    ZEMBLA_FIELD(c, A, valueHash, kPublic);
}
ZEMBLA_REGISTER(TextKitTagAttribute);
} // namespace text_kit
