#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class GameObject;
class Object;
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
template <class T> void AppendValue(std::vector<uint8_t>& out, T value, bool bigEndian)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(bytes[bigEndian ? sizeof(T) - 1 - i : i]);
}

bool WriteBytesToPath(const std::string& path, const std::vector<uint8_t>& bytes);

// A serialized file of live objects (a scene of game objects with their
// components and transforms, a global manager ...): each object's bytes come
// from its own StreamWrite transfer with file-relative references and its
// type from its class's TypeTreeBuild transfer, so the file holds exactly
// what the classes serialize. References to objects of the file become
// (0, their path ID); references to other objects are (0, 0) unless mapped
// with MapExternalReference. A script behaviour's record names its script
// in the file's script types. Other-endian files get every value of the
// written bytes reversed as the class's type tree lays them out.
//
// Ready-made records can be mixed in through GetDescription().objects (their
// types through GetDescription().types).
class LiveObjectFileWriter
{
public:
    explicit LiveObjectFileWriter(uint32_t version = 15, bool bigEndian = false, bool withTypeTrees = true);
    ~LiveObjectFileWriter();
    LiveObjectFileWriter(const LiveObjectFileWriter&) = delete;
    LiveObjectFileWriter& operator=(const LiveObjectFileWriter&) = delete;

    // Path IDs count up from 1 in the order of addition unless one is given.
    // Returns the object's path ID.
    int64_t Add(Object& object, int64_t pathID = 0);
    // Adds the game object and, in component order, its components; then the
    // same for every child of its transform, depth first in child order.
    void AddHierarchy(GameObject& gameObject);
    // The file's external reference k + 1 (the first is FileID 1).
    int32_t AddExternal(const std::string& path);
    void MapExternalReference(int32_t instanceID, int32_t fileID, int64_t pathID);
    // 0 for an object that was not added.
    int64_t GetPathID(const Object& object) const;
    // The object's record states its byte size plus `extra` (a damaged file).
    void SetRecordedSizeExtra(const Object& object, uint32_t extra);

    SerializedFileDescription& GetDescription() { return m_Description; }
    // Writes every added object now, so references between them may be added
    // in any order. Two records under one path ID (an automatic ID meeting a
    // ready-made record's) are an error: nothing is written and the result
    // is empty.
    std::vector<uint8_t> Write();

private:
    SerializedFileDescription m_Description;
    std::vector<std::pair<Object*, int64_t>> m_Objects;
    std::map<int32_t, int64_t> m_PathIDs;
    std::map<int32_t, std::pair<int32_t, int64_t>> m_External;
    std::map<int32_t, uint32_t> m_SizeExtra;
    std::map<int, std::unique_ptr<TypeTree>> m_Trees;
    int64_t m_NextPathID;
};

// Reverses every value of one object's bytes (native order, as StreamWrite
// left them) as the tree lays them out; byte arrays and strings stay as they
// are. Returns false when the bytes end before the tree does.
bool SwapObjectBytes(const TypeTree& tree, std::vector<uint8_t>& bytes);
