#include "Platform/Zembla/corlib/Interfaces.h"

namespace zembla
{
constexpr uint32_t kInterfaceMethodFlags =
    kMethodAttrPublic | kMethodAttrVirtual | kMethodAttrAbstract | kMethodAttrHideBySig | kMethodAttrNewSlot;

void ZemblaDescribe(ClassBuilder<IDisposable>& c)
{
    c.Name("System", "IDisposable").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic);
    c.Method<&IDisposable::Dispose>("Dispose", kInterfaceMethodFlags);
}
ZEMBLA_REGISTER(IDisposable);

void ZemblaDescribe(ClassBuilder<IEnumerator>& c)
{
    c.Name("System.Collections", "IEnumerator").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic);
    c.Method<&IEnumerator::MoveNext>("MoveNext", kInterfaceMethodFlags);
    c.Method<&IEnumerator::get_Current>("get_Current", kInterfaceMethodFlags | kMethodAttrSpecialName);
    c.Method<&IEnumerator::Reset>("Reset", kInterfaceMethodFlags);
}
ZEMBLA_REGISTER(IEnumerator);
} // namespace zembla
