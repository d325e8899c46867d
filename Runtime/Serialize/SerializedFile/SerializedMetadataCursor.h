#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"

// Walks the metadata in the file's byte order. Every fixed-size value is
// checked against the end first: a value that would reach past the end fails
// the metadata instead of reading beyond it.
struct SerializedMetadataCursor
{
    const uint8_t* begin;
    const uint8_t* at;
    const uint8_t* end;
    bool swap;

    uint64_t Left() const { return at <= end ? static_cast<uint64_t>(end - at) : 0; }

    template <class T> bool Read(T& value)
    {
        if (Left() < sizeof(T))
            return false;
        std::memcpy(&value, at, sizeof(T));
        at += sizeof(T);
        if (swap)
            SwapEndianBytes(value);
        return true;
    }
    bool ReadWords(uint32_t (&words)[4])
    {
        for (uint32_t& word : words)
            if (!Read(word))
                return false;
        return true;
    }
    bool Skip(uint64_t count)
    {
        if (Left() < count)
            return false;
        at += count;
        return true;
    }
    // Runs to the first NUL or the end of the metadata; the cursor moves one
    // byte past the NUL, or stays at the end when there is none.
    void ReadString(EngineString& text)
    {
        const uint8_t* stop =
            at < end ? static_cast<const uint8_t*>(std::memchr(at, 0, static_cast<size_t>(end - at)))
                     : nullptr;
        if (stop == nullptr)
        {
            stop = at < end ? end : at;
            text.assign(reinterpret_cast<const char*>(at), static_cast<size_t>(stop - at));
            at = stop;
            return;
        }
        text.assign(reinterpret_cast<const char*>(at), static_cast<size_t>(stop - at));
        at = stop + 1;
    }
    // Never past the end: a padding that would reach beyond it stops there.
    void AlignFromBegin()
    {
        size_t offset = static_cast<size_t>(at - begin);
        size_t aligned = (offset + 3) & ~static_cast<size_t>(3);
        at = aligned <= static_cast<size_t>(end - begin) ? begin + aligned : end;
    }
    // A count of records of at least minimumSize bytes each that fit in what is left.
    bool ReadCount(int32_t& count, uint64_t minimumSize)
    {
        if (!Read(count))
            return false;
        return count >= 0 && static_cast<uint64_t>(count) <= Left() / minimumSize;
    }
};
