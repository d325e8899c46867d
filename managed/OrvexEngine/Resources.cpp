/*
 * Passes asset loading, unloading and text asset reads to native functions, and describes both
 * classes to the runtime. The Load overloads in the header all end in the two-argument one here,
 * which returns the base Object type; the templated one then casts that result to T.
 */
#include "managed/OrvexEngine/Resources.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"

namespace OrvexEngine
{
zembla::Ref<OrvexEngine::Object> Resources::Load(zembla::Ref<zembla::String> path,
                                                 zembla::Ref<zembla::Object> type)
{
    // The type travels as a plain zembla::Object, while the signature names it System.Type.
    static constinit zembla::BindingSlot<Resources_Load::Function> s_Binding{
        "OrvexEngine.Resources::Load(System.String,System.Type)"};
    return zembla::Ref<OrvexEngine::Object>(s_Binding(path.Get(), type.Get()));
}

void Resources::UnloadAsset(zembla::Ref<OrvexEngine::Object> asset)
{
    static constinit zembla::BindingSlot<Resources_UnloadAsset::Function> s_Binding{
        "OrvexEngine.Resources::UnloadAsset(OrvexEngine.Object)"};
    s_Binding(asset.Get());
}

zembla::Ref<zembla::String> TextAsset::get_text()
{
    // TextAsset::ToString also ends here, so a change to this call changes both.
    static constinit zembla::BindingSlot<TextAsset_get_text::Function> s_Binding{
        "OrvexEngine.TextAsset::get_text()"};
    return zembla::Ref<zembla::String>(s_Binding(this));
}

zembla::Ref<zembla::Array<uint8_t>> TextAsset::get_bytes()
{
    static constinit zembla::BindingSlot<TextAsset_get_bytes::Function> s_Binding{
        "OrvexEngine.TextAsset::get_bytes()"};
    // Wraps the array without a type check; the binding's declared return type is what vouches for
    // the element type.
    return zembla::Ref<zembla::Array<uint8_t>>::FromObjectUnchecked(s_Binding(this));
}

void ZemblaDescribe(zembla::ClassBuilder<Resources>& c)
{
    c.Name("OrvexEngine", "Resources")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // Load is overloaded, so its bare address would be ambiguous. The cast picks the overload
    // taking a path and a type, the one that reaches the binding.
    c.Method<static_cast<zembla::Ref<OrvexEngine::Object> (*)(
        zembla::Ref<zembla::String>, zembla::Ref<zembla::Object>)>(&Resources::Load)>(
        "Load", zembla::kMethodAttrPublic);
    c.Method<&Resources::UnloadAsset>("UnloadAsset", zembla::kMethodAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextAsset>& c)
{
    c.Name("OrvexEngine", "TextAsset")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&TextAsset::get_text>("get_text", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&TextAsset::get_bytes>("get_bytes", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
}

ZEMBLA_REGISTER(Resources);
ZEMBLA_REGISTER(TextAsset);
} // namespace OrvexEngine
