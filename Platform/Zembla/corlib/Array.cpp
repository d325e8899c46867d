/*
 * Registers the common base of all arrays as System.Array, with GetLength provided by a free
 * function that takes the array as its first argument.
 */
#include "Platform/Zembla/corlib/Array.h"

#include "Platform/Zembla/ManagedThrow.h"

namespace zembla
{
namespace
{
int32_t ArrayGetLength(Ref<ArrayBase> self)
{
    return self->Length();
}
} // namespace

void ZemblaDescribe(ClassBuilder<ArrayBase>& c)
{
    c.Name("System", "Array")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrAbstract | kTypeAttrSerializable);
    c.Method<&ArrayGetLength>("GetLength", kMethodAttrPublic);
}
ZEMBLA_REGISTER(ArrayBase);
} // namespace zembla
