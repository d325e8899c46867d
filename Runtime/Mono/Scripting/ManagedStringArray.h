#pragma once

// Managed string arrays made from native text lists.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"

// A new managed string array, one element per text (each UTF-8 text with its
// full length, zero bytes included).
zembla::Array<zembla::Ref<zembla::String>>*
ManagedStringArrayFromStrings(const dynamic_array<EngineString>& texts);
