#pragma once

// Conversions between the platform's property-list values and managed
// values, for the user info of notifications: dictionaries and hashtables,
// arrays and array lists, strings, byte data (array lists of bytes), dates
// and DateTime (ticks = seconds since 2001-01-01 UTC x 10^7 +
// 631139040000000000), and numbers by their type encoding ("c" Boolean,
// "d" Double, "f" Single, "i" Int32, "q" Int64).
//
// A dictionary key that is not a string, a value of a kind with no
// counterpart and a non-byte element in a byte list raise the managed
// exception "Invalid key/value type." into the calling script. Values that
// convert to nothing (null, numbers of other encodings) are left out.
// Main thread, inside a binding call.

#include "Platform/iOS/Foundation/FoundationValues.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

#include <cstdint>
#include <memory>

// Ticks of 2001-01-01 00:00:00.
constexpr int64_t kReferenceDateTicks = 631139040000000000;

// A new Hashtable of the dictionary's entries (an empty one for null).
ScriptingObjectPtr NSDictionaryToHashtable(const ios::NSMutableDictionary* dictionary);
ScriptingObjectPtr FoundationToManaged(const ios::ValueRef& value);

// A dictionary of the entries of any managed IDictionary, enumerated
// through its members found by name.
std::shared_ptr<ios::NSMutableDictionary> IDictionaryToNSDictionary(ScriptingObjectPtr dictionary);
ios::ValueRef ManagedToFoundation(ScriptingObjectPtr value);
ios::ValueRef ManagedStringToNSString(ScriptingStringPtr string);
