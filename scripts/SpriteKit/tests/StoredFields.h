#pragma once

// The stored form of a script object, as scene data holds it: its fields
// written through the runtime's script-field transfer and read into another.

#include "Testing/Scripting/StoredScriptFields.h"

namespace sprite_kit_test
{
inline void CopyStoredFields(zembla::Object* from, zembla::Object* to, zembla::Class* klass)
{
    const std::vector<uint8_t> bytes = stored_fields::StoredFieldBytes(from, klass);
    stored_fields::ReadStoredFields(bytes.data(), bytes.size(), to, klass);
}
} // namespace sprite_kit_test
