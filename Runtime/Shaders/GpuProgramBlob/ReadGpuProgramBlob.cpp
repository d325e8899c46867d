/*
 * Decodes the binary form of a compiled GPU program into a ParsedSubProgram. A bounds-checked
 * cursor moves forward through the header, keywords, code, channel bindings, parameter groups and
 * resources, and each section starts where the one before it ended, so the reading order is fixed.
 * Any read past the end or value out of range stops the work and gives null, never a half-filled
 * program. One variant of the entry point only peeks at the type, and another logs the failure.
 */
#include "Runtime/Shaders/GpuProgramBlob/ReadGpuProgramBlob.h"

#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

namespace
{
// The least bytes an entry of each list takes, to refuse a count before any
// work is done for it.
const size_t kMinKeywordBytes = 4;
const size_t kMinBindingBytes = 8;
// Name length, size and parameter count, with an empty name.
const size_t kMinGroupBytes = 12;
// A name length and six words, 28 bytes in all.
const size_t kMinParameterBytes = 4 + 6 * 4;
const size_t kMinResourceBytes = 4 + 3 * 4;

// Invariant: m_Begin <= m_Position <= m_End. Each read checks the remaining bytes before it moves,
// so a refused read leaves the position where that read began.
class BlobCursor
{
public:
    BlobCursor(const uint8_t* begin, const uint8_t* end) : m_Begin(begin), m_Position(begin), m_End(end) {}

    size_t Remaining() const { return static_cast<size_t>(m_End - m_Position); }

    bool ReadWord(uint32_t& value)
    {
        if (Remaining() < 4)
            return false;
        // Puts the word together from single bytes, lowest first, so neither alignment nor the
        // machine's byte order matters: 01 02 00 00 reads as 513.
        value = uint32_t(m_Position[0]) | uint32_t(m_Position[1]) << 8 | uint32_t(m_Position[2]) << 16 |
                uint32_t(m_Position[3]) << 24;
        m_Position += 4;
        return true;
    }

    bool ReadInt(int32_t& value)
    {
        uint32_t word;
        if (!ReadWord(word))
            return false;
        value = static_cast<int32_t>(word);
        return true;
    }

    bool Skip(size_t bytes)
    {
        if (Remaining() < bytes)
            return false;
        m_Position += bytes;
        return true;
    }

    // `length` bytes and the padding up to the next multiple of 4 from the
    // blob's start.
    bool ReadBytes(size_t length, const uint8_t*& bytes)
    {
        if (Remaining() < length)
            return false;
        // Padding is counted from the blob's start, not from the address. Five bytes starting at
        // offset 4 end at 9 and take 3 bytes of padding; four bytes end at 8 and take none.
        size_t offset = static_cast<size_t>(m_Position - m_Begin) + length;
        size_t padding = (4 - offset % 4) % 4;
        if (Remaining() - length < padding)
            return false;
        bytes = m_Position;
        m_Position += length + padding;
        return true;
    }

    // The text points into the blob and has no terminating zero, so it must be used with its
    // length and only while the blob exists.
    bool ReadString(const char*& text, size_t& length)
    {
        uint32_t size;
        const uint8_t* bytes;
        if (!ReadWord(size) || !ReadBytes(size, bytes))
            return false;
        text = reinterpret_cast<const char*>(bytes);
        length = size;
        return true;
    }

    // A count whose entries, each at least `minBytes` long, fit in the rest.
    bool ReadCount(size_t minBytes, uint32_t& count)
    {
        // Dividing the remaining bytes avoids the overflow that multiplying the count could cause.
        // With 100 bytes left and 28 per entry, a count of 3 passes and 4 is refused.
        return ReadWord(count) && count <= Remaining() / minBytes;
    }

private:
    const uint8_t* m_Begin;
    const uint8_t* m_Position;
    const uint8_t* m_End;
};

bool ReadKeywords(BlobCursor& cursor, Tintforge::ParsedSubProgram& program)
{
    uint32_t count;
    if (!cursor.ReadCount(kMinKeywordBytes, count))
        return false;
    EngineString name;
    for (uint32_t i = 0; i < count; ++i)
    {
        const char* text;
        size_t length;
        if (!cursor.ReadString(text, length))
            return false;
        // The copy supplies the terminating zero that EnableKeyword needs.
        name.assign(text, length);
        program.EnableKeyword(name.c_str());
    }
    return true;
}

bool ReadCode(BlobCursor& cursor, Tintforge::ParsedSubProgram& program)
{
    uint32_t size;
    const uint8_t* bytes;
    if (!cursor.ReadWord(size) || !cursor.ReadBytes(size, bytes))
        return false;
    program.code.resize_uninitialized(size);
    // Empty code is valid; memcpy is skipped because data() may be null then.
    if (size != 0)
        std::memcpy(program.code.data(), bytes, size);
    return true;
}

bool ReadBindings(BlobCursor& cursor, Tintforge::ParsedSubProgram& program)
{
    uint32_t extraSourceMask;
    uint32_t count;
    if (!cursor.ReadWord(extraSourceMask) || !cursor.ReadCount(kMinBindingBytes, count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        int32_t source;
        int32_t target;
        if (!cursor.ReadInt(source) || !cursor.ReadInt(target))
            return false;
        // Only what fits the 28 targets and the 32-bit source mask.
        if (source < 0 || source > 31 || target < -1 || target >= Tintforge::kChannelBindingTargets)
            return false;
        program.channels.Bind(source, target);
    }
    // Merged after the bindings, so the mask can name sources that no binding mentions without
    // losing those the bindings set.
    program.channels.sourceMask |= extraSourceMask;
    return true;
}

// Group 0 holds the parameters outside any constant buffer; its name and size are read but not
// used. Every later group becomes a constant buffer of its own.
bool ReadGroups(BlobCursor& cursor, Tintforge::ParsedSubProgram& program)
{
    uint32_t groupCount;
    if (!cursor.ReadCount(kMinGroupBytes, groupCount))
        return false;
    for (uint32_t group = 0; group < groupCount; ++group)
    {
        const char* groupName;
        size_t groupNameLength;
        int32_t groupSize;
        uint32_t parameterCount;
        if (!cursor.ReadString(groupName, groupNameLength) || !cursor.ReadInt(groupSize) ||
            !cursor.ReadCount(kMinParameterBytes, parameterCount))
            return false;
        // A constant buffer's byte size must round up to 16 as an int.
        if (group != 0 && (groupSize < 0 || groupSize > 0x7FFFFFF0))
            return false;
        if (group != 0)
            program.AddConstantBuffer(groupName, groupNameLength, groupSize);
        // The count is known to fit in the bytes left, so room can be made at once.
        auto& vectors = group != 0 ? program.constantBuffers.back().vectorParams : program.vectorParams;
        vectors.reserve(vectors.size() + parameterCount);
        for (uint32_t i = 0; i < parameterCount; ++i)
        {
            const char* name;
            size_t nameLength;
            uint32_t words[6];
            if (!cursor.ReadString(name, nameLength))
                return false;
            for (uint32_t& word : words)
                if (!cursor.ReadWord(word))
                    return false;
            int32_t dataType = static_cast<int32_t>(words[0]);
            int32_t index = static_cast<int32_t>(words[5]);
            // A nonzero fourth word makes the entry a matrix, otherwise it is a vector. All six
            // words are read either way to stay in step with the data.
            if (words[3] != 0)
                program.AddMatrixParam(dataType, index, name, nameLength, static_cast<int32_t>(words[1]));
            else
                program.AddVectorParam(dataType, index, static_cast<int32_t>(words[2]), name, nameLength);
        }
    }
    return true;
}

bool ReadResources(BlobCursor& cursor, Tintforge::ParsedSubProgram& program)
{
    uint32_t count;
    if (!cursor.ReadCount(kMinResourceBytes, count))
        return false;
    program.textureParams.reserve(program.textureParams.size() + count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const char* name;
        size_t nameLength;
        uint32_t kind;
        uint32_t value1;
        uint32_t value2;
        if (!cursor.ReadString(name, nameLength) || !cursor.ReadWord(kind) || !cursor.ReadWord(value1) ||
            !cursor.ReadWord(value2))
            return false;
        int32_t index = static_cast<int32_t>(value1);
        switch (kind)
        {
        case 0:
        {
            // The second value packs two fields: 0x00000302 gives 2 in the low byte and sampler 3
            // above it. 0xFFFFFF in the upper 24 bits stands for no sampler and becomes -1.
            uint32_t sampler = value2 >> 8;
            program.AddTextureParam(index, name, nameLength, static_cast<int32_t>(value2 & 0xFF),
                                    sampler == 0xFFFFFF ? -1 : static_cast<int32_t>(sampler));
            break;
        }
        case 1:
            program.BindConstantBuffer(name, nameLength, index);
            break;
        case 2:
            program.AddBufferParam(index, name, nameLength);
            break;
        // An unknown kind is passed over. Its words are already consumed, so the next entry is
        // still read from the right place.
        default:
            break;
        }
    }
    return true;
}
} // namespace

// Requires the tag in the first word and the type in the second, and passes over the next 12 bytes
// unread. Bytes left after the resources are not looked at.
std::unique_ptr<Tintforge::ParsedSubProgram> ReadGpuProgramBlob(const uint8_t* begin, const uint8_t* end)
{
    if (begin == nullptr || end < begin)
        return nullptr;
    auto program = std::make_unique<Tintforge::ParsedSubProgram>();
    BlobCursor cursor(begin, end);
    uint32_t tag;
    if (!cursor.ReadWord(tag) || tag != kGpuProgramBlobTag || !cursor.ReadInt(program->programType) ||
        !cursor.Skip(12))
        return nullptr;
    if (!ReadKeywords(cursor, *program) || !ReadCode(cursor, *program) || !ReadBindings(cursor, *program) ||
        !ReadGroups(cursor, *program) || !ReadResources(cursor, *program))
        return nullptr;
    return program;
}

// Reads just the first 8 bytes. The result 0 stands for a null, short or wrongly tagged blob.
int32_t PeekGpuProgramBlobType(const uint8_t* begin, const uint8_t* end)
{
    if (begin == nullptr || end < begin || end - begin < 8)
        return 0;
    BlobCursor cursor(begin, end);
    uint32_t tag;
    int32_t type;
    if (!cursor.ReadWord(tag) || tag != kGpuProgramBlobTag || !cursor.ReadInt(type))
        return 0;
    return type;
}

// Logging does not change the result: the caller still receives null and has to handle it.
std::unique_ptr<Tintforge::ParsedSubProgram>
ReadGpuProgramBlobForShader(const uint8_t* begin, const uint8_t* end, const char* shaderName)
{
    std::unique_ptr<Tintforge::ParsedSubProgram> program = ReadGpuProgramBlob(begin, end);
    if (program == nullptr)
    {
        EngineString message = FormatString("Failed to load GpuProgram from binary shader data in '%s'.",
                                            shaderName != nullptr ? shaderName : "<unknown shader>");
        ErrorString(message.c_str());
    }
    return program;
}
