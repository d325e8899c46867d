#pragma once

// Binding slots: how a managed member calls the native function registered
// for it (zembla_add_internal_call).
//
// Each member keeps one slot, a constant-initialised static that names the
// binding by its resolution name. The first call resolves the name (the exact
// text, then the text before its first "(") and stores the function; later
// calls load it and call it directly. A later registration under the name the
// slot resolved through (either form) clears the stored function, so the next
// call resolves again and reaches the new one. Every call records a managed
// frame for the member, so stack traces taken inside the binding show it. A
// name that resolves to nothing raises MissingMethodException naming the
// binding.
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
// same address; a call racing with a new registration calls the old function
// or the new one.

#include "Platform/Zembla/ManagedFrame.h"

// A slot calls the registered native function through the slot's own function
// type, whose parameters name the managed classes where the registration
// names the scripting object they derive from: the same pointer, passed the
// same way. Clang's function-type check (in its undefined-behaviour sanitizer)
// tells the two types apart and would stop at every such call; the call sites
// below are exempt from that one check.
#if defined(__clang__)
#define ZEMBLA_SLOT_CALL __attribute__((no_sanitize("function")))
#else
#define ZEMBLA_SLOT_CALL
#endif

#include <atomic>

namespace zembla
{
struct ResolvedBindingSlots;

// The part of a slot that does not depend on its function's type.
class BindingSlotBase
{
public:
    BindingSlotBase(const BindingSlotBase&) = delete;
    BindingSlotBase& operator=(const BindingSlotBase&) = delete;

    const char* GetResolutionName() const { return m_Site.name; }
    bool IsResolved() const { return m_Function.load(std::memory_order_relaxed) != nullptr; }

protected:
    constexpr explicit BindingSlotBase(const char* resolutionName)
        : m_Site{nullptr, resolutionName, nullptr, 0}
    {
    }

    // The registered function, stored in the slot; MissingMethodException
    // naming the binding when none is registered.
    const void* Resolve();

    FrameSite m_Site;
    std::atomic<const void*> m_Function{nullptr};

private:
    // The runtime's list of resolved slots (Zembla.cpp), which a registration
    // walks to clear the slots it replaces.
    friend struct ResolvedBindingSlots;
    // Whether the slot is on that list; guarded by the internal-call lock.
    bool m_Listed = false;
};

template <class F> class BindingSlot;

template <class R, class... A> class BindingSlot<R (*)(A...)> : public BindingSlotBase
{
public:
    using Function = R (*)(A...);

    constexpr explicit BindingSlot(const char* resolutionName) : BindingSlotBase(resolutionName) {}

    ZEMBLA_SLOT_CALL R operator()(A... arguments)
    {
        ManagedFrame frame(&m_Site);
        const void* function = m_Function.load(std::memory_order_relaxed);
        if (function == nullptr) [[unlikely]]
            function = Resolve();
        // The resolver hands out an address; the slot calls it as its function.
        return reinterpret_cast<Function>(const_cast<void*>(function))(arguments...);
    }
};

// A slot for a binding that never raises, logs or calls managed code: no
// stack trace can be taken inside it, so a call records no frame (only a
// first call that fails to resolve does, for its MissingMethodException).
template <class F> class LeafBindingSlot;

template <class R, class... A> class LeafBindingSlot<R (*)(A...)> : public BindingSlotBase
{
public:
    using Function = R (*)(A...);

    constexpr explicit LeafBindingSlot(const char* resolutionName) : BindingSlotBase(resolutionName) {}

    ZEMBLA_SLOT_CALL R operator()(A... arguments)
    {
        const void* function = m_Function.load(std::memory_order_relaxed);
        if (function == nullptr) [[unlikely]]
        {
            ManagedFrame frame(&m_Site);
            function = Resolve();
        }
        return reinterpret_cast<Function>(const_cast<void*>(function))(arguments...);
    }
};
} // namespace zembla
