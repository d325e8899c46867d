/*
 * Keeps name texts shared between holders: a text found in the built-in string block is used in
 * place, and any other is copied once behind a counted header. assign_text looks in the block's
 * hash table first and allocates only on a miss; assign then shares that block by raising its
 * count, and Release lowers it and frees the block at zero. Whether a pointer is counted is
 * decided by its address alone, so every access to a count must first rule out the built-in block.
 */
#include "Runtime/Objects/BaseClasses/SharedNameString.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
// The names the engine gives its own objects and the field and type names of
// its serialized data; objects named with these allocate nothing. The block
// starts with "AABB" and ends with its empty entry.
const char kCommonStringBlock[] =
    "AABB\0AnimationClip\0AnimationCurve\0AnimationState\0Array\0Base\0BitField\0bitset\0bool\0char\0ColorRGBA\0"
    "Component\0data\0deque\0double\0dynamic_array\0FastPropertyName\0first\0float\0Font\0GameObject\0"
    "Generic Mono\0GradientNEW\0GUID\0GUIStyle\0int\0list\0long long\0map\0Matrix4x4f\0MdFour\0MonoBehaviour\0"
    "MonoScript\0m_ByteSize\0m_Curve\0m_EditorClassIdentifier\0m_EditorHideFlags\0m_Enabled\0m_ExtensionPtr\0"
    "m_GameObject\0m_Index\0m_IsArray\0m_IsStatic\0m_MetaFlag\0m_Name\0m_ObjectHideFlags\0m_PrefabInternal\0"
    "m_PrefabParentObject\0m_Script\0m_StaticEditorFlags\0m_Type\0m_Version\0Object\0pair\0PPtr<Component>\0"
    "PPtr<GameObject>\0PPtr<Material>\0PPtr<MonoBehaviour>\0PPtr<MonoScript>\0PPtr<Object>\0PPtr<Prefab>\0"
    "PPtr<Sprite>\0PPtr<TextAsset>\0PPtr<Texture>\0PPtr<Texture2D>\0PPtr<Transform>\0Prefab\0Quaternionf\0"
    "Rectf\0RectInt\0RectOffset\0second\0set\0short\0size\0SInt16\0SInt32\0SInt64\0SInt8\0staticvector\0string\0"
    "TextAsset\0TextMesh\0Texture\0Texture2D\0Transform\0TypelessData\0UInt16\0UInt32\0UInt64\0UInt8\0"
    "unsigned int\0unsigned long long\0unsigned short\0vector\0Vector2f\0Vector3f\0Vector4f\0m_ScriptingClassIdentifier\0";
// Type trees write the block's strings by offset: the block is the file
// format's common-string buffer, byte for byte (99 strings and the empty one).
static_assert(sizeof(kCommonStringBlock) == 1043, "the common-string block is the serialized buffer");

constexpr int kBucketCount = 19;
constexpr int kMaxCommonStrings = 256;

// Hash buckets over the block, chained through entry indices; built once.
struct CommonStringTable
{
    const char* entries[kMaxCommonStrings];
    int16_t next[kMaxCommonStrings];
    int16_t heads[kBucketCount];
    const char* empty;

    // Walks the block string by string. The end is the literal's own terminator at offset 1042, so
    // the empty text there is not met by the loop and is added afterwards under the next free
    // index.
    CommonStringTable()
    {
        for (int16_t& head : heads)
            head = -1;
        int count = 0;
        const char* end = kCommonStringBlock + sizeof(kCommonStringBlock) - 1;
        const char* text = kCommonStringBlock;
        for (; text < end && count < kMaxCommonStrings; text += std::strlen(text) + 1)
            Add(text, count++);
        // The literal's own terminator is the empty entry.
        empty = end;
        if (count < kMaxCommonStrings)
            Add(empty, count);
    }

    // Pushes the entry at the front of its bucket's chain; next then holds the former head, and -1
    // ends the chain.
    void Add(const char* text, int index)
    {
        const int bucket = static_cast<int>(Hash(text) % kBucketCount);
        entries[index] = text;
        next[index] = heads[bucket];
        heads[bucket] = static_cast<int16_t>(index);
    }

    // Shifts in four bits per character and folds the top four bits back before clearing them, so
    // h stays below 2^28. For "int": 105, then 105 * 16 + 110 = 1790, then 1790 * 16 + 116 =
    // 28756, which is bucket 9 of 19.
    static uint32_t Hash(const char* text)
    {
        uint32_t h = 0;
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c)
        {
            h = (h << 4) + *c;
            const uint32_t top = h & 0xF0000000u;
            if (top != 0)
                h ^= top >> 24;
            h &= ~top;
        }
        return h;
    }
};

const CommonStringTable& GetCommonStringTable()
{
    // Built on the first call, under the language's guard for local statics, so static
    // initialisers and several threads can call it.
    static const CommonStringTable table;
    return table;
}

// The block of a counted text: the header sits right before the characters.
// The count is 64 bits wide so that no number of holders can wrap it (clones
// share their names, so one text can have very many holders).
struct alignas(16) SharedTextHeader
{
    std::atomic<uint64_t> referenceCount;
    int32_t label;
    int32_t padding;
};
static_assert(sizeof(SharedTextHeader) == 16, "the characters stay 16-byte aligned behind the header");

// Valid only for a counted text; a pointer into the common block has no header before it.
SharedTextHeader* HeaderOf(const char* text)
{
    return reinterpret_cast<SharedTextHeader*>(const_cast<char*>(text)) - 1;
}
} // namespace

// Compares addresses, not characters: an equal text stored elsewhere gives false.
bool IsCommonString(const char* text)
{
    return text >= kCommonStringBlock && text < kCommonStringBlock + sizeof(kCommonStringBlock);
}

const char* FindCommonString(const char* text)
{
    if (text == nullptr)
        return nullptr;
    if (IsCommonString(text))
        return text;
    const CommonStringTable& table = GetCommonStringTable();
    for (int index = table.heads[CommonStringTable::Hash(text) % kBucketCount]; index != -1;
         index = table.next[index])
    {
        if (std::strcmp(table.entries[index], text) == 0)
            return table.entries[index];
    }
    return nullptr;
}

const char* GetEmptyCommonString()
{
    return GetCommonStringTable().empty;
}

SharedNameString::SharedNameString() : m_Text(GetEmptyCommonString()) {}

SharedNameString::~SharedNameString()
{
    Release();
}

// Starts at null so that the Release inside assign has nothing to drop.
SharedNameString::SharedNameString(const SharedNameString& other) : m_Text(nullptr)
{
    assign(other);
}

SharedNameString& SharedNameString::operator=(const SharedNameString& other)
{
    if (this != &other)
        assign(other);
    return *this;
}

void SharedNameString::Release()
{
    const char* text = m_Text;
    m_Text = nullptr;
    if (text == nullptr || IsCommonString(text))
        return;
    SharedTextHeader* header = HeaderOf(text);
    // fetch_sub returns the count before the decrement, so 1 means this was the last holder. The
    // acquire-release order makes the other holders' earlier accesses happen before the free.
    if (header->referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // The label lives in the block, so it is read before the header is destroyed.
        const MemoryLabel label = static_cast<MemoryLabel>(header->label);
        header->~SharedTextHeader();
        MemoryManagerFree(header, label);
    }
}

void SharedNameString::assign(const SharedNameString& other)
{
    if (m_Text == other.m_Text)
        return;
    const char* text = other.m_Text;
    // Relaxed is enough: other already holds a reference, which keeps the block alive while the
    // count goes up.
    if (text != nullptr && !IsCommonString(text))
        HeaderOf(text)->referenceCount.fetch_add(1, std::memory_order_relaxed);
    Release();
    m_Text = text;
}

void SharedNameString::assign_text(const char* text, MemoryLabel label)
{
    Release();
    if (text == nullptr)
        text = "";
    if (const char* common = FindCommonString(text))
    {
        m_Text = common;
        return;
    }
    const size_t length = std::strlen(text);
    // One block for header, characters and terminator: a six-character name takes 16 + 6 + 1 = 23
    // bytes.
    void* block = MemoryManagerAllocate(sizeof(SharedTextHeader) + length + 1, 16, label, kAllocateOptionNone,
                                        __FILE__, __LINE__);
    SharedTextHeader* header = new (block) SharedTextHeader;
    header->referenceCount.store(1, std::memory_order_relaxed);
    header->label = label;
    header->padding = 0;
    char* characters = reinterpret_cast<char*>(header + 1);
    std::memcpy(characters, text, length + 1);
    m_Text = characters;
}

void SharedNameString::assign_empty()
{
    Release();
    m_Text = GetEmptyCommonString();
}

bool SharedNameString::IsShared() const
{
    return m_Text != nullptr && !IsCommonString(m_Text);
}

size_t SharedNameString::GetReferenceCount() const
{
    if (!IsShared())
        return 0;
    // A snapshot; other threads may change the count right after.
    return static_cast<size_t>(HeaderOf(m_Text)->referenceCount.load(std::memory_order_relaxed));
}
