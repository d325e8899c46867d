#pragma once

// Runs of plain script fields: consecutive top-level fields of a native-order
// stream read whose stored bytes are their in-object bytes (32- and 64-bit
// numbers, vectors, quaternions and colours of floats) and which lie back to
// back in the object. A run that lies whole inside the reader's locked block
// is read as one copy; otherwise its fields' own commands read it, one by
// one, exactly as they would without the run. Runs of booleans (one byte in
// the object, a byte and three bytes of alignment in the stream) are read in
// one pass when they start on a 4-byte step of the block and fit it.
//
// Threading: runs are computed with the cached list and read-only after.

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Mono/ScriptFields/SerializationCommand.h"

class StreamRead;

struct ScriptFieldRun
{
    // Index of the run's first command in the list and how many it covers.
    int32_t first;
    int32_t count;
    // The first field's offset in the object (header included) and the run's byte count.
    int32_t offset;
    uint32_t size;
    // A run of booleans: size bytes in the object, four times as many stored.
    bool booleans;
};

// The runs of a list built for kScriptTransferStreamRead, in list order.
void FindScriptFieldRuns(const SerializationCommandList& list, dynamic_array<ScriptFieldRun>& runs);

// Executes the list over a managed object like ExecuteScriptCommands, reading
// each run that fits the locked block in one copy.
void ExecuteScriptCommandsWithRuns(const SerializationCommandList& list,
                                   const dynamic_array<ScriptFieldRun>& runs, StreamRead& transfer,
                                   ScriptingObjectPtr object, ScriptingClassPtr klass);
