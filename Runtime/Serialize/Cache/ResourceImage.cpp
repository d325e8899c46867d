/*
 * Holds a file's bytes in one heap block for as long as the object lives, and separately peeks at
 * the head of compiled GPU program data for its type word.
 */
#include "Runtime/Serialize/Cache/ResourceImage.h"

#include <cstring>

#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

ResourceImage::ResourceImage(const char* path) : data(nullptr), size(static_cast<uint32_t>(GetFileSize(path)))
{
    data = static_cast<uint8_t*>(
        MemoryManagerAllocate(size, 16, kMemResource, kAllocateOptionNone, __FILE__, __LINE__));
    ReadFromFile(path, data, 0, size);
}

ResourceImage::~ResourceImage()
{
    // The label has to match the one given at allocation.
    if (data != nullptr)
        MemoryManagerFree(data, kMemResource);
}

int32_t PeekGpuProgramType(const uint8_t* begin, const uint8_t* end)
{
    const uint32_t kVersionTag = 0x0C02C8A6u;
    // Four bytes of tag plus four of type; anything shorter can't hold both.
    if (end - begin < 8)
        return 0;
    uint32_t tag;
    // Copied rather than cast because begin may not be 4-byte aligned. The word is taken in the
    // machine's own byte order.
    std::memcpy(&tag, begin, sizeof(tag));
    if (tag != kVersionTag)
        return 0;
    int32_t type;
    std::memcpy(&type, begin + 4, sizeof(type));
    return type;
}
