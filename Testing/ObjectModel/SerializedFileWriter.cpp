/*
 * Builds the bytes of a serialized file, either from a filled-in description or from live engine
 * objects. LiveObjectFileWriter collects objects and their path IDs; its Write turns them into
 * records with type trees, resolves references through the collected IDs and hands a copy of its
 * description to WriteSerializedFile. There the object bytes are laid out first, because the
 * metadata stores their offsets; BuildMetadata then emits the version-dependent tables, and the
 * header is filled in last, once the sizes are known. Big-endian object bytes start out in native
 * order and are reversed in place by walking the type tree.
 */
#include "Testing/ObjectModel/SerializedFileWriter.h"
#include "Testing/ObjectModel/MeshFixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

namespace
{
// No length is stored: the zero byte ends the string, so a zero inside the text would look like
// its end.
void AppendString(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Appends through resize and memcpy: GCC 12 warns wrongly about range inserts here.
void AppendBytes(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes)
{
    size_t at = out.size();
    out.resize(at + bytes.size());
    if (!bytes.empty())
        std::memcpy(out.data() + at, bytes.data(), bytes.size());
}

void AppendWords(std::vector<uint8_t>& out, const uint32_t (&words)[4], bool bigEndian)
{
    for (uint32_t word : words)
        AppendValue(out, word, bigEndian);
}

// Adds zero bytes until the distance from `base` is a multiple of `alignment`, and nothing when it
// already is: size 21 with alignment 8 grows to 24. The alignment is a divisor, so it must not be
// zero.
void PadTo(std::vector<uint8_t>& out, size_t alignment, size_t base = 0)
{
    while ((out.size() - base) % alignment != 0)
        out.push_back(0);
}

// Writes a node and then, by recursion, its subtree in depth-first order. This form stores no
// depth, so the child count written just before the children is what conveys the nesting. In
// version 3 a leaf of type "int" named "x" takes 4 + 2 string bytes and four 32-bit values, 22
// bytes in all.
void AppendLegacyNode(std::vector<uint8_t>& out, const TypeTreeCursor& node, uint32_t version, bool bigEndian)
{
    AppendString(out, node.Type());
    AppendString(out, node.Name());
    const TypeTreeNode& record = node.GetNode();
    int32_t children = static_cast<int32_t>(node.ChildCount());
    AppendValue<int32_t>(out, record.m_ByteSize, bigEndian);
    if (version == 3)
    {
        AppendValue<int32_t>(out, record.m_IsArray, bigEndian);
        AppendValue<int32_t>(out, record.m_Version, bigEndian);
    }
    else
    {
        // Version 2 has one more 32-bit value here, between the byte size and the index; leaving
        // it out would shift the rest of the node.
        if (version == 2)
            AppendValue<int32_t>(out, 0x5EED, bigEndian);
        AppendValue<int32_t>(out, record.m_Index, bigEndian);
        AppendValue<int32_t>(out, record.m_IsArray, bigEndian);
        AppendValue<int32_t>(out, record.m_Version, bigEndian);
        AppendValue<uint32_t>(out, record.m_MetaFlag, bigEndian);
    }
    AppendValue<int32_t>(out, children, bigEndian);
    for (TypeTreeCursor child = node.FirstChild(); child.IsValid(); child = child.NextSibling())
        AppendLegacyNode(out, child, version, bigEndian);
}

void AppendTree(std::vector<uint8_t>& out, const TypeTree& tree, uint32_t version, bool bigEndian)
{
    // Version 11 goes back to the recursive form, so a single "10 and later" test would give it
    // the wrong layout.
    if (version == 10 || version >= 12)
        AppendTypeTreeBlob(out, tree, bigEndian);
    else
        AppendLegacyTypeTree(out, tree, version, bigEndian);
}

// Emits the tables in file order; each version test adds, drops or widens a field, so both the
// order and the bounds are part of the format. `starts` runs parallel to d.objects and needs an
// entry for each of them. With type trees on, the `tree` of each type must be set, as it is
// dereferenced here.
std::vector<uint8_t> BuildMetadata(const SerializedFileDescription& d, const std::vector<uint32_t>& starts)
{
    const bool big = d.bigEndian;
    const uint32_t v = d.version;
    std::vector<uint8_t> out;
    if (v >= 7)
        AppendString(out, d.engineVersion);
    if (v >= 8)
        AppendValue<int32_t>(out, d.targetPlatform, big);
    // From 13 on the types are listed even without trees, and a flag byte tells which case it is.
    // Older versions have no such flag, so without trees they state a count of 0 and list no
    // types.
    if (v >= 13)
    {
        out.push_back(d.withTypeTrees ? 1 : 0);
        AppendValue<int32_t>(out, static_cast<int32_t>(d.types.size()), big);
        for (const SerializedFileDescription::Type& type : d.types)
        {
            AppendValue<int32_t>(out, type.typeID, big);
            // Only negative type IDs, those of scripts, carry the extra 16 bytes of script ID
            // before the hash.
            if (type.typeID < 0)
                AppendWords(out, type.scriptID, big);
            AppendWords(out, type.hash, big);
            if (d.withTypeTrees)
                AppendTree(out, *type.tree, v, big);
        }
    }
    else
    {
        int32_t count = d.withTypeTrees ? static_cast<int32_t>(d.types.size()) : 0;
        AppendValue<int32_t>(out, count, big);
        for (int32_t i = 0; i < count; ++i)
        {
            AppendValue<int32_t>(out, d.types[static_cast<size_t>(i)].typeID, big);
            AppendTree(out, *d.types[static_cast<size_t>(i)].tree, v, big);
        }
    }
    if (v >= 7 && v <= 13)
        AppendValue<int32_t>(out, 0, big);
    AppendValue<int32_t>(out, static_cast<int32_t>(d.objects.size()), big);
    for (size_t i = 0; i < d.objects.size(); ++i)
    {
        const SerializedFileDescription::Object& object = d.objects[i];
        // Before 14 the path ID is stored in 32 bits, so it must fit in that range.
        if (v >= 14)
        {
            // The padding counts from the start of the metadata. That agrees with the position in
            // the file, because these versions put the metadata right after the 20-byte header and
            // 20 is a multiple of 4. A version 15 record is 25 bytes long, so 3 zero bytes come
            // before the next one.
            PadTo(out, 4);
            AppendValue<int64_t>(out, object.pathID, big);
        }
        else
            AppendValue<int32_t>(out, static_cast<int32_t>(object.pathID), big);
        AppendValue<uint32_t>(out, starts[i], big);
        // Only the stated size changes, not the data: 12 bytes with an extra of 100 are recorded
        // as 112, and the following objects keep their offsets.
        AppendValue<uint32_t>(out, static_cast<uint32_t>(object.bytes.size()) + object.recordedSizeExtra,
                              big);
        AppendValue<int32_t>(out, object.typeID, big);
        AppendValue<uint16_t>(out, object.classID, big);
        // Versions before 11 keep the two bytes but hold 0 in them, so the record length does not
        // change.
        AppendValue<int16_t>(out, v >= 11 ? object.scriptTypeIndex : int16_t(0), big);
        if (v >= 15)
            out.push_back(object.stripped);
    }
    if (v >= 11)
    {
        AppendValue<int32_t>(out, static_cast<int32_t>(d.scriptTypes.size()), big);
        for (const SerializedFileDescription::ScriptType& script : d.scriptTypes)
        {
            AppendValue<int32_t>(out, script.fileIndex, big);
            if (v >= 14)
            {
                PadTo(out, 4);
                AppendValue<int64_t>(out, script.localID, big);
            }
            else
                AppendValue<int32_t>(out, static_cast<int32_t>(script.localID), big);
        }
    }
    AppendValue<int32_t>(out, static_cast<int32_t>(d.externals.size()), big);
    for (const SerializedFileDescription::External& external : d.externals)
    {
        if (v >= 6)
            AppendString(out, external.temporaryPath);
        if (v >= 5)
        {
            AppendWords(out, external.guid, big);
            AppendValue<int32_t>(out, external.type, big);
        }
        AppendString(out, external.path);
    }
    if (v >= 5)
        AppendString(out, d.userInformation);
    return out;
}

// Reverses the values under `node` and moves `position` past them. The bytes are changed as the
// walk goes, so after a false return those before the failing value are already reversed.
bool SwapNode(const TypeTreeCursor& node, std::vector<uint8_t>& bytes, size_t& position)
{
    if (node.IsArray())
    {
        // An array node's first child describes the element count and its second the element,
        // which is visited once per stored element.
        const TypeTreeCursor element = node.FirstChild().NextSibling();
        if (!element.IsValid() || position + 4 > bytes.size())
            return false;
        // The count has to be read while it is still in native order; after the reversal it would
        // give a wrong number of elements. On a little-endian machine 02 00 00 00 is read as 2 and
        // left as 00 00 00 02.
        int32_t count = 0;
        std::memcpy(&count, bytes.data() + position, 4);
        std::reverse(bytes.begin() + static_cast<ptrdiff_t>(position),
                     bytes.begin() + static_cast<ptrdiff_t>(position + 4));
        position += 4;
        if (count < 0)
            return false;
        // Single bytes have no order to reverse, so the whole run is skipped in one step, still
        // checked against the end of the data.
        if (element.ChildCount() == 0 && element.ByteSize() == 1)
        {
            position += static_cast<size_t>(count);
            if (position > bytes.size())
                return false;
        }
        else
        {
            for (int32_t i = 0; i < count; ++i)
            {
                if (!SwapNode(element, bytes, position))
                    return false;
            }
        }
    }
    else if (node.ChildCount() == 0)
    {
        // A leaf with a negative byte size counts as zero bytes: nothing is reversed and the
        // position stays.
        const size_t size = node.ByteSize() > 0 ? static_cast<size_t>(node.ByteSize()) : 0;
        if (position + size > bytes.size())
            return false;
        std::reverse(bytes.begin() + static_cast<ptrdiff_t>(position),
                     bytes.begin() + static_cast<ptrdiff_t>(position + size));
        position += size;
    }
    else
    {
        for (TypeTreeCursor child = node.FirstChild(); child.IsValid(); child = child.NextSibling())
        {
            if (!SwapNode(child, bytes, position))
                return false;
        }
    }
    // Alignment follows the whole node, for an array after its last element, and counts from the
    // start of the object: position 5 becomes 8, and 8 stays 8. The result may lie past the end of
    // the data; the bounds check of the next value catches that.
    if ((node.MetaFlags() & kAlignBytesFlag) != 0)
        position = (position + 3) & ~static_cast<size_t>(3);
    return true;
}

// References to the file's own objects and to the mapped outside objects.
class FileReferenceMapper : public StreamWriteReferenceMapper
{
public:
    // Keeps references to both maps rather than copies, so they must outlive the mapper.
    FileReferenceMapper(const std::map<int32_t, int64_t>& pathIDs,
                        const std::map<int32_t, std::pair<int32_t, int64_t>>& external)
        : m_PathIDs(pathIDs), m_External(external)
    {
    }
    void InstanceIDToFileIDAndPathID(int32_t instanceID, int32_t& fileID, int64_t& pathID) override
    {
        // Both outputs are cleared first, so an ID found in neither map comes out as the null
        // reference (0, 0). The file's own objects are looked up first and win over an external
        // mapping of the same instance ID.
        fileID = 0;
        pathID = 0;
        auto own = m_PathIDs.find(instanceID);
        if (own != m_PathIDs.end())
        {
            pathID = own->second;
            return;
        }
        auto other = m_External.find(instanceID);
        if (other != m_External.end())
        {
            fileID = other->second.first;
            pathID = other->second.second;
        }
    }

private:
    const std::map<int32_t, int64_t>& m_PathIDs;
    const std::map<int32_t, std::pair<int32_t, int64_t>>& m_External;
};

// The file's script-type entry of the behaviour's script (added when new);
// -1 when the script is not written in the file nor mapped to another.
int16_t ScriptTypeIndexFor(const MonoBehaviour& behaviour, StreamWriteReferenceMapper& mapper,
                           SerializedFileDescription& description)
{
    SerializedFileDescription::ScriptType reference;
    mapper.InstanceIDToFileIDAndPathID(behaviour.GetScriptInstanceID(), reference.fileIndex,
                                       reference.localID);
    // The mapper leaves 0 here for an unknown script, and Add never hands out 0 as a path ID, so 0
    // can stand for "not found".
    if (reference.localID == 0)
        return -1;
    std::vector<SerializedFileDescription::ScriptType>& scripts = description.scriptTypes;
    // Behaviours sharing a script share its entry, and entries already in the description are
    // reused too. The index matters beyond this table, because Write derives the type ID from it.
    for (size_t i = 0; i < scripts.size(); ++i)
    {
        if (scripts[i].fileIndex == reference.fileIndex && scripts[i].localID == reference.localID)
            return static_cast<int16_t>(i);
    }
    scripts.push_back(reference);
    return static_cast<int16_t>(scripts.size() - 1);
}

// Runs the object's own write transfer into memory blocks and joins them into one vector, in
// native byte order. The mapper must be set before the transfer, which needs it to turn instance
// IDs into file-relative references.
std::vector<uint8_t> WriteObjectBytes(Object& object, StreamWriteReferenceMapper& mapper)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(kTransferFileRelativeReferences);
    write.SetReferenceMapper(&mapper);
    write.GetCachedWriter().InitWrite(memory);
    object.TransferWrite(write);
    // Completing the write has to come before the length is asked for and the blocks are read.
    write.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetFileLength()));
    // The blocks are separate allocations, so they are copied one at a time, the last one only as
    // far as the data goes. With blocks of 256 bytes, 600 bytes are copied as 256, 256 and 88.
    for (size_t at = 0; at < bytes.size(); at += BlockMemoryCacheWriter::kBlockSize)
    {
        const size_t chunk = std::min<size_t>(BlockMemoryCacheWriter::kBlockSize, bytes.size() - at);
        std::memcpy(bytes.data() + at, memory.GetCacheBlocks()[at / BlockMemoryCacheWriter::kBlockSize],
                    chunk);
    }
    return bytes;
}

// Overwrites four bytes that must already exist; it does not grow the vector. The header goes
// through here for both byte orders, so its numbers are big-endian even when the rest of the file
// is not.
void PutBigEndian32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = static_cast<uint8_t>(value >> 24);
    out[at + 1] = static_cast<uint8_t>(value >> 16);
    out[at + 2] = static_cast<uint8_t>(value >> 8);
    out[at + 3] = static_cast<uint8_t>(value);
}
} // namespace

// Layout: node count, string buffer size, 24 bytes per node, then the strings. Nesting is given by
// node order and depth. The string offsets are written unchanged, so the buffer must follow whole
// and in its original order. Three nodes with 10 string bytes take 8 + 72 + 10 = 90 bytes.
void AppendTypeTreeBlob(std::vector<uint8_t>& out, const TypeTree& tree, bool bigEndian)
{
    const auto& strings = tree.GetStringBuffer();
    AppendValue<uint32_t>(out, static_cast<uint32_t>(tree.GetNodeCount()), bigEndian);
    AppendValue<uint32_t>(out, static_cast<uint32_t>(strings.size()), bigEndian);
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeNode& node = tree.GetNode(i);
        AppendValue<uint16_t>(out, node.m_Version, bigEndian);
        out.push_back(node.m_Depth);
        out.push_back(node.m_IsArray);
        AppendValue<int32_t>(out, node.m_TypeStrOffset, bigEndian);
        AppendValue<int32_t>(out, node.m_NameStrOffset, bigEndian);
        AppendValue<int32_t>(out, node.m_ByteSize, bigEndian);
        AppendValue<int32_t>(out, node.m_Index, bigEndian);
        AppendValue<uint32_t>(out, node.m_MetaFlag, bigEndian);
    }
    out.insert(out.end(), strings.begin(), strings.end());
}

void AppendLegacyTypeTree(std::vector<uint8_t>& out, const TypeTree& tree, uint32_t version, bool bigEndian)
{
    AppendLegacyNode(out, tree.Root(), version, bigEndian);
}

// Versions 9 on: header, metadata, objects from the data offset (16-byte
// aligned, each object 8-byte aligned). Older versions: header, objects,
// then the byte-order byte and the metadata at the end of the file.
std::vector<uint8_t> WriteSerializedFile(const SerializedFileDescription& d)
{
    std::vector<uint8_t> objectBytes;
    std::vector<uint32_t> starts;
    // Object offsets count from the data offset from version 9 on, and from the start of the file
    // before that, where objects begin at byte 32. Objects of 5 and 3 bytes thus start at 0 and 8,
    // or at 32 and 40.
    const size_t objectBase = d.version >= 9 ? 0 : 32;
    for (const SerializedFileDescription::Object& object : d.objects)
    {
        PadTo(objectBytes, 8);
        starts.push_back(static_cast<uint32_t>(objectBase + objectBytes.size()));
        objectBytes.insert(objectBytes.end(), object.bytes.begin(), object.bytes.end());
    }
    std::vector<uint8_t> metadata = BuildMetadata(d, starts);

    std::vector<uint8_t> file(20, 0);
    if (d.version >= 9)
    {
        AppendBytes(file, metadata);
        PadTo(file, 16);
        // Taken after the padding and before the objects are appended: 50 bytes of metadata end at
        // 70, so the data offset is 80.
        uint32_t dataOffset = static_cast<uint32_t>(file.size());
        AppendBytes(file, objectBytes);
        PutBigEndian32(file, 0, static_cast<uint32_t>(metadata.size()));
        PutBigEndian32(file, 4, static_cast<uint32_t>(file.size()));
        PutBigEndian32(file, 8, d.version);
        PutBigEndian32(file, 12, dataOffset);
        file[16] = d.bigEndian ? 1 : 0;
    }
    else
    {
        // Pads the 20-byte header to 32, the same number as objectBase above; the two must change
        // together or the recorded starts will be off.
        PadTo(file, 32);
        AppendBytes(file, objectBytes);
        file.push_back(d.bigEndian ? 1 : 0);
        AppendBytes(file, metadata);
        // The stated size includes the byte-order byte, so file size minus this value is the
        // position of that byte. In a 100-byte file with 40 bytes of metadata the header says 41,
        // and the byte is at 59.
        PutBigEndian32(file, 0, static_cast<uint32_t>(metadata.size() + 1));
        PutBigEndian32(file, 4, static_cast<uint32_t>(file.size()));
        PutBigEndian32(file, 8, d.version);
    }
    return file;
}

bool WriteBytesToPath(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed after a short write too. Its
    // result counts because buffered data may reach the disk only at that point.
    return std::fclose(file) == 0 && ok;
}

// An empty tree is refused before its root is asked for. Bytes left over after the tree's last
// value are not reported.
bool SwapObjectBytes(const TypeTree& tree, std::vector<uint8_t>& bytes)
{
    size_t position = 0;
    return !tree.IsEmpty() && SwapNode(tree.Root(), bytes, position);
}

LiveObjectFileWriter::LiveObjectFileWriter(uint32_t version, bool bigEndian, bool withTypeTrees)
    : m_NextPathID(1)
{
    m_Description.version = version;
    m_Description.bigEndian = bigEndian;
    m_Description.withTypeTrees = withTypeTrees;
}

// Defined here, where TypeTree is a complete type; the header only declares it, and destroying the
// unique_ptr values in m_Trees needs the full definition.
LiveObjectFileWriter::~LiveObjectFileWriter() = default;

// Stores a plain pointer without taking ownership, so the object must stay alive until the last
// Write.
int64_t LiveObjectFileWriter::Add(Object& object, int64_t pathID)
{
    if (pathID == 0)
        pathID = m_NextPathID;
    // An explicit ID pushes the counter forward but never back: adding with no ID, then 10, then
    // 5, then no ID gives 1, 10, 5 and 11.
    m_NextPathID = std::max(m_NextPathID, pathID + 1);
    m_Objects.emplace_back(&object, pathID);
    m_PathIDs[object.GetInstanceID()] = pathID;
    return pathID;
}

// Numbers follow the visiting order: with automatic IDs in a new writer, a root with two
// components takes 1 to 3 and its first child 4. A child transform without a game object is passed
// over together with what lies below it.
void LiveObjectFileWriter::AddHierarchy(GameObject& gameObject)
{
    Add(gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        Add(gameObject.GetComponentAtIndex(i));
    if (Transform* transform = gameObject.GetTransformPtr())
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                AddHierarchy(*child);
        }
    }
}

int32_t LiveObjectFileWriter::AddExternal(const std::string& path)
{
    SerializedFileDescription::External external;
    external.path = path;
    m_Description.externals.push_back(external);
    return static_cast<int32_t>(m_Description.externals.size());
}

// A second call for the same instance ID replaces the first. The mapping has no effect on an
// object that is itself added to the file.
void LiveObjectFileWriter::MapExternalReference(int32_t instanceID, int32_t fileID, int64_t pathID)
{
    m_External[instanceID] = std::make_pair(fileID, pathID);
}

int64_t LiveObjectFileWriter::GetPathID(const Object& object) const
{
    auto found = m_PathIDs.find(object.GetInstanceID());
    return found != m_PathIDs.end() ? found->second : 0;
}

// Stored by instance ID, so it may be called before or after Add, as long as it comes before
// Write.
void LiveObjectFileWriter::SetRecordedSizeExtra(const Object& object, uint32_t extra)
{
    m_SizeExtra[object.GetInstanceID()] = extra;
}

std::vector<uint8_t> LiveObjectFileWriter::Write()
{
    // Works on a copy, so the types, scripts and records added below do not pile up in
    // m_Description when Write is called again.
    SerializedFileDescription description = m_Description;
    FileReferenceMapper mapper(m_PathIDs, m_External);
    for (const std::pair<Object*, int64_t>& entry : m_Objects)
    {
        Object& object = *entry.first;
        const int classID = object.GetClassID();
        // A script component's fields are its script's: each script has a
        // type of its own (a negative type ID, -1 - its script-type entry).
        const int16_t scriptTypeIndex =
            object.IsScriptComponent()
                ? ScriptTypeIndexFor(static_cast<MonoBehaviour&>(object), mapper, description)
                : int16_t(-1);
        // Script entry 0 gives type ID -1 and entry 2 gives -3, so scripts never collide with
        // class IDs. A behaviour whose script is not found falls back to its class ID.
        const int typeID = scriptTypeIndex >= 0 ? -1 - scriptTypeIndex : classID;
        // m_Trees owns the trees, and the description only points to them, so they have to live in
        // the writer. The first object of a type ID supplies the tree that later ones reuse.
        std::unique_ptr<TypeTree>& tree = m_Trees[typeID];
        if (tree == nullptr)
        {
            tree = std::make_unique<TypeTree>();
            GenerateTypeTree(object, *tree, kTransferSerializedFile);
        }
        // A ready-made type with the same ID is kept and not listed twice.
        const bool typeListed = std::any_of(description.types.begin(), description.types.end(),
                                            [typeID](const SerializedFileDescription::Type& type)
                                            { return type.typeID == typeID; });
        if (!typeListed)
        {
            SerializedFileDescription::Type type;
            type.typeID = typeID;
            type.tree = tree.get();
            description.types.push_back(type);
        }

        SerializedFileDescription::Object record;
        record.pathID = entry.second;
        record.typeID = typeID;
        record.classID = static_cast<uint16_t>(classID);
        // The tree walk leaves byte arrays as they are, so mesh geometry is swapped on the live
        // mesh before the transfer. The second call after it restores the mesh; without it the
        // object would stay changed after Write.
        Mesh* mesh = description.bigEndian ? dynamic_cast<Mesh*>(&object) : nullptr;
        if (mesh != nullptr)
            SwapMeshGeometryForOtherByteOrder(*mesh);
        record.bytes = WriteObjectBytes(object, mapper);
        if (mesh != nullptr)
            SwapMeshGeometryForOtherByteOrder(*mesh);
        auto extra = m_SizeExtra.find(object.GetInstanceID());
        if (extra != m_SizeExtra.end())
            record.recordedSizeExtra = extra->second;
        record.scriptTypeIndex = scriptTypeIndex;
        // Must follow the transfer, since the walk reads array counts in native order.
        if (description.bigEndian)
            SwapObjectBytes(*tree, record.bytes);
        description.objects.push_back(std::move(record));
    }
    // Sorting also puts equal path IDs side by side, which the check below relies on when it
    // compares neighbours only. Offsets are assigned later, so they follow the sorted order.
    std::stable_sort(description.objects.begin(), description.objects.end(),
                     [](const SerializedFileDescription::Object& a,
                        const SerializedFileDescription::Object& b) { return a.pathID < b.pathID; });
    // Two records under one path ID would make one of them unreachable: an
    // automatic ID can meet a ready-made record's explicit one.
    for (size_t i = 1; i < description.objects.size(); ++i)
    {
        if (description.objects[i].pathID != description.objects[i - 1].pathID)
            continue;
        ErrorString(FormatString("Two objects of the file have the path ID %lld; nothing is written.",
                                 static_cast<long long>(description.objects[i].pathID))
                        .c_str());
        return {};
    }
    return WriteSerializedFile(description);
}
