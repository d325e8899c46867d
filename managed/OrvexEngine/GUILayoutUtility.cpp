#include "managed/OrvexEngine/GUILayoutUtility.h"

#include "Platform/Zembla/ClassBuilder.h"

namespace OrvexEngine
{
zembla::Ref<GUIStyle> GUILayoutUtility::s_GapStyle;

zembla::Ref<GUIStyle> GUILayoutUtility::get_gapStyle()
{
    if (s_GapStyle.IsNull())
    {
        zembla::Ref<GUIStyle> gap = zembla::New<GUIStyle>();
        gap->set_stretchWidth(false);
        s_GapStyle = gap;
    }
    return s_GapStyle;
}

void ZemblaDescribe(zembla::ClassBuilder<GUILayoutUtility>& c)
{
    using G = GUILayoutUtility;
    c.Name("OrvexEngine", "GUILayoutUtility").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.StaticField("s_GapStyle", &G::s_GapStyle, zembla::kFieldAttrPrivate);
    c.Method<&G::get_gapStyle>("get_gapStyle", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic | zembla::kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(GUILayoutUtility);
} // namespace OrvexEngine
