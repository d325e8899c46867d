#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TypeTree;

// Test-only writer of serialized files in the reader's format, for every
// format version the reader accepts, either byte order, with or without
// type trees. Object bytes are given ready-made (written by the engine's
// stream writer, or by a test's own writer for other layouts).
struct SerializedFileDescription
{
    struct Type
    {
        int32_t typeID = 0;
        uint32_t scriptID[4] = {0, 0, 0, 0};
        uint32_t hash[4] = {0, 0, 0, 0};
        const TypeTree* tree = nullptr;
    };
    struct Object
    {
        int64_t pathID = 0;
        int32_t typeID = 0;
        uint16_t classID = 0;
        int16_t scriptTypeIndex = -1;
        uint8_t stripped = 0;
        std::vector<uint8_t> bytes;
        // Added to the byte size the record states, to describe damaged files.
        uint32_t recordedSizeExtra = 0;
    };
    struct ScriptType
    {
        int32_t fileIndex = 0;
        int64_t localID = 0;
    };
    struct External
    {
        std::string temporaryPath;
        uint32_t guid[4] = {0, 0, 0, 0};
        int32_t type = 0;
        std::string path;
    };

    uint32_t version = 15;
    bool bigEndian = false;
    bool withTypeTrees = true;
    std::string engineVersion = "5.3.0p0";
    int32_t targetPlatform = 9;
    std::vector<Type> types;
    std::vector<Object> objects;
    std::vector<ScriptType> scriptTypes;
    std::vector<External> externals;
    std::string userInformation;
};

std::vector<uint8_t> WriteSerializedFile(const SerializedFileDescription& description);

// The two stored forms of a tree: the flat node blob (versions 10 and 12 on)
// and the recursive form of the other versions, whose node values depend on
// the version (2 and 3 have shapes of their own).
void AppendTypeTreeBlob(std::vector<uint8_t>& out, const TypeTree& tree, bool bigEndian);
void AppendLegacyTypeTree(std::vector<uint8_t>& out, const TypeTree& tree, uint32_t version, bool bigEndian);

// Appends a value in the given byte order.
template <class T>
void AppendValue(std::vector<uint8_t>& out, T value, bool bigEndian)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(bytes[bigEndian ? sizeof(T) - 1 - i : i]);
}

bool WriteBytesToPath(const std::string& path, const std::vector<uint8_t>& bytes);
