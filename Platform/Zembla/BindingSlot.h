#pragma once

// Binding slots: how a managed member calls the native function registered
// for it (zembla_add_internal_call).
//
// Each member keeps one slot, a constant-initialised static that names the
// binding by its resolution name. The first call resolves the name (the exact
// text, then the text before its first "(") and stores the function; later
// calls load it and call it directly. Every call records a managed frame for
// the member, so stack traces taken inside the binding show it. A name that
// resolves to nothing raises MissingMethodException naming the binding.
//
//   Vector3 Transform::get_position()
//   {
//       static constinit zembla::BindingSlot<void (*)(Transform*, Vector3*)> s_Binding{
//           "OrvexEngine.Transform::INTERNAL_get_position(OrvexEngine.Vector3&)"};
//       Vector3 result;
//       s_Binding(this, &result);
//       return result;
//   }
//
// Threading: two threads racing on the first call both resolve and store the
// same address.

#include "Platform/Zembla/ManagedFrame.h"

#include <atomic>

namespace zembla
{
// The registered function, or MissingMethodException naming the binding.
const void* ResolveBindingOrRaise(const char* resolutionName);

template<class F> class BindingSlot;

template<class R, class... A>
class BindingSlot<R (*)(A...)>
{
public:
    using Function = R (*)(A...);

    constexpr explicit BindingSlot(const char* resolutionName)
        : m_Site{nullptr, resolutionName, nullptr, 0}, m_Function(nullptr)
    {
    }

    R operator()(A... arguments)
    {
        ManagedFrame frame(&m_Site);
        Function function = m_Function.load(std::memory_order_relaxed);
        if (function == nullptr) [[unlikely]]
            function = Resolve();
        return function(arguments...);
    }

    const char* GetResolutionName() const { return m_Site.name; }
    bool IsResolved() const { return m_Function.load(std::memory_order_relaxed) != nullptr; }

private:
    Function Resolve()
    {
        // The resolver hands out an address; the slot calls it as its function.
        auto function = reinterpret_cast<Function>(const_cast<void*>(ResolveBindingOrRaise(m_Site.name)));
        m_Function.store(function, std::memory_order_relaxed);
        return function;
    }

    FrameSite m_Site;
    std::atomic<Function> m_Function;
};
} // namespace zembla
