#pragma once

// Compiles the serializable fields of a script class into a command list for
// one transfer kind: which fields take part, in which order, with which
// operation, nested classes and array element classes inlined.

#include <cstdint>

#include "Runtime/Mono/ScriptFields/SerializationCommand.h"

struct ScriptKindOperations;

// Appends the class's commands to the list; topOfClass is false only while
// the fields of a base class are added (no callback commands for it).
void BuildScriptCommandList(const ScriptCommandBuildContext& context, SerializationCommandList& list,
                            bool topOfClass);

// The acceptance test of one field (sets its meta flags to 0x800). Logs the
// depth-limit message once per list (its depth-limit flag).
bool IsFieldSerializable(SerializationCommandList& list, ScriptingClassPtr klass, int32_t depth,
                         ScriptFieldInfo& info, const CommonScriptingClasses& common);

// A script-assembly class or struct that is serialized inline as a nested group.
bool IsSerializableNestedClass(ScriptingClassPtr klass);

// The operations of a transfer kind code (defined with the transfer entries).
const ScriptKindOperations& GetScriptKindOperationsForKind(uint16_t kind);
