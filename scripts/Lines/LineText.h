#pragma once

// Helpers shared by the line kit's sources: message texts built from its
// literals and a line's name, the kit's statics, end-cap look-ups.

#include "Platform/Zembla/corlib/String.h"

namespace line_kit
{
zembla::Ref<zembla::String> LineText(const char* text);
// before + name + after (after may be null); a null name counts as empty.
zembla::Ref<zembla::String> LineText(const char* before, zembla::Ref<zembla::String> name,
                                     const char* after = nullptr);
// The statics the static constructor makes: the empty end-cap registry and
// the operation names.
void EnsureLineStatics();

class EndCapRecord;
// EndCapKind tests on a line's capKind.
bool LineCapsSet(int32_t kind);
bool LineHasFrontCap(int32_t kind);
bool LineHasBackCap(int32_t kind);
// The record registered under the name; a missing one raises.
zembla::Ref<EndCapRecord> LookUpEndCap(zembla::Ref<zembla::String> capName);
} // namespace line_kit
