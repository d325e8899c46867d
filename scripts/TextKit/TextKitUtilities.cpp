#include "scripts/TextKit/TextKitUtilities.h"

namespace text_kit
{
using zembla::Ref;
using zembla::String;

namespace
{
uint32_t Hash(Ref<String> text, uint32_t seed, bool folded)
{
    uint32_t hash = seed;
    if (text == nullptr)
        return hash;
    for (char16_t unit : text->View())
        hash = (hash * 33u) ^ static_cast<uint32_t>(folded ? TextKitUtilities::LookupCharA(unit) : unit);
    return hash;
}
} // namespace

uint32_t TextKitUtilities::HashText(Ref<String> text)
{
    return Hash(text, 0u, false);
}

uint32_t TextKitUtilities::HashTextFolded(Ref<String> text)
{
    return Hash(text, 5381u, true);
}

char16_t TextKitUtilities::LookupCharA(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

int32_t TextKitUtilities::HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'e')
        return c - u'a' + 10;
    return 15;
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitUtilities>& c)
{
    c.Name("", "TextKitUtilities").Image("AppScripts").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract |
                                                               zembla::kTypeAttrSealed);
    constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Method<&TextKitUtilities::HashText>("HashText", kStatic);
    c.Method<&TextKitUtilities::HashTextFolded>("HashTextFolded", kStatic);
    c.Method<&TextKitUtilities::LookupCharA>("LookupCharA", kStatic);
    c.Method<&TextKitUtilities::HexDigitValue>("HexDigitValue", kStatic);
}

ZEMBLA_REGISTER(TextKitUtilities);
} // namespace text_kit
