#include "managed/UI/Graphics/ClipperRegistry.h"

namespace OrvexEngine
{
zembla::Ref<ClipperRegistry> ClipperRegistry::s_Instance;

zembla::Ref<ClipperRegistry> ClipperRegistry::get_instance()
{
    if (s_Instance.IsNull())
        s_Instance = zembla::New<ClipperRegistry>();
    return s_Instance;
}

void ZemblaDescribe(zembla::ClassBuilder<ClipperRegistry>& c)
{
    c.Name("OrvexEngine.UI", "ClipperRegistry").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.StaticField("s_Instance", &ClipperRegistry::s_Instance, zembla::kFieldAttrPrivate);
    c.Method<&ClipperRegistry::get_instance>("get_instance",
                                             zembla::kMethodAttrPublic | zembla::kMethodAttrStatic | zembla::kMethodAttrSpecialName);
    c.Method<&ClipperRegistry::Cull>("Cull", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(ClipperRegistry);
} // namespace OrvexEngine
