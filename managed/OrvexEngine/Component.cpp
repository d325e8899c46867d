#include "managed/OrvexEngine/Component.h"

namespace OrvexEngine
{
void ZemblaDescribe(zembla::ClassBuilder<Component>& c)
{
    c.Name("OrvexEngine", "Component").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<Behaviour>& c)
{
    c.Name("OrvexEngine", "Behaviour").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<MonoBehaviour>& c)
{
    c.Name("OrvexEngine", "MonoBehaviour").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<ScriptableObject>& c)
{
    c.Name("OrvexEngine", "ScriptableObject").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(Component);
ZEMBLA_REGISTER(Behaviour);
ZEMBLA_REGISTER(MonoBehaviour);
ZEMBLA_REGISTER(ScriptableObject);
} // namespace OrvexEngine
