#include "managed/OrvexEngine/NativeObjectRef.h"
#include "Platform/Zembla/FieldOffset.h"

namespace OrvexEngine
{
bool NativeObjectRef::op_Equality(zembla::Ref<NativeObjectRef> x, zembla::Ref<NativeObjectRef> y)
{
    if (x.IsNull() && y.IsNull())
        return true;
    if (x.IsNull())
        return y->nativePtr == nullptr;
    if (y.IsNull())
        return x->nativePtr == nullptr;
    return x->nativePtr == y->nativePtr;
}

bool NativeObjectRef::Equals(zembla::Ref<zembla::Object> other)
{
    zembla::Ref<NativeObjectRef> asRef;
    if (other &&
        zembla::ClassIsSubclassOf(other->GetManagedClass(), zembla::ClassOf<NativeObjectRef>(), false))
        asRef = zembla::Ref<NativeObjectRef>::FromObjectUnchecked(other.AsObject());
    return op_Equality(asRef, this);
}

void ZemblaDescribe(zembla::ClassBuilder<NativeObjectRef>& c)
{
    c.Name("OrvexEngine", "NativeObjectRef").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.Field<void*>("nativePtr", ZEMBLA_FIELD_OFFSET(NativeObjectRef, nativePtr), zembla::kFieldAttrPrivate);
    c.Method<&NativeObjectRef::op_Equality>("op_Equality",
                                            zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&NativeObjectRef::op_Inequality>("op_Inequality",
                                              zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&NativeObjectRef::Equals>("Equals", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&NativeObjectRef::GetHashCode>("GetHashCode",
                                            zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(NativeObjectRef);
} // namespace OrvexEngine
