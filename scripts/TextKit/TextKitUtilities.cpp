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

void ZemblaDescribe(zembla::ClassBuilder<TextKitUtilities>& c)
{
    c.Name("", "TextKitUtilities").Image("AppScripts").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract |
                                                               zembla::kTypeAttrSealed);
    constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Method<&TextKitUtilities::HashText>("HashText", kStatic);
    c.Method<&TextKitUtilities::HashTextFolded>("HashTextFolded", kStatic);
    c.Method<&TextKitUtilities::LookupCharA>("LookupCharA", kStatic);
}

ZEMBLA_REGISTER(TextKitUtilities);
} // namespace text_kit
