#include "managed/OrvexEngine/Object.h"

namespace OrvexEngine
{
void ZemblaDescribe(zembla::ClassBuilder<Object>& c)
{
    c.Name("OrvexEngine", "Object").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, Object, m_InstanceID, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Object, m_CachedPtr, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(Object);
} // namespace OrvexEngine
