#include "managed/OrvexEngine/EngineStack.h"

namespace OrvexEngine
{
void ZemblaDescribe(zembla::ClassBuilder<EngineStack>& c)
{
    c.Name("OrvexEngine", "EngineStack").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.Method<&EngineStack::Ctor>(".ctor", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName |
                                              zembla::kMethodAttrRTSpecialName);
}
ZEMBLA_REGISTER(EngineStack);
} // namespace OrvexEngine
