#pragma once

// The base of managed handles compared by their native pointer. Passed to
// native code, its marshalled form is the bare pointer.

#include "Platform/Zembla/Object.h"

namespace OrvexEngine
{
class NativeObjectRef : public zembla::Object
{
    ZEMBLA_CLASS(NativeObjectRef, zembla::Object)
public:
    // Both null, one null and the other's pointer zero, or equal pointers.
    static bool op_Equality(zembla::Ref<NativeObjectRef> x, zembla::Ref<NativeObjectRef> y);
    static bool op_Inequality(zembla::Ref<NativeObjectRef> x, zembla::Ref<NativeObjectRef> y)
    {
        return !op_Equality(x, y);
    }
    bool Equals(zembla::Ref<zembla::Object> other) override;
    // The low 32 bits of the pointer.
    int32_t GetHashCode() override { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(nativePtr)); }

    void* nativePtr;
};
} // namespace OrvexEngine
