#pragma once

#include <cstdlib>
#include <string>

#include "Testing/ObjectModel/SerializedFileWriter.h"

// Writes, into a fresh temporary folder made from `folderPattern` (mkdtemp
// form), a serialized file of `count` small objects of one class without type
// trees. Object i (path ID i) holds i, a zero word and a reference to object
// i + 1, the last one to the first. Returns the file's path.
inline std::string WriteChainedObjectFile(int classID, int count, const char* folderPattern,
                                          const char* fileName)
{
    SerializedFileDescription description;
    description.withTypeTrees = false;
    SerializedFileDescription::Type type;
    type.typeID = classID;
    description.types.push_back(type);
    for (int i = 1; i <= count; ++i)
    {
        SerializedFileDescription::Object object;
        object.pathID = i;
        object.typeID = classID;
        object.classID = classID;
        AppendValue(object.bytes, int32_t(i), false);
        AppendValue(object.bytes, int32_t(0), false);
        AppendValue(object.bytes, int64_t(i % count + 1), false);
        description.objects.push_back(object);
    }
    std::string pattern(folderPattern);
    std::string path = std::string(mkdtemp(pattern.data())) + "/" + fileName;
    WriteBytesToPath(path, WriteSerializedFile(description));
    return path;
}
