#pragma once

// The stored form of a script object, as scene data holds it: its fields
// written through the runtime's script-field transfer and read into another.

#include "Runtime/Mono/ScriptFields/TransferScriptObject.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"

namespace sprite_kit_test
{
inline void CopyStoredFields(zembla::Object* from, zembla::Object* to, zembla::Class* klass)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    {
        StreamWrite transfer;
        transfer.GetCachedWriter().InitWrite(writer);
        TransferScriptObject(transfer, reinterpret_cast<ScriptingObjectPtr>(from), klass, nullptr);
        transfer.GetCachedWriter().CompleteWriting();
    }
    MemoryCacherReadBlocks reader(writer.GetCacheBlocks(), static_cast<int32_t>(writer.GetFileLength()),
                                  BlockMemoryCacheWriter::kBlockSize);
    StreamRead transfer;
    transfer.GetCachedReader().InitRead(reader, 0, writer.GetFileLength());
    TransferScriptObject(transfer, reinterpret_cast<ScriptingObjectPtr>(to), klass, nullptr);
    transfer.GetCachedReader().EndRead();
}
} // namespace sprite_kit_test
