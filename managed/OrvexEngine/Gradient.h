#pragma once

// Gradient: the scripts' handle of a colour gradient that lives in the core.
// Only its life cycle is here so far: the constructor makes the native
// gradient and the finaliser frees it.

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/FieldOffset.h"

namespace OrvexEngine
{
class Gradient : public zembla::Object
{
    ZEMBLA_CLASS(Gradient, zembla::Object)
public:
    void Ctor() { Init(); }
    void Finalize() { Cleanup(); }

    // Binding wrappers.
    void Init();
    void Cleanup();

    // The native gradient, null when there is none.
    void* m_Ptr;
};
static_assert(ZEMBLA_FIELD_OFFSET(Gradient, m_Ptr) == zembla::kObjectHeaderSize,
              "the native-handle field comes first");
} // namespace OrvexEngine
