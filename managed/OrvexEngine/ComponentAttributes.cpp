#include "managed/OrvexEngine/ComponentAttributes.h"

#include "Platform/Zembla/ClassBuilder.h"

namespace OrvexEngine
{
namespace
{
template<class A>
void Describe(zembla::ClassBuilder<A>& c, const char* name)
{
    constexpr uint32_t kCtor =
        zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName | zembla::kMethodAttrRTSpecialName;
    c.Name("OrvexEngine", name).Image("OrvexEngine").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.template Method<&A::Ctor>(".ctor", kCtor);
}
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<ComponentMenuAttribute>& c)
{
    Describe(c, "ComponentMenuAttribute");
    ZEMBLA_FIELD(c, ComponentMenuAttribute, menuPath, zembla::kFieldAttrPublic | zembla::kFieldAttrInitOnly);
}
void ZemblaDescribe(zembla::ClassBuilder<ImageEffectOpaque>& c)
{
    Describe(c, "ImageEffectOpaque");
}
void ZemblaDescribe(zembla::ClassBuilder<ImageEffectTransformsToLDR>& c)
{
    Describe(c, "ImageEffectTransformsToLDR");
}

ZEMBLA_REGISTER(ComponentMenuAttribute);
ZEMBLA_REGISTER(ImageEffectOpaque);
ZEMBLA_REGISTER(ImageEffectTransformsToLDR);
} // namespace OrvexEngine
