#pragma once

// Settings records written the way the data build writes them (the engine's
// stream writer into a serialized file with type trees, through the test
// fixture writer) and read back through the serialized-file reader, the way
// the player loads "globalgamemanagers".
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Serialize/tests/SerializedFileTestSupport.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

// The object's bytes as the stream writer writes them; references are
// written relative to the file.
template <class T> std::vector<uint8_t> SettingsBytes(T& object)
{
    MemoryStream stream;
    stream.Write(object, kTransferFileRelativeReferences);
    return stream.Bytes();
}

// A one-object file (path ID 1) with the given bytes, described by the tree
// (the object's own tree when none is given).
inline std::vector<uint8_t> SettingsFile(Object& object, const std::vector<uint8_t>& bytes,
                                         const TypeTree* storedTree = nullptr)
{
    TypeTree ownTree;
    if (storedTree == nullptr)
    {
        GenerateTypeTree(object, ownTree, 0);
        storedTree = &ownTree;
    }
    SerializedFileDescription description;
    SerializedFileDescription::Type type;
    type.typeID = object.GetClassID();
    type.tree = storedTree;
    description.types.push_back(type);
    SerializedFileDescription::Object record;
    record.pathID = 1;
    record.typeID = object.GetClassID();
    record.classID = static_cast<uint16_t>(object.GetClassID());
    record.bytes = bytes;
    description.objects.push_back(record);
    return WriteSerializedFile(description);
}

// Reads path ID 1 of the file into the object, runs the consistency check and
// the after-load step as the loader does; answers whether the read converted.
inline bool ReadSettingsFile(const std::vector<uint8_t>& file, Object& object)
{
    InMemorySerializedFile memory(file);
    int result = -1;
    SerializedFile* serialized = memory.Open(&result);
    EXPECT_EQ(SerializedFile::kInitRead, result);
    bool converted = false;
    serialized->ReadObject(1, 0, true, nullptr, &converted, object);
    serialized->Release();
    object.CheckConsistency();
    object.AwakeAfterLoad(2);
    return converted;
}

template <class T> T* NewSettings()
{
    return static_cast<T*>(ProduceObject(T::kClassID, 0, kMemBaseObject, kCreationModeRegister));
}

// Writes the object into a file and reads it into a new one.
template <class T> T* RoundTripSettings(T& object)
{
    T* read = NewSettings<T>();
    EXPECT_FALSE(ReadSettingsFile(SettingsFile(object, SettingsBytes(object)), *read));
    return read;
}
