#include "Runtime/Serialize/Transfer/ConvertingRead.h"

#include <cstring>
#include <map>
#include <set>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Foundation/Memory/LabelledAllocator.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Serialize/MathTransfers.h"

namespace
{
struct TextLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
struct TextPairLess
{
    bool operator()(const std::pair<const char*, const char*>& a,
                    const std::pair<const char*, const char*>& b) const
    {
        int first = std::strcmp(a.first, b.first);
        if (first != 0)
            return first < 0;
        return std::strcmp(a.second, b.second) < 0;
    }
};

typedef std::pair<const char*, const char*> NamePair;
typedef std::set<const char*, TextLess, LabelledAllocator<const char*, kMemSerialization>> OldNameSet;
typedef std::map<NamePair, OldNameSet, TextPairLess,
                 LabelledAllocator<std::pair<const NamePair, OldNameSet>, kMemSerialization>>
    RenameRegistry;
typedef std::map<NamePair, ConversionFunction, TextPairLess,
                 LabelledAllocator<std::pair<const NamePair, ConversionFunction>, kMemSerialization>>
    ConverterRegistry;

RenameRegistry* gRenames = nullptr;
ConverterRegistry* gConverters = nullptr;

const char* const kRenames[][3] = {
    {"Camera", "is ortho graphic", "orthographic"},
    {"Light", "m_IndirectIntensity", "m_BounceIntensity"},
    {"RenderSettings", "m_Ambient", "m_AmbientLight"},
    {"RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity"},
    {"MeshFilter", "m_LodMesh", "m_Mesh"},
    {"RectTransform", "m_Position", "m_AnchoredPosition"},
    {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
    {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
    {"PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier"},
    {"PlayerSettings", "iPhoneBundleVersion", "bundleVersion"},
    {"PlayerSettings", "enableHWStatistics", "submitAnalytics"},
    {"GUISkin", "customStyles", "m_CustomStyles"},
    {"MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
    {"PhysicMaterial", "bouncyness", "bounciness"},
    {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
    {"PolygonCollider2D", "m_Poly", "m_Points"},
    {"Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks"},
    {"AnimationClip", "m_UseCompression", "m_Compressed"},
    {"AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings"},
    {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
    {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
    {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
    {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
    {"StateConstant", "m_ID", "m_PathID"},
    {"CharacterInfo", "width", "advance"},
};

void CreateRenameRegistry(void*)
{
    if (gRenames == nullptr)
        gRenames = ORVEX_NEW(RenameRegistry, kMemSerialization)();
    for (const auto& rename : kRenames)
        RegisterFieldRename(rename[0], rename[1], rename[2]);
}

void DestroyRegistries(void*)
{
    ORVEX_DELETE(gRenames, kMemSerialization);
    gRenames = nullptr;
    ClearConverters();
}

InitAndCleanupRegistration gRegistriesRegistration(CreateRenameRegistry, DestroyRegistries);

// ---- converters ----

template <class To, class From> To ConvertNumber(From value)
{
    if constexpr (std::is_same_v<To, bool>)
        return value != 0;
    else
        return static_cast<To>(value);
}

template <class Stored, class Requested> bool ConvertStored(void* data, ConvertingRead& transfer)
{
    Stored value;
    transfer.ReadValueAt(value, transfer.GetCurrentPosition());
    *static_cast<Requested*>(data) = ConvertNumber<Requested>(value);
    return true;
}

// Stored "bool" values are read as bytes, so any stored byte is well defined.
template <class Stored> void RegisterIntegralTargets(const char* storedName)
{
    RegisterConverter(storedName, "UInt64", &ConvertStored<Stored, uint64_t>);
    RegisterConverter(storedName, "SInt64", &ConvertStored<Stored, int64_t>);
    RegisterConverter(storedName, "int", &ConvertStored<Stored, int32_t>);
    RegisterConverter(storedName, "unsigned int", &ConvertStored<Stored, uint32_t>);
    RegisterConverter(storedName, "UInt16", &ConvertStored<Stored, uint16_t>);
    RegisterConverter(storedName, "SInt16", &ConvertStored<Stored, int16_t>);
    RegisterConverter(storedName, "UInt8", &ConvertStored<Stored, uint8_t>);
    RegisterConverter(storedName, "SInt8", &ConvertStored<Stored, int8_t>);
    RegisterConverter(storedName, "bool", &ConvertStored<Stored, bool>);
}
} // namespace

void RegisterFieldRename(const char* typeName, const char* oldName, const char* currentName)
{
    if (gRenames == nullptr)
        gRenames = ORVEX_NEW(RenameRegistry, kMemSerialization)();
    (*gRenames)[NamePair(typeName, currentName)].insert(oldName);
}

bool IsFieldRenamed(const char* typeName, const char* currentName, const char* storedName)
{
    if (gRenames == nullptr || typeName == nullptr)
        return false;
    auto found = gRenames->find(NamePair(typeName, currentName));
    return found != gRenames->end() && found->second.count(storedName) != 0;
}

void RegisterConverter(const char* storedType, const char* requestedType, ConversionFunction converter)
{
    if (gConverters == nullptr)
        gConverters = ORVEX_NEW(ConverterRegistry, kMemSerialization)();
    (*gConverters)[NamePair(storedType, requestedType)] = converter;
}

ConversionFunction FindConverter(const char* storedType, const char* requestedType)
{
    if (gConverters == nullptr)
        return nullptr;
    auto found = gConverters->find(NamePair(storedType, requestedType));
    return found != gConverters->end() ? found->second : nullptr;
}

void ClearConverters()
{
    ORVEX_DELETE(gConverters, kMemSerialization);
    gConverters = nullptr;
}

void RegisterBuiltinConverters()
{
    RegisterConverter("float", "double", &ConvertStored<float, double>);
    RegisterConverter("double", "float", &ConvertStored<double, float>);
    RegisterConverter("int", "float", &ConvertStored<int32_t, float>);
    RegisterIntegralTargets<uint64_t>("UInt64");
    RegisterIntegralTargets<int32_t>("int");
    RegisterIntegralTargets<uint32_t>("unsigned int");
    RegisterIntegralTargets<uint16_t>("UInt16");
    RegisterIntegralTargets<int16_t>("SInt16");
    RegisterIntegralTargets<uint8_t>("UInt8");
    RegisterIntegralTargets<int8_t>("SInt8");
    RegisterIntegralTargets<uint8_t>("bool");
}

// ---- reader ----

ConvertingRead::ConvertingRead(const TypeTreeCursor& storedRoot, uint64_t start, uint64_t size,
                               uint32_t flags, MemoryLabel label)
    : m_Flags(flags), m_MemLabel(label), m_Start(static_cast<int64_t>(start)),
      m_End(static_cast<int64_t>(start + size)), m_Root(storedRoot), m_Entries(kMemTempAlloc),
      m_Arrays(kMemTempAlloc), m_TypelessPosition(0), m_Found(false)
{
    // A tree without nodes has no root to read by.
    if (m_Root.IsValid() && m_Root.GetTree()->IsEmpty())
        m_Root = TypeTreeCursor();
    m_Entries.reserve(64);
    m_Arrays.reserve(64);
}

bool ConvertingRead::IsVariableSize(const TypeTreeCursor& node)
{
    return node.ByteSize() < 0 || (node.MetaFlags() & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) != 0;
}

// Bounded by the object's range: a position past its end stops every walk,
// and a count that its remaining bytes cannot hold counts as corruption.
int64_t ConvertingRead::StoredSizeEnd(const TypeTreeCursor& node, int64_t position)
{
    if (position > m_End)
        return position;
    int32_t byteSize = node.ByteSize();
    uint32_t metaFlags = node.MetaFlags();
    if (byteSize >= 0 && (metaFlags & kAnyChildUsesAlignBytesFlag) == 0)
        position += byteSize;
    else if (node.IsArray())
    {
        int32_t count = 0;
        ReadValueAt(count, static_cast<uint64_t>(position));
        position += 4;
        TypeTreeCursor element = node.FirstChild().NextSibling();
        if (count < 0 || count > m_End - position)
        {
            if (count != 0)
                m_Cache.ReportCorruptedOnce();
            return m_End + 1;
        }
        if (element.IsValid() && count > 0)
        {
            if (IsVariableSize(element))
            {
                // An element's size depends only on where it starts: one that
                // takes no bytes is followed by more of the same, so the rest of
                // the array takes none either.
                for (int32_t i = 0; i < count && position <= m_End; ++i)
                {
                    int64_t next = StoredSizeEnd(element, position);
                    if (next == position)
                        break;
                    position = next;
                }
            }
            else
                position += static_cast<int64_t>(count) * element.ByteSize();
        }
    }
    else
    {
        for (TypeTreeCursor child = node.FirstChild(); child.IsValid() && position <= m_End;
             child = child.NextSibling())
            position = StoredSizeEnd(child, position);
    }
    if ((metaFlags & kAlignBytesFlag) != 0)
        position = (position + 3) & ~static_cast<int64_t>(3);
    return position;
}

int ConvertingRead::BeginTransfer(const char* name, const char* typeName, ConversionFunction* converter,
                                  bool acceptAnyType)
{
    if (converter != nullptr)
        *converter = nullptr;
    m_Found = false;

    if (m_Entries.empty())
    {
        if (!m_Root.IsValid())
            return 0;
        if (!TypeTreeNamesEqual(m_Root.Name(), name))
            ErrorString("name != m_OldBaseType.Name ()");
        m_Entries.push_back(Entry{m_Root, typeName, m_Start, 1, m_Root.FirstChild(), m_Start});
        return 1;
    }

    const size_t currentIndex = m_Entries.size() - 1;
    TypeTreeCursor found;
    int64_t position = 0;
    {
        Entry& current = m_Entries[currentIndex];
        int64_t at = current.cachedPosition;
        for (TypeTreeCursor child = current.cachedChild; child.IsValid(); child = child.NextSibling())
        {
            if (TypeTreeNamesEqual(child.Name(), name))
            {
                found = child;
                position = at;
                break;
            }
            at = StoredSizeEnd(child, at);
        }
        if (!found.IsValid())
        {
            at = current.position;
            for (TypeTreeCursor child = current.node.FirstChild(); child.IsValid();
                 child = child.NextSibling())
            {
                if (TypeTreeNamesEqual(child.Name(), name) ||
                    IsFieldRenamed(current.typeName, name, child.Name()))
                {
                    found = child;
                    position = at;
                    break;
                }
                at = StoredSizeEnd(child, at);
            }
        }
        if (!found.IsValid())
            return 0;
        current.cachedChild = found;
        current.cachedPosition = position;

        if (current.node.IsArray() && found != current.node.FirstChild() && !m_Arrays.empty())
        {
            ArrayRecord& array = m_Arrays.back();
            int32_t index = array.counter;
            if (IsVariableSize(found))
            {
                int32_t walked = 0;
                int64_t elementPosition = position;
                if (array.cachedIndex <= index)
                {
                    walked = array.cachedIndex;
                    elementPosition = array.cachedPosition;
                }
                for (; walked < index && elementPosition <= m_End; ++walked)
                {
                    int64_t next = StoredSizeEnd(found, elementPosition);
                    if (next == elementPosition)
                        break; // zero-width elements: every later one starts here too
                    elementPosition = next;
                }
                array.cachedIndex = index;
                array.cachedPosition = elementPosition;
                position = elementPosition;
            }
            else
                position += static_cast<int64_t>(index) * found.ByteSize();
            ++array.counter;
        }
    }

    m_Entries.push_back(Entry{found, typeName, position, 1, found.FirstChild(), position});
    if (acceptAnyType || TypeTreeNamesEqual(found.Type(), typeName))
    {
        if (found.ByteSize() == -1)
            return 1;
        return (found.MetaFlags() & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) == 0 ? 2 : 1;
    }
    if (converter != nullptr)
        *converter = FindConverter(found.Type(), typeName);
    return -1;
}

bool TransferVector2fSafeRead(ConvertingRead& transfer, Vector2f& value, const char* name)
{
    return transfer.TransferAnyType(value, name, "Vector2f");
}

bool TransferQuaternionfSafeRead(ConvertingRead& transfer, Quaternionf& value, const char* name)
{
    return transfer.TransferAnyType(value, name, "Quaternionf");
}

void ConvertingRead::EndTransfer()
{
    if (!m_Entries.empty())
        m_Entries.pop_back();
    m_Found = true;
}

bool ConvertingRead::BeginArrayTransfer(const char* name, const char* typeName, int32_t& count)
{
    if (BeginTransfer(name, typeName, nullptr, false) == 0)
        return false;
    ConversionFunction converter = nullptr;
    int result = BeginTransfer("size", "int", &converter, false);
    if (result > 0)
        TransferBasicData(count);
    else if (result < 0 && converter != nullptr)
        converter(&count, *this);
    if (result != 0)
        EndTransfer();
    m_Arrays.push_back(ArrayRecord{0, 0, 0x7FFFFFFF});
    return true;
}

void ConvertingRead::EndArrayTransfer()
{
    if (!m_Arrays.empty())
        m_Arrays.pop_back();
    EndTransfer();
}

TypeTreeCursor ConvertingRead::ArrayElementNode() const
{
    return m_Entries.back().node.FirstChild().NextSibling();
}

int32_t ConvertingRead::BoundElementCount(int32_t count)
{
    TypeTreeCursor element = ArrayElementNode();
    int64_t left = m_End - static_cast<int64_t>(ArrayDataPosition());
    int64_t elementSize =
        element.IsValid() && !IsVariableSize(element) && element.ByteSize() > 0 ? element.ByteSize() : 1;
    if (count < 0 || left < 0 || count > left / elementSize)
    {
        if (count != 0)
            m_Cache.ReportCorruptedOnce();
        return 0;
    }
    return count;
}

void ConvertingRead::SetVersion(int version)
{
    if (!m_Entries.empty())
        m_Entries.back().expectedVersion = version;
}

bool ConvertingRead::IsCurrentVersion() const
{
    return !m_Entries.empty() && m_Entries.back().node.Version() == m_Entries.back().expectedVersion;
}

bool ConvertingRead::IsVersion(int version) const
{
    return !m_Entries.empty() && m_Entries.back().node.Version() == version;
}

bool ConvertingRead::IsVersionSmallerOrEqual(int version) const
{
    return !m_Entries.empty() && m_Entries.back().node.Version() <= version;
}

void ConvertingRead::SetTypeName(const char* typeName)
{
    if (!m_Entries.empty())
        m_Entries.back().typeName = typeName;
}

void ConvertingRead::TransferPPtrInstanceID(int32_t& instanceID)
{
    int32_t fileID = 0;
    int64_t pathID = 0;
    Transfer(fileID, "m_FileID");
    Transfer(pathID, "m_PathID");
    if (NeedsInstanceIDRemapping())
        instanceID = FileIDAndPathIDToInstanceID(fileID, pathID);
    else
        instanceID = fileID;
}

void ConvertingRead::TransferTypeless(int32_t* count, const char* name, uint32_t)
{
    int32_t stored = 0;
    if (!BeginArrayTransfer(name, "TypelessData", stored))
    {
        *count = 0;
        return;
    }
    m_TypelessPosition = static_cast<int64_t>(ArrayDataPosition());
    int64_t left = m_End - m_TypelessPosition;
    if (stored < 0 || left < 0 || stored > left)
    {
        if (stored != 0)
            m_Cache.ReportCorruptedOnce();
        stored = 0;
    }
    *count = stored;
    EndArrayTransfer();
}

void ConvertingRead::TransferTypelessData(int32_t count, void* destination)
{
    if (count <= 0 || destination == nullptr)
        return;
    m_Cache.ReadLargeAt(destination, static_cast<uint64_t>(count), static_cast<uint64_t>(m_TypelessPosition));
}
