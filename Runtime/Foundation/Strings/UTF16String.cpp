/*
 * Holds UTF-16 text in a buffer from the memory manager, filled from UTF-8, from raw units or from
 * another instance. Construction, assignment and copying all set the ownership flag once an
 * allocation succeeds, and Release relies on that flag to decide whether to free. A failed
 * allocation leaves the text empty.
 */
#include "Runtime/Foundation/Strings/UTF16String.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/UnicodeConversion.h"

#include <cstring>

UTF16String::UTF16String(const char* utf8)
{
    size_t byteCount = utf8 != nullptr ? std::strlen(utf8) : 0;
    if (byteCount == 0)
        return;
    // One unit per source byte is enough for any input: the two bytes C3 A9 reserve two units but
    // produce a length of 1.
    m_Text = static_cast<uint16_t*>(MemoryManagerAllocate(byteCount * sizeof(uint16_t), 16, kMemUTF16String,
                                                          kAllocateOptionNone, __FILE__, __LINE__));
    if (m_Text == nullptr)
        return;
    m_Owns = true;
    size_t units = 0;
    Utf8ToUtf16Lenient(utf8, byteCount, m_Text, units);
    m_Length = static_cast<int32_t>(units);
    m_Capacity = static_cast<int32_t>(byteCount);
}

void UTF16String::Assign(const uint16_t* units, int32_t length)
{
    if (length <= 0 || units == nullptr)
    {
        // An owned buffer is kept for the next Assign.
        if (m_Owns)
            m_Length = 0;
        else
            Release();
        return;
    }
    if (!m_Owns || m_Capacity < length)
    {
        // The old buffer goes before the copy, so the units must not point into it.
        Release();
        m_Text = static_cast<uint16_t*>(MemoryManagerAllocate(static_cast<size_t>(length) * sizeof(uint16_t),
                                                              16, kMemUTF16String, kAllocateOptionNone,
                                                              __FILE__, __LINE__));
        if (m_Text == nullptr)
            return;
        m_Owns = true;
        m_Capacity = length;
    }
    std::memcpy(m_Text, units, static_cast<size_t>(length) * sizeof(uint16_t));
    m_Length = length;
}

UTF16String::UTF16String(const UTF16String& other)
{
    CopyFrom(other);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    // Without this test, self-assignment would release the very text about to be copied.
    if (this != &other)
    {
        Release();
        CopyFrom(other);
    }
    return *this;
}

UTF16String::~UTF16String()
{
    Release();
}

// Overwrites the pointer without freeing it, so the object must be new or just released.
void UTF16String::CopyFrom(const UTF16String& other)
{
    if (other.m_Length == 0 || other.m_Text == nullptr)
        return;
    size_t bytes = static_cast<size_t>(other.m_Length) * sizeof(uint16_t);
    m_Text = static_cast<uint16_t*>(
        MemoryManagerAllocate(bytes, 16, kMemUTF16String, kAllocateOptionNone, __FILE__, __LINE__));
    if (m_Text == nullptr)
        return;
    std::memcpy(m_Text, other.m_Text, bytes);
    m_Length = other.m_Length;
    m_Capacity = other.m_Length;
    m_Owns = true;
}

void UTF16String::Release()
{
    if (m_Owns)
        MemoryManagerFree(m_Text, kMemUTF16String);
    m_Text = nullptr;
    m_Length = 0;
    m_Capacity = 0;
    m_Owns = false;
}
