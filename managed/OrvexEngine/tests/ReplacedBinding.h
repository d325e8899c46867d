#pragma once

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"

namespace OrvexEngine::testing
{
// Puts a recorder in place of a registered binding for the scope and puts the
// registered one back afterwards (the managed slots resolve again each time).
template <class Binding> class ReplacedBinding
{
public:
    ReplacedBinding(const char* name, typename Binding::Function replacement)
        : m_Name(name), m_Original(reinterpret_cast<typename Binding::Function>(
                            const_cast<void*>(zembla_resolve_internal_call(name))))
    {
        RegisterNativeBinding<Binding>(m_Name, replacement);
    }
    ~ReplacedBinding() { RegisterNativeBinding<Binding>(m_Name, m_Original); }
    ReplacedBinding(const ReplacedBinding&) = delete;
    ReplacedBinding& operator=(const ReplacedBinding&) = delete;

private:
    const char* m_Name;
    typename Binding::Function m_Original;
};
} // namespace OrvexEngine::testing
