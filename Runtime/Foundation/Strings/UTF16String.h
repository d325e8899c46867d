#pragma once

#include <cstdint>

// 16-bit text converted from UTF-8, one unit per character (see
// UnicodeConversion.h). Owned units live under the UTF16String label; empty
// text holds no memory.
class UTF16String
{
public:
    UTF16String() = default;
    explicit UTF16String(const char* utf8);
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String();

    // Replaces the text with a private copy of `length` units; an owned
    // buffer large enough is reused.
    void Assign(const uint16_t* units, int32_t length);

    const uint16_t* GetData() const { return m_Text; }
    int32_t GetLength() const { return m_Length; }
    bool IsOwned() const { return m_Owns; }

private:
    uint16_t* m_Text = nullptr;
    int32_t m_Length = 0;
    int32_t m_Capacity = 0;
    bool m_Owns = false;

    void CopyFrom(const UTF16String& other);
    void Release();
};
