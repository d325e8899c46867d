/*
 * Opens one serialized file through a cache reader, checks its header and tables, and later fills
 * objects from their recorded byte ranges. Init or InitWithReader runs first: ReadHeader loads the
 * metadata block, ReadMetadata parses types, objects, script references and externals in stored
 * order, and ExtractScriptTypes and PatchClassIDs then bring older records to the form the lookups
 * expect. Callers ask by path ID, which is answered by binary search over the sorted object table.
 * ReadObject chooses a converting, byte-swapping or plain transfer from the type's stored tree and
 * the file's byte order. An instance is reference counted and owns its reader, type trees and
 * resource images.
 */
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Runtime/Serialize/SerializedFile/SerializedMetadataCursor.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Serialize/Cache/CacheCursorReader.h"
#include "Runtime/Serialize/Cache/FileCacherRead.h"
#include "Runtime/Serialize/Cache/ResourceImage.h"
#include "Runtime/Serialize/Persistent/ScriptBehaviourHooks.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TransferFlags.h"

// A file without type trees must carry exactly this text unless its version has a line feed
// suffix, see CheckEngineVersion. The error text in ReadMetadata spells the same version out, so
// change both together.
const char* const kSerializedFileEngineVersion = "5.3.0p0";

namespace
{
constexpr uint32_t kHeaderSize = 20;
constexpr int kMonoBehaviourClassID = 114;
constexpr uint32_t kAllHideFlags = 0x3F;
const char* const kDefaultResourcesPath = "library/orvex default resources";

// Assembles the value byte by byte, so the result does not depend on the host's byte order or on
// alignment: 00 00 00 0F gives 15. The header words are stored this way whatever byte order the
// rest of the file uses.
uint32_t ReadBigEndian32(const uint8_t* at)
{
    return (static_cast<uint32_t>(at[0]) << 24) | (static_cast<uint32_t>(at[1]) << 16) |
           (static_cast<uint32_t>(at[2]) << 8) | static_cast<uint32_t>(at[3]);
}
} // namespace

// The count starts at 1, so the creator holds the first reference and gives it up with Release.
// The target platform stays -2 for files older than version 8, which store none.
SerializedFile::SerializedFile()
    : m_BaseOffset(0), m_Size(0), m_Objects(kMemSerialization), m_Swap(0), m_Flags(0), m_HasTypeTrees(0),
      m_TargetPlatform(-2), m_Version(0), m_ObjectLabel(kMemBaseObject), m_ScriptTypes(kMemDynamicArray),
      m_ExternalBlocks(kMemDynamicArray), m_ExternalCount(0), m_Reader(nullptr),
      m_ReaderLabel(kMemFile), m_ResourceImages{nullptr, nullptr, nullptr}, m_ReferenceCount(1)
{
}

SerializedFile::~SerializedFile()
{
    for (auto& entry : m_Types)
        ORVEX_DELETE(entry.second.typeTree, kMemTypeTree);
    // The blocks are raw memory in which only the first m_ExternalCount slots were constructed, so
    // the destructors are run one by one here before the blocks are freed as plain memory.
    for (size_t i = 0; i < m_ExternalCount; ++i)
        m_ExternalBlocks[i / kExternalsPerBlock][i % kExternalsPerBlock].~ExternalFileReference();
    for (ExternalFileReference* block : m_ExternalBlocks)
        MemoryManagerFree(block, kMemSerialization);
    if (m_Reader != nullptr)
    {
        // The caller of InitWithReader chose the label the reader was allocated with, so it is
        // destroyed by hand and its memory returned under that same label.
        m_Reader->~CacheReaderBase();
        MemoryManagerFree(m_Reader, m_ReaderLabel);
    }
    for (ResourceImage* image : m_ResourceImages)
        ORVEX_DELETE(image, kMemResource);
}

void SerializedFile::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier work on the file visible before it is
    // destroyed.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // The memory goes back under kMemSerialization, so a counted instance must have been
        // allocated with that label and not placed on the stack.
        this->~SerializedFile();
        MemoryManagerFree(this, kMemSerialization);
    }
}

int SerializedFile::Init(const char* path, ResourceImage* const resourceImages[3], uint64_t cacheSize,
                         uint32_t flags, uint64_t baseOffset, int64_t size)
{
    FileCacherRead* reader = ORVEX_NEW(FileCacherRead, kMemFile)(path, cacheSize);
    return InitWithReader(reader, kMemFile, resourceImages, flags, baseOffset, size);
}

// Takes ownership of the reader and the resource images before anything is checked, so after a
// failed return the destructor still frees them and the caller must not. A negative size means
// everything from baseOffset to the end of the reader.
int SerializedFile::InitWithReader(CacheReaderBase* reader, MemoryLabel readerLabel,
                                   ResourceImage* const resourceImages[3], uint32_t flags,
                                   uint64_t baseOffset, int64_t size)
{
    m_Reader = reader;
    m_ReaderLabel = readerLabel;
    for (int i = 0; i < 3; ++i)
        m_ResourceImages[i] = resourceImages != nullptr ? resourceImages[i] : nullptr;
    m_Flags = flags | kTransferSerializedFile;
    // A provisional value: ReadHeader replaces it with the byte order stored in the file once the
    // header has been accepted.
    m_Swap = (flags & kTransferOtherByteOrder) != 0 ? 1 : 0;
    m_BaseOffset = baseOffset;
    uint64_t fileLength = reader->GetFileLength();
    // The range must lie inside what the reader holds.
    if (baseOffset > fileLength)
        return kInitInvalid;
    // The offset was checked first, so the subtraction cannot wrap. With a length of 1000 and an
    // offset of 200, size -1 gives 800, while a size of 900 is refused by the next check.
    m_Size = size < 0 ? fileLength - baseOffset : static_cast<uint64_t>(size);
    if (m_Size > fileLength - baseOffset)
        return kInitInvalid;
    return ReadHeader();
}

// Position counts from the start of the reader, so callers add m_BaseOffset themselves. An empty
// range succeeds without touching the reader, and a read error shows only in the result, after the
// cursor has been closed.
bool SerializedFile::ReadRange(void* destination, uint64_t position, uint64_t size)
{
    if (size == 0)
        return true;
    CacheCursorReader cursor;
    cursor.InitRead(*m_Reader, position, size);
    cursor.ReadLarge(destination, size);
    cursor.EndRead();
    return !cursor.HasFailed();
}

// Versions from 9 keep the metadata right after the header and the byte order in header byte 16.
// Older ones keep the metadata at the end of the file, led by one byte for the byte order. Both
// branches reduce this to one position, one length and the limit that object data may not pass.
int SerializedFile::ReadHeader()
{
    if (m_Size < kHeaderSize)
        return kInitInvalid;
    uint8_t header[kHeaderSize];
    if (!ReadRange(header, m_BaseOffset, kHeaderSize))
        return kInitInvalid;
    uint32_t metadataSize = ReadBigEndian32(header);
    uint32_t fileSize = ReadBigEndian32(header + 4);
    m_Version = ReadBigEndian32(header + 8);
    uint32_t dataOffset = ReadBigEndian32(header + 12);
    if (metadataSize == 0xFFFFFFFFu || m_Version == 1)
        return kInitInvalid;
    // Reported apart from kInitInvalid, so a caller can tell a file from a newer format from a
    // damaged one.
    if (m_Version > kSerializedFileNewestVersion)
        return kInitVersionTooNew;

    uint8_t byteOrder;
    uint64_t metadataPosition;
    uint64_t metadataLength;
    uint64_t objectLimit;
    if (m_Version >= 9)
    {
        if (dataOffset > fileSize || fileSize > m_Size)
            return kInitInvalid;
        // The metadata lies between the header and the end of the file.
        if (static_cast<uint64_t>(metadataSize) > fileSize - std::min<uint64_t>(fileSize, kHeaderSize) ||
            fileSize < kHeaderSize)
            return kInitInvalid;
        byteOrder = header[16];
        metadataPosition = kHeaderSize;
        metadataLength = metadataSize;
        objectLimit = fileSize;
    }
    else
    {
        if (metadataSize == 0)
            return kInitInvalid;
        // This wraps when the metadata is larger than the file, but the check that follows returns
        // before the value is used.
        uint64_t end = static_cast<uint64_t>(fileSize) - metadataSize;
        if (metadataSize > fileSize || fileSize > m_Size)
            return kInitInvalid;
        if (!ReadRange(&byteOrder, m_BaseOffset + end, 1))
            return kInitInvalid;
        // The byte order took the first byte of the block, so the metadata proper starts one later
        // and is one shorter. With a file size of 1000 and a metadata size of 100, the byte is at
        // 900 and 99 bytes follow from 901.
        metadataPosition = end + 1;
        metadataLength = metadataSize - 1;
        // In these versions object starts already count from the beginning of the file, so nothing
        // is added to them, and object data must end where the metadata begins.
        dataOffset = 0;
        objectLimit = end;
    }
    if (byteOrder > 1)
        return kInitInvalid;
    // Must be set before ReadMetadata, which hands it to its cursor; the object reads use it as
    // well.
    m_Swap = byteOrder;

    // At least one byte is requested because the length may be 0 here. The block is temporary and
    // is freed on success and failure alike, so what the parser keeps must not point into it.
    uint8_t* metadata = static_cast<uint8_t*>(MemoryManagerAllocate(metadataLength != 0 ? metadataLength : 1,
                                                                    16, kMemSerialization,
                                                                    kAllocateOptionNone, __FILE__, __LINE__));
    bool ok = ReadRange(metadata, m_BaseOffset + metadataPosition, metadataLength) &&
              ReadMetadata(metadata, metadataLength, dataOffset, objectLimit);
    MemoryManagerFree(metadata, kMemSerialization);
    if (!ok)
        return kInitInvalid;
    // Files up to version 10 have no script reference table, so it is built from the objects
    // themselves. This needs the types and object table just read, and must come before
    // PatchClassIDs, which checks and uses the script indices.
    if (m_Version <= 10 && !ExtractScriptTypes())
        return kInitInvalid;
    if (!PatchClassIDs())
        return kInitInvalid;
    return kInitRead;
}

bool SerializedFile::ReadTypes(MetadataCursor& cursor)
{
    // A type record takes at least its ID and hash (v >= 13) or its ID and a
    // tree's first bytes.
    if (m_Version >= 13)
    {
        int32_t count = 0;
        // The smallest record is a 4-byte type ID and a 16-byte hash, 20 bytes in all; script IDs
        // and trees only add to it.
        if (!cursor.Read(m_HasTypeTrees) || !cursor.ReadCount(count, 20))
            return false;
        for (int32_t i = 0; i < count; ++i)
        {
            int32_t typeID = 0;
            if (!cursor.Read(typeID))
                return false;
            SerializedTypeInfo& info = m_Types[typeID];
            // Negative type IDs stand for script types, and only these records carry a script ID
            // in front of the type hash.
            if (typeID < 0 && !cursor.ReadWords(info.scriptID))
                return false;
            if (!cursor.ReadWords(info.oldTypeHash))
                return false;
            if (m_HasTypeTrees != 0)
            {
                TypeTree* tree = ORVEX_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
                if (!tree->Read(&cursor.at, cursor.end, static_cast<int>(m_Version), cursor.swap))
                {
                    ORVEX_DELETE(tree, kMemTypeTree);
                    return false;
                }
                // A type ID that occurs twice shares one map entry, so the earlier tree is freed
                // and the last one wins. The new tree is stored only once it has been read in
                // full.
                ORVEX_DELETE(info.typeTree, kMemTypeTree);
                info.typeTree = tree;
            }
        }
        return true;
    }
    int32_t count = 0;
    if (!cursor.ReadCount(count, 8))
        return false;
    // Before version 13 there is no flag for type trees: each record has one, so having any types
    // at all means having trees.
    m_HasTypeTrees = count > 0 ? 1 : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t typeID = 0;
        if (!cursor.Read(typeID))
            return false;
        TypeTree* tree = ORVEX_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
        if (!tree->Read(&cursor.at, cursor.end, static_cast<int>(m_Version), cursor.swap))
        {
            ORVEX_DELETE(tree, kMemTypeTree);
            return false;
        }
        SerializedTypeInfo& info = m_Types[typeID];
        ORVEX_DELETE(info.typeTree, kMemTypeTree);
        info.typeTree = tree;
    }
    return true;
}

bool SerializedFile::ReadObjectTable(MetadataCursor& cursor, uint32_t dataOffset, uint64_t objectLimit)
{
    // The stored fields add up to 8+4+4+4+2+2 = 24 bytes from version 14, with one more for the
    // stripped flag from version 15, and to 20 with the older 4-byte path ID.
    const uint64_t recordSize = m_Version >= 14 ? 24 + (m_Version >= 15 ? 1 : 0) : 20;
    int32_t count = 0;
    if (!cursor.ReadCount(count, recordSize - (m_Version >= 14 ? 3 : 0)))
        return false;
    m_Objects.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        SerializedObjectInfo info = {};
        if (m_Version >= 14)
        {
            // Path IDs of 8 bytes start on an aligned position. The 25-byte records of version 15
            // end off alignment, so this must be repeated for each record and not done once.
            cursor.AlignFromBegin();
            if (!cursor.Read(info.pathID))
                return false;
        }
        else
        {
            int32_t pathID = 0;
            if (!cursor.Read(pathID))
                return false;
            info.pathID = pathID;
        }
        uint16_t classID = 0;
        int16_t scriptTypeIndex = -1;
        if (!cursor.Read(info.byteStart) || !cursor.Read(info.byteSize) || !cursor.Read(info.typeID) ||
            !cursor.Read(classID) || !cursor.Read(scriptTypeIndex))
            return false;
        info.classID = static_cast<int16_t>(classID);
        // The field is present in older records too and has to be read to keep the cursor in step,
        // but its value is dropped; ExtractScriptTypes fills the index for those files.
        info.scriptTypeIndex = m_Version >= 11 ? scriptTypeIndex : -1;
        if (m_Version >= 15 && !cursor.Read(info.stripped))
            return false;
        // Summed in 64 bits so that large values cannot wrap past the checks: a start of
        // 0xFFFFFF00 with a data offset of 0x1000 gives 0x100000F00 and is refused. From here on
        // byteStart counts from the beginning of the file, not of its data section.
        uint64_t start = static_cast<uint64_t>(info.byteStart) + dataOffset;
        uint64_t end = start + info.byteSize;
        if (end > 0xFFFFFFFFu || end > objectLimit)
            return false;
        info.byteStart = static_cast<uint32_t>(start);
        // Lookups are binary searches for the first record not below a path ID:
        // equal neighbours are fine (the first of them is found), but a table
        // that goes down cannot be searched and is not a valid file.
        if (!m_Objects.empty() && m_Objects.back().pathID > info.pathID)
            return false;
        m_Objects.push_back(info);
    }
    return true;
}

// When the version text has a line feed, only what follows the first one counts and it must be
// exactly "2", whatever engine version stands before it. Without a line feed the whole text must
// equal this engine's version.
bool SerializedFile::CheckEngineVersion() const
{
    const char* text = m_EngineVersion.c_str();
    const char* lineFeed = std::strchr(text, '\n');
    if (lineFeed != nullptr)
        return std::strcmp(lineFeed + 1, "2") == 0;
    return std::strcmp(text, kSerializedFileEngineVersion) == 0;
}

// Parses the blocks strictly in stored order, since none of them has an offset of its own. Entries
// added before a failure stay in the members and are released by the destructor.
bool SerializedFile::ReadMetadata(const uint8_t* metadata, uint64_t size, uint32_t dataOffset,
                                  uint64_t objectLimit)
{
    MetadataCursor cursor{metadata, metadata, metadata + size, m_Swap != 0};
    if (m_Version >= 7)
        cursor.ReadString(m_EngineVersion);
    if (m_Version >= 8)
    {
        if (!cursor.Read(m_TargetPlatform))
            return false;
        if (m_TargetPlatform != kSerializedFileTargetPlatform)
        {
            EngineString message = FormatString(
                "The file can not be loaded because it was created for another build target that is not compatible "
                "with this platform.\nPlease make sure to build AssetBundles using the build target platform that it "
                "is used by.\nFile's Build target is: %d\n",
                m_TargetPlatform);
            ErrorString(message.c_str());
            return false;
        }
    }
    if (!ReadTypes(cursor))
        return false;
    // Versions 7 to 13 have four more bytes between the types and the object table. They are not
    // used, but the object count would be read from the wrong place without this step.
    if (m_Version >= 7 && m_Version <= 13 && !cursor.Skip(4))
        return false;
    if (!ReadObjectTable(cursor, dataOffset, objectLimit))
        return false;

    // Without type trees a changed layout can be neither detected nor converted, so the file must
    // come from the matching engine version. Files with no objects and builtin resource files are
    // exempt.
    if (!m_Objects.empty() && m_HasTypeTrees == 0 && (m_Flags & kTransferBuiltinResourceFile) == 0 &&
        !CheckEngineVersion())
    {
        EngineString path = m_Reader->GetPathName();
        EngineString message = FormatString(
            "Invalid serialized file version. File: \"%s\". Expected version: 5.3.0p0. Actual version: %s.",
            path.c_str(), m_EngineVersion.c_str());
        ErrorString(message.c_str());
        return false;
    }

    if (m_Version >= 11)
    {
        int32_t count = 0;
        // An entry is a 4-byte file index with a local ID of 8 bytes from version 14 and 4 bytes
        // before, hence 12 or 8; alignment can only add to that.
        if (!cursor.ReadCount(count, m_Version >= 14 ? 12 : 8))
            return false;
        m_ScriptTypes.resize_initialized(static_cast<size_t>(count));
        for (ScriptTypeReference& reference : m_ScriptTypes)
        {
            if (!cursor.Read(reference.fileIndex))
                return false;
            if (m_Version >= 14)
            {
                cursor.AlignFromBegin();
                if (!cursor.Read(reference.localID))
                    return false;
            }
            else
            {
                int32_t localID = 0;
                if (!cursor.Read(localID))
                    return false;
                reference.localID = localID;
            }
        }
    }

    int32_t externalCount = 0;
    // The smallest record from version 6 is an empty temporary path (1 byte), the GUID (16), the
    // type (4) and an empty path (1), 22 bytes. Version 5 lacks the temporary path, and older ones
    // hold only the path.
    if (!cursor.ReadCount(externalCount, m_Version >= 6 ? 22 : m_Version >= 5 ? 21 : 1))
        return false;
    for (int32_t i = 0; i < externalCount; ++i)
    {
        // The entry is counted before its fields are read, so one left half-filled by a failure is
        // still destroyed with the file.
        ExternalFileReference& reference = AppendExternal();
        if (m_Version >= 6)
        {
            EngineString temporaryPath;
            cursor.ReadString(temporaryPath);
        }
        if (m_Version >= 5 && (!cursor.ReadWords(reference.guid) || !cursor.Read(reference.type)))
            return false;
        if (cursor.Left() == 0)
            return false;
        cursor.ReadString(reference.pathName);
    }
    if (m_Version >= 5)
    {
        EngineString userInformation;
        cursor.ReadString(userInformation);
    }
    return true;
}

// Finds each behaviour's script reference by adding up the sizes of the fields stored before
// m_Script, reads it from the object's data, and gives the object an index into m_ScriptTypes. One
// behaviour without a usable type tree makes the whole file fail to open.
bool SerializedFile::ExtractScriptTypes()
{
    for (SerializedObjectInfo& object : m_Objects)
    {
        if (object.classID != kMonoBehaviourClassID)
            continue;
        const SerializedTypeInfo* type = FindType(object.typeID);
        bool found = false;
        uint64_t offset = 0;
        if (type != nullptr && type->typeTree != nullptr && !type->typeTree->IsEmpty())
        {
            for (TypeTreeCursor child = type->typeTree->Root().FirstChild(); child.IsValid();
                 child = child.NextSibling())
            {
                // A negative size means the field has no fixed length, so the offset of anything
                // after it cannot be computed and the search ends as not found.
                if (child.ByteSize() < 0)
                    break;
                if (std::strcmp(child.Name(), "m_Script") == 0)
                {
                    found = true;
                    break;
                }
                offset += static_cast<uint64_t>(child.ByteSize());
                // Padding follows a field whose flag asks for it: a 12-byte field and then an
                // aligned 1-byte field give 13, which is rounded up to 16.
                if ((child.MetaFlags() & kAlignBytesFlag) != 0)
                    offset = (offset + 3) & ~static_cast<uint64_t>(3);
            }
        }
        // The reference must lie inside the object's bytes.
        if (!found || offset + 8 > object.byteSize)
        {
            ErrorString("Script extraction failure");
            return false;
        }
        uint8_t bytes[8];
        if (!ReadRange(bytes, m_BaseOffset + object.byteStart + offset, 8))
            return false;
        ScriptTypeReference reference;
        int32_t pathID;
        std::memcpy(&reference.fileIndex, bytes, 4);
        std::memcpy(&pathID, bytes + 4, 4);
        // These bytes were read raw from the object data, so the file's byte order has to be
        // applied here by hand.
        if (m_Swap != 0)
        {
            SwapEndianBytes(reference.fileIndex);
            SwapEndianBytes(pathID);
        }
        reference.localID = pathID;
        // Behaviours that use the same script share one entry, found by a linear search over the
        // references collected so far.
        size_t index = 0;
        while (index < m_ScriptTypes.size() && (m_ScriptTypes[index].fileIndex != reference.fileIndex ||
                                                m_ScriptTypes[index].localID != reference.localID))
            ++index;
        if (index == m_ScriptTypes.size())
        {
            // The index is stored as a signed 16-bit value, so 0x7FFF is the last one that fits; a
            // further distinct script fails the file.
            if (index > 0x7FFF)
                return false;
            m_ScriptTypes.push_back(reference);
        }
        object.scriptTypeIndex = static_cast<int16_t>(index);
    }
    return true;
}

// Also checks every script index against the table, which is what lets GetProduceData use an index
// after testing only that it is not negative. Only classID is rewritten; typeID stays as stored,
// so the type's tree is still found.
bool SerializedFile::PatchClassIDs()
{
    for (SerializedObjectInfo& object : m_Objects)
    {
        if (object.scriptTypeIndex < -1 ||
            (object.scriptTypeIndex >= 0 &&
             static_cast<size_t>(object.scriptTypeIndex) >= m_ScriptTypes.size()))
            return false;
        if (object.classID == kMonoBehaviourClassID && object.scriptTypeIndex >= 0)
        {
            const ScriptTypeReference& script = m_ScriptTypes[static_cast<size_t>(object.scriptTypeIndex)];
            // File indices above 0 count the externals from 1, so index 1 is external 0; the range
            // is tested before GetExternal, which does no check.
            if (script.fileIndex > 0 && static_cast<size_t>(script.fileIndex - 1) < m_ExternalCount &&
                script.localID == 12000)
            {
                const ExternalFileReference& external =
                    GetExternal(static_cast<size_t>(script.fileIndex - 1));
                bool builtin = std::strcmp(external.pathName.c_str(), kDefaultResourcesPath) == 0 ||
                               (external.guid[0] == 0 && external.guid[1] == 0 && external.guid[2] == 14 &&
                                external.guid[3] == 0);
                if (builtin)
                {
                    // A behaviour whose script lies in the default resources, recognised by path
                    // or by GUID, becomes an object of a builtin class. Clearing the index makes
                    // GetProduceData report no script for it.
                    object.classID = 218;
                    object.scriptTypeIndex = -1;
                }
            }
        }
        switch (object.classID)
        {
        case 241:
            object.classID = 240;
            break;
        case 243:
            object.classID = 273;
            break;
        case 245:
            object.classID = 272;
            break;
        case 1012:
            object.classID = 1011;
            break;
        default:
            break;
        }
    }
    return true;
}

// Storage grows by whole blocks and existing blocks never move, so a reference to an entry stays
// valid while more are added. A new block is needed whenever the count is a multiple of
// kExternalsPerBlock, the empty list included.
ExternalFileReference& SerializedFile::AppendExternal()
{
    size_t slot = m_ExternalCount % kExternalsPerBlock;
    if (slot == 0)
    {
        void* block = MemoryManagerAllocate(sizeof(ExternalFileReference) * kExternalsPerBlock, 16,
                                            kMemSerialization, kAllocateOptionNone, __FILE__, __LINE__);
        m_ExternalBlocks.push_back(static_cast<ExternalFileReference*>(block));
    }
    ExternalFileReference* reference = new (&m_ExternalBlocks.back()[slot]) ExternalFileReference();
    ++m_ExternalCount;
    return *reference;
}

void SerializedFile::AddExternalReference(const ExternalFileReference& reference)
{
    AppendExternal() = reference;
}

const ExternalFileReference& SerializedFile::GetExternal(size_t index) const
{
    return m_ExternalBlocks[index / kExternalsPerBlock][index % kExternalsPerBlock];
}

// Relies on the ascending order that ReadObjectTable enforces. The result points into m_Objects,
// and is null when no record has the path ID.
const SerializedObjectInfo* SerializedFile::FindObject(int64_t pathID) const
{
    const SerializedObjectInfo* found =
        std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
                         [](const SerializedObjectInfo& info, int64_t id) { return info.pathID < id; });
    if (found == m_Objects.end() || found->pathID != pathID)
        return nullptr;
    return found;
}

void SerializedFile::GetTypeIDs(dynamic_array<int32_t>& typeIDs) const
{
    for (const auto& entry : m_Types)
        typeIDs.push_back(entry.first);
}

const SerializedTypeInfo* SerializedFile::FindType(int32_t typeID) const
{
    auto found = m_Types.find(typeID);
    return found != m_Types.end() ? &found->second : nullptr;
}

bool SerializedFile::HasObject(int64_t pathID) const
{
    return FindObject(pathID) != nullptr;
}

// Gives the class ID as changed by PatchClassIDs, or 0 when the path ID is unknown.
int SerializedFile::GetClassID(int64_t pathID) const
{
    const SerializedObjectInfo* info = FindObject(pathID);
    return info != nullptr ? info->classID : 0;
}

bool SerializedFile::GetProduceData(int64_t pathID, int& classID, ScriptTypeReference& script,
                                    MemoryLabel& label) const
{
    const SerializedObjectInfo* info = FindObject(pathID);
    if (info == nullptr)
        return false;
    classID = info->classID;
    // A file index of -1 tells the caller that the object has no script. The outputs are left
    // untouched when the path ID is unknown.
    script = ScriptTypeReference{-1, 0};
    if (info->scriptTypeIndex >= 0)
        script = m_ScriptTypes[static_cast<size_t>(info->scriptTypeIndex)];
    label = m_ObjectLabel;
    return true;
}

// Appends to the list without clearing it, and skips records whose class is not registered, is
// abstract or has no factory.
void SerializedFile::ListProducibleObjects(dynamic_array<int64_t>& pathIDs) const
{
    for (const SerializedObjectInfo& info : m_Objects)
    {
        const ClassInfo* classInfo = FindClassInfo(info.classID);
        if (classInfo != nullptr && classInfo->factory != nullptr && !classInfo->isAbstract)
            pathIDs.push_back(info.pathID);
    }
}

int64_t SerializedFile::GetHighestPathID() const
{
    // The table is sorted by path ID, so the last record holds the highest one.
    return m_Objects.empty() ? 0 : m_Objects.back().pathID;
}

// Fills an object that has already been produced. An unknown path ID leaves the object and
// storedTree as they were and only sets didConvert to false.
void SerializedFile::ReadObject(int64_t pathID, int loadMode, bool persistent, const TypeTree** storedTree,
                                bool* didConvert, Object& object)
{
    if (didConvert != nullptr)
        *didConvert = false;
    const SerializedObjectInfo* info = FindObject(pathID);
    if (info == nullptr)
        return;
    // A type the file does not describe gets an empty entry here; with no tree in it, the object
    // is read directly by one of the last two branches.
    SerializedTypeInfo& type = m_Types[info->typeID];
    const int classID = object.GetClassID();

    // A script component's type is its script's (a negative type ID): its
    // tree is compared with the object's, whose script is bound by now.
    const bool typeOfObject = classID == info->typeID || (info->typeID < 0 && classID == info->classID);
    // The comparison is made once per type and its result kept: 0 for the same layout, 1 for a
    // different one. It is skipped when the object is not of the stored type, as for a record
    // changed from class 241 to 240; the state then stays -1 and the stored tree is used to
    // convert.
    if (m_HasTypeTrees != 0 && typeOfObject && type.layoutState == -1)
    {
        TypeTree current(kMemTypeTree);
        GenerateTypeTree(object, current, m_Flags | kTransferBuildTreeForComparison);
        bool equal = type.typeTree != nullptr && !type.typeTree->IsEmpty() &&
                     TypeTree::Equals(type.typeTree->Root(), current.Root());
        type.layoutState = equal ? 0 : 1;
    }

    uint32_t flags = m_Flags | kTransferFileRelativeReferences;
    if (m_Swap != 0)
        flags |= kTransferOtherByteOrder;
    if (loadMode == 1)
        flags |= kTransferThreadedReferenceLoad;
    object.SetIsPersistent(persistent);

    const uint64_t start = m_BaseOffset + info->byteStart;
    const uint64_t size = info->byteSize;
    const MemoryLabel label = object.GetMemoryLabel();
    // Any state but 0 takes this path, the undecided -1 included. It comes before the byte order
    // test, so a swapped file that needs converting is read here too, with the byte order passed
    // in the flags.
    if (type.typeTree != nullptr && type.layoutState != 0)
    {
        // The stored tree may lack fields that the object has, so the object is reset before the
        // read.
        object.Reset();
        ConvertingRead transfer(type.typeTree->Root(), start, size, flags, label);
        transfer.GetCachedReader().InitRead(*m_Reader, start, size);
        if (transfer.BeginTransfer("Base", ClassIDToName(classID), nullptr, true) != 0)
        {
            object.TransferConvertingRead(transfer);
            transfer.EndTransfer();
        }
        // EndRead gives an absolute position, so the start is subtracted to get the number of
        // bytes consumed.
        uint64_t read = transfer.GetCachedReader().EndRead() - start;
        if (didConvert != nullptr)
            *didConvert = true;
        // Only reading past the object's bytes is reported here. The direct reads below must
        // consume exactly the recorded size, since they run without the tree's guidance.
        if (read > size)
            ReportSizeMismatch(classID, info->byteSize, read, object);
    }
    else if (m_Swap != 0)
    {
        SwappedStreamRead transfer(flags, label);
        transfer.GetCachedReader().InitRead(*m_Reader, start, size);
        object.TransferSwappedRead(transfer);
        uint64_t read = transfer.GetCachedReader().EndRead() - start;
        if (read != size)
            ReportSizeMismatch(classID, info->byteSize, read, object);
    }
    else
    {
        StreamRead transfer(flags, label);
        // Only this plain read is given the resource images; the converting and swapped reads go
        // without them.
        for (int i = 0; i < 3; ++i)
            transfer.GetCachedReader().m_ResourceImages[i] = m_ResourceImages[i];
        transfer.GetCachedReader().InitRead(*m_Reader, start, size);
        object.TransferRead(transfer);
        uint64_t read = transfer.GetCachedReader().EndRead() - start;
        if (read != size)
            ReportSizeMismatch(classID, info->byteSize, read, object);
    }

    // The tree still belongs to this file, so the pointer is good only as long as the file lives,
    // and it is null when the type has none.
    if (storedTree != nullptr)
        *storedTree = type.typeTree;
    // Done after the transfer, so these flags stand whatever the object's own data set.
    if ((m_Flags & kTransferBuiltinResourceFile) != 0)
        object.SetHideFlags(static_cast<int>(kAllHideFlags));
}

// A behaviour is named by its script's class when the script can be found.
void SerializedFile::ReportSizeMismatch(int classID, uint32_t expected, uint64_t read, Object& object)
{
    EngineString message;
    if (classID == kMonoBehaviourClassID)
    {
        EngineString name("script unknown or not yet loaded");
        const ScriptBehaviourHooks& hooks = GetScriptBehaviourHooks();
        // The hooks are null until the scripting library sets them, so both are tested before use;
        // otherwise the message keeps the default wording.
        if (object.IsScriptComponent() && hooks.scriptInstanceID != nullptr &&
            hooks.scriptFullName != nullptr)
        {
            const int32_t scriptID = hooks.scriptInstanceID(object);
            // An ID of 0 means the behaviour has no script, so nothing is looked up for it.
            Object* script = scriptID != 0 ? DereferenceInstanceID(scriptID) : nullptr;
            EngineString fullName;
            if (script != nullptr && hooks.scriptFullName(*script, fullName))
                name = FormatString("probably %s?", fullName.c_str());
        }
        message = FormatString(
            "A script behaviour (%s) has a different serialization layout when loading. (Read %d "
            "bytes but expected %d bytes)\nDid you #ifdef ORVEX_EDITOR a section of your serialized "
            "properties in any of your scripts?",
            name.c_str(), static_cast<int>(read), static_cast<int>(expected));
    }
    else
        message = FormatString(
            "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
            ClassIDToName(classID), static_cast<int>(read), static_cast<int>(expected));
    ErrorStringObject(message.c_str(), object.GetInstanceID());
}
