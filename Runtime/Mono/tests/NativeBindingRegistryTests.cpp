/*
 * Checks the registry of native bindings: which names it lists, which unit each name came from,
 * and what a full registration does to the list. A probe unit defined here adds one name whose
 * function address the tests know. Each test begins with RegisterAllNativeBindings, because the
 * list outlives a test and may hold entries an earlier one added.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"

namespace
{
// No test here calls this function; its address is what the first test compares with the resolved
// pointer.
int32_t ProbeValue()
{
    return 41;
}

int32_t OutsideValue()
{
    return 7;
}

// A unit of this program's own: announced the way every generated unit is.
void RegisterRegistryProbeBindings()
{
    RegisterNativeBinding("MonoTests.RegistryProbe::Value", reinterpret_cast<const void*>(&ProbeValue));
}
// The macro argument is the unit's name as the first test expects it, and the function above
// carries the same name with "Register" in front.
ORVEX_NATIVE_BINDING_UNIT(RegistryProbeBindings);

std::map<std::string, int> CountNames(const std::vector<RegisteredNativeBinding>& registered)
{
    std::map<std::string, int> counts;
    for (const RegisteredNativeBinding& binding : registered)
        ++counts[binding.name];
    return counts;
}
} // namespace

TEST(NativeBindingRegistry, ListsEveryBindingNameOnceWithTheUnitThatRegisteredIt)
{
    RegisterAllNativeBindings();
    const std::vector<RegisteredNativeBinding>& registered = GetRegisteredNativeBindings();
    ASSERT_FALSE(registered.empty());

    std::map<std::string, std::string> firstUnit;
    for (const RegisteredNativeBinding& binding : registered)
    {
        // On a duplicate name emplace keeps the entry already there, so entry->second still holds
        // the first unit and the message can name both.
        const auto [entry, inserted] = firstUnit.emplace(binding.name, binding.unit);
        EXPECT_TRUE(inserted) << binding.name << " is registered by " << entry->second << " and again by "
                              << binding.unit;
        // Being listed is not enough: the runtime must also resolve the name to a function.
        EXPECT_NE(zembla_resolve_internal_call(binding.name.c_str()), nullptr) << binding.name;
    }

    const struct
    {
        const char* name;
        const char* unit;
    } kSamples[] = {
        {"OrvexEngine.Random::get_value", "RandomBindings"},
        {"OrvexEngine.Time::get_time", "TimeBindings"},
        {"MonoTests.RegistryProbe::Value", "RegistryProbeBindings"},
    };
    for (const auto& sample : kSamples)
    {
        const auto found = firstUnit.find(sample.name);
        ASSERT_NE(found, firstUnit.end()) << sample.name;
        EXPECT_EQ(found->second, sample.unit) << sample.name;
    }
    // For the probe the right address is known, so the pointer itself is compared, not just that
    // there is one.
    EXPECT_EQ(zembla_resolve_internal_call("MonoTests.RegistryProbe::Value"),
              reinterpret_cast<const void*>(&ProbeValue));
}

TEST(NativeBindingRegistry, UnitsRunInNameOrderAndEachRegistersSomething)
{
    RegisterAllNativeBindings();
    const std::vector<const NativeBindingUnit*> units = GetNativeBindingUnits();
    // With a single unit the loop below would compare nothing and pass.
    ASSERT_GT(units.size(), 1u);
    for (size_t i = 1; i < units.size(); ++i)
        EXPECT_LT(std::string(units[i - 1]->GetName()), std::string(units[i]->GetName()));

    std::vector<std::string> unitsInRegistrationOrder;
    for (const RegisteredNativeBinding& binding : GetRegisteredNativeBindings())
    {
        // Shrinks each run of entries from one unit to a single name: A, A, B becomes A, B. A unit
        // whose entries are split up would appear twice and one that registered nothing would be
        // absent, and either breaks the comparison with the unit list.
        if (unitsInRegistrationOrder.empty() || unitsInRegistrationOrder.back() != binding.unit)
            unitsInRegistrationOrder.push_back(binding.unit);
    }
    ASSERT_EQ(unitsInRegistrationOrder.size(), units.size());
    for (size_t i = 0; i < units.size(); ++i)
        EXPECT_EQ(unitsInRegistrationOrder[i], units[i]->GetName());
}

TEST(NativeBindingRegistry, RegistrationOutsideAUnitIsListedUntilTheNextFullRegistration)
{
    RegisterAllNativeBindings();
    const size_t unitRegistrations = GetRegisteredNativeBindings().size();

    RegisterNativeBinding("MonoTests.RegistryProbe::Outside", reinterpret_cast<const void*>(&OutsideValue));
    ASSERT_EQ(GetRegisteredNativeBindings().size(), unitRegistrations + 1);
    EXPECT_EQ(GetRegisteredNativeBindings().back().name, "MonoTests.RegistryProbe::Outside");
    EXPECT_EQ(GetRegisteredNativeBindings().back().unit, "");

    // A second registration of a name is listed again, so a duplicate shows.
    RegisterNativeBinding("MonoTests.RegistryProbe::Outside", reinterpret_cast<const void*>(&OutsideValue));
    EXPECT_EQ(CountNames(GetRegisteredNativeBindings())["MonoTests.RegistryProbe::Outside"], 2);

    // A full registration builds the list afresh. Both outside entries go, so the size falls from
    // unitRegistrations + 2 back to unitRegistrations.
    RegisterAllNativeBindings();
    EXPECT_EQ(GetRegisteredNativeBindings().size(), unitRegistrations);
    EXPECT_EQ(CountNames(GetRegisteredNativeBindings()).count("MonoTests.RegistryProbe::Outside"), 0u);
}
