#pragma once

// OrvexEngine.Object: the managed handle of an engine object. It keeps the
// native object's instance ID and a pointer to it (zero when no native object
// is alive); the scripting bridge reads and writes both fields directly.

#include "Platform/Zembla/Object.h"

#include <cstddef>

namespace OrvexEngine
{
class Object : public zembla::Object
{
    ZEMBLA_CLASS(Object, zembla::Object)
public:
    int32_t m_InstanceID;
    void* m_CachedPtr;
};

static_assert(offsetof(Object, m_InstanceID) == 16, "the bridge reads the instance ID at offset 16");
static_assert(offsetof(Object, m_CachedPtr) == 24, "the bridge reads the native pointer at offset 24");
} // namespace OrvexEngine
