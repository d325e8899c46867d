#pragma once

// The registry of native bindings: every binding unit announces its registrar
// here with ORVEX_NATIVE_BINDING_UNIT, so adding a unit touches nothing but the
// unit itself. The scripting runtime's start-up runs the registrars once, in
// unit-name order, and the registry keeps the list of what they registered.
//
// A unit's announcement is a static object: the units must reach the program
// as object files (an object library), not through a static archive, whose
// members nothing names would be left out.
//
// Threading: units announce themselves during static initialisation;
// registration and the listing run on the main thread while the runtime
// starts and stops.

#include <string>
#include <vector>

using NativeBindingRegistrar = void (*)();

// One unit's registrar, linked into the process-wide list when constructed.
// Instances must have static storage duration.
class NativeBindingUnit
{
public:
    NativeBindingUnit(const char* name, NativeBindingRegistrar registrar);
    NativeBindingUnit(const NativeBindingUnit&) = delete;
    NativeBindingUnit& operator=(const NativeBindingUnit&) = delete;

    const char* GetName() const { return m_Name; }

private:
    friend void RegisterAllNativeBindings();
    friend std::vector<const NativeBindingUnit*> GetNativeBindingUnits();

    const char* m_Name;
    NativeBindingRegistrar m_Registrar;
    NativeBindingUnit* m_Next;
};

// Announces the unit's registrar Register<Name> under "Name".
#define ORVEX_NATIVE_BINDING_UNIT(Name)                                                                      \
    static NativeBindingUnit s_NativeBindingUnit_##Name(#Name, &Register##Name)

// The announced units, in the order their registrars run (by name).
std::vector<const NativeBindingUnit*> GetNativeBindingUnits();

// Runs every announced unit's registrar once, in GetNativeBindingUnits order,
// after forgetting what the previous run listed.
void RegisterAllNativeBindings();

struct RegisteredNativeBinding
{
    std::string name;
    // The unit whose registrar registered it; empty when registered outside one.
    std::string unit;
};

// Every registration since the last RegisterAllNativeBindings began, in order.
// A name registered twice appears twice (the later callback is the one used).
const std::vector<RegisteredNativeBinding>& GetRegisteredNativeBindings();
