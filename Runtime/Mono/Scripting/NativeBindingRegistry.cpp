#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"

#include <algorithm>
#include <cstring>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"

namespace
{
// Constant-initialised, so units constructed before this file's own statics
// still find an empty list.
constinit NativeBindingUnit* s_FirstUnit = nullptr;
constinit const NativeBindingUnit* s_RunningUnit = nullptr;

std::vector<RegisteredNativeBinding>& Registered()
{
    static std::vector<RegisteredNativeBinding> registered;
    return registered;
}
} // namespace

NativeBindingUnit::NativeBindingUnit(const char* name, NativeBindingRegistrar registrar)
    : m_Name(name), m_Registrar(registrar), m_Next(s_FirstUnit)
{
    s_FirstUnit = this;
}

std::vector<const NativeBindingUnit*> GetNativeBindingUnits()
{
    std::vector<const NativeBindingUnit*> units;
    for (const NativeBindingUnit* unit = s_FirstUnit; unit != nullptr; unit = unit->m_Next)
        units.push_back(unit);
    // Static initialisation runs in link order, which no source controls: the
    // name gives every program the same order.
    std::sort(units.begin(), units.end(),
              [](const NativeBindingUnit* a, const NativeBindingUnit* b)
              { return std::strcmp(a->GetName(), b->GetName()) < 0; });
    return units;
}

void RegisterAllNativeBindings()
{
    Registered().clear();
    for (const NativeBindingUnit* unit : GetNativeBindingUnits())
    {
        s_RunningUnit = unit;
        unit->m_Registrar();
    }
    s_RunningUnit = nullptr;
}

const std::vector<RegisteredNativeBinding>& GetRegisteredNativeBindings()
{
    return Registered();
}

void RegisterNativeBinding(const char* name, const void* callback)
{
    Registered().push_back({name, s_RunningUnit != nullptr ? s_RunningUnit->GetName() : ""});
    zembla_add_internal_call(name, callback);
}
