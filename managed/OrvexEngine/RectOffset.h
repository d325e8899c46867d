#pragma once

// RectOffset: the scripts' handle of four integer insets (left, right, top,
// bottom) that live in the core. The constructor makes the native value and
// the finaliser frees it; every accessor raises NullReferenceException "GetRef"
// when there is none.

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/FieldOffset.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"

#include <cstddef>
#include <cstdint>

namespace OrvexEngine
{
class RectOffset;
ORVEX_NATIVE_BINDING(RectOffset_Lifetime, void (*)(RectOffset*));
ORVEX_NATIVE_BINDING(RectOffset_Get, int32_t (*)(RectOffset*));
ORVEX_NATIVE_BINDING(RectOffset_Set, void (*)(RectOffset*, int32_t));

class RectOffset : public zembla::Object
{
    ZEMBLA_CLASS(RectOffset, zembla::Object)
public:
    void Ctor() { Init(); }
    void Ctor(int32_t left, int32_t right, int32_t top, int32_t bottom);
    // An offset that lives inside a style: the style owns the record and
    // this object never frees it.
    void Ctor(zembla::Object* sourceStyle, void* source)
    {
        m_SourceStyle = zembla::Ref<zembla::Object>(sourceStyle);
        m_Ptr = source;
    }
    void Finalize() { Cleanup(); }

    // Binding wrappers.
    void Init();
    void Cleanup();

    int32_t get_left();
    void set_left(int32_t value);
    int32_t get_right();
    void set_right(int32_t value);
    int32_t get_top();
    void set_top(int32_t value);
    int32_t get_bottom();
    void set_bottom(int32_t value);
    // left + right.
    int32_t get_horizontal();
    // top + bottom.
    int32_t get_vertical();
    zembla::Ref<zembla::String> ToString() override;

    // The native value, null when there is none.
    void* m_Ptr;
    // The style that owns the record, or null when this object owns it.
    zembla::Ref<zembla::Object> m_SourceStyle;
};
static_assert(ZEMBLA_FIELD_OFFSET(RectOffset, m_Ptr) == zembla::kObjectHeaderSize,
              "the native-handle field comes first");
} // namespace OrvexEngine
