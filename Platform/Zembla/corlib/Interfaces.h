#pragma once

// System.IDisposable and System.Collections.IEnumerator.

#include "Platform/Zembla/Object.h"

namespace zembla
{
class IDisposable
{
    ZEMBLA_INTERFACE(IDisposable)
public:
    virtual void Dispose() = 0;
};

class IEnumerator
{
    ZEMBLA_INTERFACE(IEnumerator)
public:
    virtual bool MoveNext() = 0;
    virtual Ref<Object> get_Current() = 0;
    virtual void Reset() = 0;
};
} // namespace zembla
