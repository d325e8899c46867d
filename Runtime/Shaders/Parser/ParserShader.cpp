/*
 * Supplies the parser's helpers for default fog state, tag merging, property attributes and the
 * shared state stack. Fog defaults are references to properties by ID rather than literal values,
 * so they name the property and not its current value.
 */
#include "Runtime/Shaders/Parser/ParserShader.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Runtime/StringUtility.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"

namespace Tintforge
{
namespace
{
int32_t PropertyID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}
} // namespace

ParserRenderState::ParserRenderState()
{
    fogStart = ValueRef::Property(PropertyID("orvex_FogStart"));
    fogEnd = ValueRef::Property(PropertyID("orvex_FogEnd"));
    fogDensity = ValueRef::Property(PropertyID("orvex_FogDensity"));
    fogColor.name = "orvex_FogColor";
    fogColor.colorID = PropertyID("orvex_FogColor");
}

void MergeShaderTags(ShaderTagMap& into, const ShaderTagMap& from)
{
    // Existing keys keep their value, so when several maps are merged in turn the earliest one to
    // supply a key wins.
    for (const auto& [key, value] : from)
        into.emplace(key, value);
}

void ParserProperty::AddAttribute(const char* text)
{
    struct Flag
    {
        const char* name;
        uint32_t flag;
    };
    static const Flag kFlags[] = {
        {"HideInInspector", kPropFlagHideInInspector},
        {"PerRendererData", kPropFlagPerRendererData},
        {"NoScaleOffset", kPropFlagNoScaleOffset},
        {"Normal", kPropFlagNormal},
        {"HDR", kPropFlagHDR},
        {"Gamma", kPropFlagGamma},
        {"sRGB", kPropFlagGamma},
    };
    // "hdr" sets flag 16 and stores no text, and "Gamma" and "sRGB" share flag 32. Unmatched text
    // is appended even if it is already in the list.
    for (const Flag& known : kFlags)
    {
        if (CompareStringNoCase(text, known.name) == 0)
        {
            flags |= known.flag;
            return;
        }
    }
    attributes.emplace_back(text);
}

ParserStateStack& GetParserStateStack()
{
    // Left to the process: the parser empties it after every parse.
    static ParserStateStack* stack = ORVEX_NEW(ParserStateStack, kMemShader)();
    // The stack is created with no blocks, so one must be pushed before Top or PushStateCopy,
    // which both read the last element.
    return *stack;
}
} // namespace Tintforge
