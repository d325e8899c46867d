#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"

template <class T> class PPtr;

// The type name a field of type T carries in type trees and that the
// converting read asks for. Classes name themselves with a static
// GetTypeString(); other types are named here or by a specialisation next to
// their transfer code.
template <class T, class Enable = void> struct SerializeTypeName
{
    static const char* Get()
    {
        if constexpr (requires { T::GetTypeString(); })
            return T::GetTypeString();
        else
            return "Generic";
    }
};

#define ORVEX_SERIALIZE_TYPE_NAME(Type, Name)                                                                \
    template <> struct SerializeTypeName<Type>                                                               \
    {                                                                                                        \
        static const char* Get() { return Name; }                                                            \
    }

ORVEX_SERIALIZE_TYPE_NAME(bool, "bool");
ORVEX_SERIALIZE_TYPE_NAME(char, "char");
ORVEX_SERIALIZE_TYPE_NAME(int8_t, "SInt8");
ORVEX_SERIALIZE_TYPE_NAME(uint8_t, "UInt8");
ORVEX_SERIALIZE_TYPE_NAME(int16_t, "SInt16");
ORVEX_SERIALIZE_TYPE_NAME(uint16_t, "UInt16");
ORVEX_SERIALIZE_TYPE_NAME(int32_t, "int");
ORVEX_SERIALIZE_TYPE_NAME(uint32_t, "unsigned int");
ORVEX_SERIALIZE_TYPE_NAME(int64_t, "SInt64");
ORVEX_SERIALIZE_TYPE_NAME(uint64_t, "UInt64");
ORVEX_SERIALIZE_TYPE_NAME(float, "float");
ORVEX_SERIALIZE_TYPE_NAME(double, "double");

template <class T> struct SerializeTypeName<T, std::enable_if_t<std::is_enum_v<T>>>
{
    static const char* Get() { return SerializeTypeName<std::underlying_type_t<T>>::Get(); }
};

template <MemoryLabel kLabel> struct SerializeTypeName<LabelledString<kLabel>>
{
    static const char* Get() { return "string"; }
};
template <class T> struct SerializeTypeName<dynamic_array<T>>
{
    static const char* Get() { return "vector"; }
};
template <class T, class Allocator> struct SerializeTypeName<std::vector<T, Allocator>>
{
    static const char* Get() { return "vector"; }
};
template <class T, class Compare, class Allocator> struct SerializeTypeName<std::set<T, Compare, Allocator>>
{
    static const char* Get() { return "set"; }
};
template <class Key, class Value, class Compare, class Allocator>
struct SerializeTypeName<std::map<Key, Value, Compare, Allocator>>
{
    static const char* Get() { return "map"; }
};
template <class First, class Second> struct SerializeTypeName<std::pair<First, Second>>
{
    static const char* Get() { return "pair"; }
};

// The name a class is registered under (Runtime/Objects/BaseClasses/ClassRegistry.h).
const char* ClassIDToName(int classID);

// "PPtr<Class>": the class named by its own GetTypeString() or else by the
// name its class ID is registered under. The class must be complete wherever
// the name is asked for, so that every unit writes the same name.
template <class T> struct SerializeTypeName<PPtr<T>>
{
    static const char* Get()
    {
        static_assert(
            requires { T::GetTypeString(); } || requires { T::kClassID; },
            "a reference's type name needs its class complete: include the class's header");
        static const struct Name
        {
            char text[96];
            Name()
            {
                const char* className = nullptr;
                if constexpr (requires { T::GetTypeString(); })
                    className = T::GetTypeString();
                else
                    className = ClassIDToName(T::kClassID);
                std::snprintf(text, sizeof(text), "PPtr<%s>", className);
            }
        } name;
        return name.text;
    }
};

template <class T> const char* GetSerializeTypeName()
{
    return SerializeTypeName<std::remove_cv_t<T>>::Get();
}
