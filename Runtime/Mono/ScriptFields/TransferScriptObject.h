#pragma once

// Serializes the fields of a script object in one transfer kind: the class's
// cached list when the script has a cache record, else a list built for this
// call and freed afterwards (always for byte-swapped reads).

#include "Runtime/Mono/ScriptFields/SerializationCommand.h"

class StreamWrite;
class StreamRead;
class SwappedStreamRead;
class ConvertingRead;
class TypeTreeBuild;
class PPtrRemap;
struct MonoScriptCache;

void TransferScriptObject(StreamWrite& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* cache);
void TransferScriptObject(StreamRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* cache);
void TransferScriptObject(SwappedStreamRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* cache);
void TransferScriptObject(ConvertingRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* cache);
void TransferScriptObject(TypeTreeBuild& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* cache);
void TransferScriptObject(PPtrRemap& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* cache);

// The object a class-typed field holds; when null, a new constructed instance
// (stored into the field when storeBack is set). Without owner data: (true, null, null).
struct ScriptFieldObject
{
    bool found;
    ScriptingObjectPtr object;
    ScriptingClassPtr klass;
};
ScriptFieldObject GetOrCreateFieldObject(ScriptFieldHandle field, bool ownerIsObject, void* ownerData,
                                         bool storeBack);
