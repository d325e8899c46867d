/*
 * Registers the hit-test filter with the managed type system as an interface with one abstract
 * method, and includes the camera's full definition because the header only forward-declares that
 * parameter type.
 */
#include "managed/UI/Graphics/RaycastLocationFilter.h"

#include "managed/OrvexEngine/Camera.h"

namespace OrvexEngine
{
void ZemblaDescribe(zembla::ClassBuilder<IRaycastLocationFilter>& c)
{
    c.Name("OrvexEngine", "IRaycastLocationFilter").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Method<&IRaycastLocationFilter::AcceptsRaycastAt>("AcceptsRaycastAt", zembla::kMethodAttrPublic |
                                                                                zembla::kMethodAttrVirtual |
                                                                                zembla::kMethodAttrAbstract);
}
ZEMBLA_REGISTER(IRaycastLocationFilter);
} // namespace OrvexEngine
