#include "managed/OrvexEngine/ComponentAttributes.h"

#include "Platform/Zembla/ClassBuilder.h"

namespace OrvexEngine
{
namespace
{
constexpr uint32_t kCtor =
    zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName | zembla::kMethodAttrRTSpecialName;

template <class A> void Describe(zembla::ClassBuilder<A>& c, const char* name)
{
    c.Name("OrvexEngine", name).Image("OrvexEngine").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
}
} // namespace

zembla::Object* MakeComponentMenu(const char* menuPath, int32_t order)
{
    return zembla::New<ComponentMenuAttribute>(
               zembla::Ref<zembla::String>(zembla::String::FromUtf8(menuPath)), order)
        .AsObject();
}

void ZemblaDescribe(zembla::ClassBuilder<ComponentMenuAttribute>& c)
{
    using M = ComponentMenuAttribute;
    Describe(c, "ComponentMenuAttribute");
    c.Method<static_cast<void (M::*)(zembla::Ref<zembla::String>)>(&M::Ctor)>(".ctor", kCtor);
    c.Method<static_cast<void (M::*)(zembla::Ref<zembla::String>, int32_t)>(&M::Ctor)>(".ctor", kCtor);
    ZEMBLA_FIELD(c, ComponentMenuAttribute, menuPath, zembla::kFieldAttrPublic | zembla::kFieldAttrInitOnly);
    ZEMBLA_FIELD(c, ComponentMenuAttribute, componentOrder,
                 zembla::kFieldAttrPublic | zembla::kFieldAttrInitOnly);
}
void ZemblaDescribe(zembla::ClassBuilder<ImageEffectOpaque>& c)
{
    Describe(c, "ImageEffectOpaque");
    c.Method<&ImageEffectOpaque::Ctor>(".ctor", kCtor);
}
void ZemblaDescribe(zembla::ClassBuilder<ImageEffectTransformsToLDR>& c)
{
    Describe(c, "ImageEffectTransformsToLDR");
    c.Method<&ImageEffectTransformsToLDR::Ctor>(".ctor", kCtor);
}

ZEMBLA_REGISTER(ComponentMenuAttribute);
ZEMBLA_REGISTER(ImageEffectOpaque);
ZEMBLA_REGISTER(ImageEffectTransformsToLDR);
} // namespace OrvexEngine
