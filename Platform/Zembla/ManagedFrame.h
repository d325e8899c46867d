#pragma once

// Managed stack frames.
//
// Managed code is native code, so the runtime cannot walk machine frames to
// find managed methods. Instead each thread keeps a chain of ManagedFrame
// records on its own stack: the runtime's invokers push one naming the method
// they call, binding calls push one naming the managed member that declares
// the binding, and a script method announces itself with ZEMBLA_FRAME (which
// adds its source file and line). A stack trace is that chain read from the
// top, with an invoker frame folded into the script frame it entered.
//
// A frame is an RAII object: pushing and popping are a few stores on a
// thread_local record, and unwinding by a managed exception pops frames as it
// passes them. Never put a ManagedFrame inside a C++ coroutine body: it would
// stay pushed while the coroutine is suspended.
//
// The chain holds no managed references (methods and sites are metadata), so
// it may live in thread_local storage the collector does not scan.

#include "Platform/Zembla/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zembla
{
class Class;
struct Method;
template <class E> class Array;

// Where a frame comes from: a script method (class, method name, file, line)
// or, with no class, a binding given by its resolution name
// ("OrvexEngine.Transform::INTERNAL_get_position(OrvexEngine.Vector3&)").
struct FrameSite
{
    Class* (*getClass)();
    const char* name;
    const char* file;
    int32_t line;
};

class ManagedFrame;

struct FrameStack
{
    ManagedFrame* top;
    int32_t depth;
};

inline constinit thread_local FrameStack t_FrameStack{nullptr, 0};

class ManagedFrame
{
public:
    explicit ManagedFrame(const Method* method) noexcept : m_Method(method), m_Site(nullptr) { Push(); }
    explicit ManagedFrame(const FrameSite* site) noexcept : m_Method(nullptr), m_Site(site) { Push(); }
    ~ManagedFrame()
    {
        FrameStack& stack = t_FrameStack;
        stack.top = m_Caller;
        --stack.depth;
    }
    ManagedFrame(const ManagedFrame&) = delete;
    ManagedFrame& operator=(const ManagedFrame&) = delete;

    const Method* GetMethod() const { return m_Method; }
    const FrameSite* GetSite() const { return m_Site; }
    const ManagedFrame* GetCaller() const { return m_Caller; }

private:
    void Push()
    {
        FrameStack& stack = t_FrameStack;
        m_Caller = stack.top;
        stack.top = this;
        ++stack.depth;
    }

    const Method* m_Method;
    const FrameSite* m_Site;
    ManagedFrame* m_Caller;
};

inline int32_t CurrentFrameDepth()
{
    return t_FrameStack.depth;
}

// One frame as a stack trace shows it. `method` is null when the frame names
// a method the metadata does not describe; the names are then read from the site.
struct ResolvedFrame
{
    const Method* method = nullptr;
    std::string typeNamespace;
    std::string typeName;
    std::string methodName;
    std::vector<std::string> parameterTypes; // full type names
    const char* file = nullptr;
    int32_t line = 0;
};

// The current thread's frames, innermost first, as a managed array of
// (method, site) pairs; null when the thread has no frames. Raises
// OutOfMemoryException when the heap is exhausted.
Ref<Array<void*>> CaptureManagedFrames();
// Drops the outer frames of a captured array in place, keeping `count` frames.
void TrimCapturedFrames(Array<void*>* frames, int32_t count);
std::vector<ResolvedFrame> ResolveCapturedFrames(Array<void*>* frames);
// The current thread's frames, innermost first, without the first `skip`.
std::vector<ResolvedFrame> CurrentResolvedFrames(int32_t skip);

// "  at Namespace.Type.Method(ParamType,ParamType) in file:line\n" per frame
// (without " in file:line" when the file is unknown).
std::string FormatStackTraceText(const std::vector<ResolvedFrame>& frames);
} // namespace zembla

#define ZEMBLA_FRAME_CONCAT2(a, b) a##b
#define ZEMBLA_FRAME_CONCAT(a, b) ZEMBLA_FRAME_CONCAT2(a, b)
// First statement of a script method that should appear in stack traces:
//   float Circle::Area() { ZEMBLA_FRAME(Circle, Area); ... }
// (Not inside coroutine bodies; see above.)
#define ZEMBLA_FRAME(Type, MethodName)                                                                       \
    static constexpr ::zembla::FrameSite ZEMBLA_FRAME_CONCAT(zemblaFrameSite, __LINE__){                     \
        &::zembla::ClassOf<Type>, #MethodName, __FILE__, __LINE__};                                          \
    ::zembla::ManagedFrame ZEMBLA_FRAME_CONCAT(zemblaFrame,                                                  \
                                               __LINE__)(&ZEMBLA_FRAME_CONCAT(zemblaFrameSite, __LINE__))
