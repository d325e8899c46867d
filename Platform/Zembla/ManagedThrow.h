#pragma once

// Raising managed exceptions.
//
// A managed exception travels through C++ frames inside a ManagedThrow, which
// keeps the exception object alive with a strong GC handle (the C++ exception
// object itself lives in memory the collector does not scan). Invocation
// entry points catch it and hand the exception back; it never crosses them.

#include "Platform/Zembla/corlib/Exception.h"

namespace zembla
{
class ManagedThrow
{
public:
    explicit ManagedThrow(Exception* exception);
    ManagedThrow(const ManagedThrow& other);
    ManagedThrow& operator=(const ManagedThrow&) = delete;
    ~ManagedThrow();

    Exception* GetException() const;

private:
    uint32_t m_Handle;
};

[[noreturn]] void Raise(Ref<Exception> exception);

// Creates an exception of the named class (its default constructor run, the
// message set when one is given); null when the class is not an exception.
Exception* CreateException(const Image* image, const char* namespaze, const char* name, const char* message);
[[noreturn]] void RaiseArgumentException(const char* message);
} // namespace zembla
