/*
 * Stores a mutable byte string in one of two forms, told apart by the top bit of the object's last
 * byte, which is tested before the size or the text is reached. Text that has gone to the heap
 * stays there through shortening edits, until a reserve or shrink brings it back or a move or swap
 * replaces the whole object. Edits check the length limit, then secure capacity, then shift or
 * copy bytes, and set the size and terminator last. Searches, comparisons and hashing work on a
 * string_view of the current text.
 */
#pragma once

#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

#include "Runtime/Foundation/Containers/TriviallyRelocatable.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

// Reports a request that would make a string longer than its maximum size;
// the string is left as it was.
void ReportStringLengthError(size_t requested);

// Byte string whose heap buffer is taken from the memory manager under one
// label. Up to 22 bytes live inline in the 24-byte object; longer text lives in
// a buffer of (capacity + 1) bytes, a multiple of 16. The text is always
// NUL-terminated. Appending grows the capacity to max(needed, 2 x capacity).
//
// Not thread-safe; a string under TempAlloc must be freed on the thread that
// grew it.
template <MemoryLabel kLabel> class LabelledString
{
public:
    using value_type = char;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using reference = char&;
    using const_reference = const char&;
    using pointer = char*;
    using const_pointer = const char*;
    using iterator = char*;
    using const_iterator = const char*;

    // Has the same value as the string_view constant, so default arguments and not-found results
    // pass between the two without translation.
    static constexpr size_t npos = static_cast<size_t>(-1);
    // The 24 object bytes less the tag byte and the terminator. A full inline string has its
    // terminator at index 22, directly below the tag at index 23.
    static constexpr size_t kInlineCapacity = 22;
    // Rounding leaves this limit where it is: RecommendCapacity adds 16 to get 0x7FFFFFFF, masks
    // that to 0x7FFFFFF0 and subtracts 1, which gives 0x7FFFFFEF again.
    static constexpr size_t kMaxSize = 0x7FFFFFEF;
    static constexpr MemoryLabel kMemoryLabel = kLabel;

    // Writes two bytes only, the tag and the terminator at index 0. The other bytes stay
    // uninitialised until text covers them.
    LabelledString() noexcept { SetInlineSize(0); }
    LabelledString(const char* text) { InitFrom(text, std::strlen(text)); }
    LabelledString(const char* text, size_t length) { InitFrom(text, length); }
    LabelledString(size_t count, char c)
    {
        // append reads the current form and size, so a valid empty string must exist first. If the
        // append is refused, the new string stays empty.
        SetInlineSize(0);
        append(count, c);
    }
    explicit LabelledString(std::string_view text) { InitFrom(text.data(), text.size()); }
    LabelledString(const LabelledString& other, size_t pos, size_t count = npos)
    {
        // The clamp keeps string_view::substr from throwing on a start past the end; such a start
        // produces an empty string.
        std::string_view part = other.View().substr(ClampPos(pos, other.size()), count);
        InitFrom(part.data(), part.size());
    }
    LabelledString(const LabelledString& other) { InitFrom(other.data(), other.size()); }
    // Copies the text instead of taking the buffer, because a buffer has to be freed under the
    // label it was allocated with, and the two labels may differ.
    template <MemoryLabel kOther> explicit LabelledString(const LabelledString<kOther>& other)
    {
        InitFrom(other.data(), other.size());
    }
    // Copying all 24 bytes takes over either the heap pointer or the inline text. The source must
    // then be reset to the empty inline form, or both destructors would free the same buffer.
    // Pointers into the source's inline text do not follow the move.
    LabelledString(LabelledString&& other) noexcept
    {
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(*this));
        other.SetInlineSize(0);
    }
    ~LabelledString()
    {
        if (IsHeap())
            MemoryManagerFree(m_Heap.data, kLabel);
    }

    LabelledString& operator=(const LabelledString& other)
    {
        if (this != &other)
            assign(other.data(), other.size());
        return *this;
    }
    LabelledString& operator=(LabelledString&& other) noexcept
    {
        // Without this test a self-move would free the buffer, then copy the object onto itself
        // and empty it, losing the text.
        if (this != &other)
        {
            // The old buffer has to go before the copy below overwrites the only pointer to it.
            if (IsHeap())
                MemoryManagerFree(m_Heap.data, kLabel);
            std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(*this));
            other.SetInlineSize(0);
        }
        return *this;
    }
    LabelledString& operator=(const char* text) { return assign(text); }
    LabelledString& operator=(char c) { return assign(1, c); }
    LabelledString& operator=(std::string_view text) { return assign(text.data(), text.size()); }

    // Access
    const char* c_str() const noexcept { return data(); }
    const char* data() const noexcept { return IsHeap() ? m_Heap.data : m_Inline.chars; }
    char* data() noexcept { return IsHeap() ? m_Heap.data : m_Inline.chars; }
    size_t size() const noexcept { return IsHeap() ? m_Heap.size : InlineSize(); }
    size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    // The form flag is stored in the same word and must be masked off. The terminator is not
    // counted, so a heap capacity of 31 means a 32-byte buffer.
    size_t capacity() const noexcept { return IsHeap() ? (m_Heap.capacity & ~kHeapFlag) : kInlineCapacity; }
    static constexpr size_t max_size() noexcept { return kMaxSize; }
    // The index is not checked. Index size() is readable and gives the terminator.
    char& operator[](size_t i) noexcept { return data()[i]; }
    const char& operator[](size_t i) const noexcept { return data()[i]; }
    char& front() noexcept { return data()[0]; }
    const char& front() const noexcept { return data()[0]; }
    // Needs a non-empty string: with size 0 the index would wrap around.
    char& back() noexcept { return data()[size() - 1]; }
    const char& back() const noexcept { return data()[size() - 1]; }
    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size(); }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size(); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    // The view points straight into this string, so it must not be used after an edit that changes
    // the buffer or after the string is moved or destroyed.
    operator std::string_view() const noexcept { return View(); }

    // Capacity
    void reserve(size_t requested = 0);
    void shrink_to_fit() { reserve(0); }
    // Keeps the form and the capacity: a heap string stays on the heap with size 0, ready to be
    // refilled without an allocation.
    void clear() noexcept { SetSize(0); }
    void resize(size_t count, char c = '\0');

    // Assignment and growth
    LabelledString& assign(const char* text, size_t length);
    LabelledString& assign(const char* text) { return assign(text, std::strlen(text)); }
    LabelledString& assign(const LabelledString& other) { return *this = other; }
    LabelledString& assign(std::string_view text) { return assign(text.data(), text.size()); }
    LabelledString& assign(size_t count, char c)
    {
        // Clearing makes the append start at index 0 while the present capacity is kept for reuse.
        clear();
        return append(count, c);
    }

    // The appended text may be a part of this string (it never overlaps the
    // bytes written, which all lie past the current end).
    LabelledString& append(const char* text, size_t length)
    {
        if (IsHeap())
        {
            size_t count = m_Heap.size;
            // Compares against the room left instead of adding the lengths, so a huge length
            // cannot wrap the sum. The size never exceeds the capacity, so the subtraction cannot
            // wrap either.
            if (length <= (m_Heap.capacity & ~kHeapFlag) - count) [[likely]]
            {
                std::memcpy(m_Heap.data + count, text, length);
                m_Heap.data[count + length] = '\0';
                m_Heap.size = count + length;
                return *this;
            }
        }
        else
        {
            size_t count = InlineSize();
            if (length <= kInlineCapacity - count) [[likely]]
            {
                std::memcpy(m_Inline.chars + count, text, length);
                m_Inline.chars[count + length] = '\0';
                // With 20 bytes present and 2 added, the terminator lands at index 22 and the tag
                // becomes 22; its top bit stays clear, so the string remains inline.
                m_Inline.chars[kTagByte] = static_cast<char>(count + length);
                return *this;
            }
        }
        // Reached from both forms when the room left is too small. The slow path repeats no work,
        // since nothing has been written yet.
        AppendGrowing(text, length);
        return *this;
    }
    LabelledString& append(const char* text) { return append(text, std::strlen(text)); }
    LabelledString& append(const LabelledString& other) { return append(other.data(), other.size()); }
    LabelledString& append(const LabelledString& other, size_t pos, size_t count = npos)
    {
        std::string_view part = other.View().substr(ClampPos(pos, other.size()), count);
        return append(part.data(), part.size());
    }
    LabelledString& append(std::string_view text)
    {
        // An empty view may carry a null pointer, which memcpy must not be given even for zero
        // bytes.
        return text.empty() ? *this : append(text.data(), text.size());
    }
    LabelledString& append(size_t count, char c);
    LabelledString& operator+=(const LabelledString& other) { return append(other.data(), other.size()); }
    LabelledString& operator+=(const char* text) { return append(text, std::strlen(text)); }
    LabelledString& operator+=(std::string_view text) { return append(text); }
    LabelledString& operator+=(char c)
    {
        push_back(c);
        return *this;
    }
    // The character arrives by value, so pushing one of the string's own characters works even
    // when the buffer is replaced.
    void push_back(char c)
    {
        if (IsHeap())
        {
            size_t count = m_Heap.size;
            if (count < (m_Heap.capacity & ~kHeapFlag)) [[likely]]
            {
                m_Heap.data[count] = c;
                m_Heap.data[count + 1] = '\0';
                m_Heap.size = count + 1;
                return;
            }
        }
        else
        {
            size_t count = InlineSize();
            if (count < kInlineCapacity) [[likely]]
            {
                m_Inline.chars[count] = c;
                m_Inline.chars[count + 1] = '\0';
                m_Inline.chars[kTagByte] = static_cast<char>(count + 1);
                return;
            }
        }
        AppendGrowing(&c, 1);
    }
    // Does nothing on an empty string, where size() - 1 would wrap.
    void pop_back() noexcept
    {
        if (!empty())
            SetSize(size() - 1);
    }

    // Editing. Positions past the end are clamped to the end.
    LabelledString& insert(size_t pos, const char* text, size_t length)
    {
        return replace(pos, 0, text, length);
    }
    LabelledString& insert(size_t pos, const char* text) { return replace(pos, 0, text, std::strlen(text)); }
    LabelledString& insert(size_t pos, const LabelledString& other)
    {
        return replace(pos, 0, other.data(), other.size());
    }
    LabelledString& insert(size_t pos, size_t count, char c);
    iterator insert(const_iterator where, char c)
    {
        // The iterator is turned into an index first, because replace may move the text to a new
        // buffer and leave the iterator dangling. The result is rebuilt from the new begin().
        size_t pos = static_cast<size_t>(where - begin());
        replace(pos, 0, &c, 1);
        return begin() + pos;
    }
    LabelledString& erase(size_t pos = 0, size_t count = npos);
    iterator erase(const_iterator where)
    {
        // Erasing at end() removes nothing and returns end(), as the count is cut to the bytes
        // that remain.
        size_t pos = static_cast<size_t>(where - begin());
        erase(pos, 1);
        return begin() + pos;
    }
    iterator erase(const_iterator first, const_iterator last)
    {
        size_t pos = static_cast<size_t>(first - begin());
        erase(pos, static_cast<size_t>(last - first));
        return begin() + pos;
    }
    LabelledString& replace(size_t pos, size_t count, const char* text, size_t length);
    LabelledString& replace(size_t pos, size_t count, const char* text)
    {
        return replace(pos, count, text, std::strlen(text));
    }
    LabelledString& replace(size_t pos, size_t count, const LabelledString& other)
    {
        return replace(pos, count, other.data(), other.size());
    }
    // Exchanges the raw bytes, so no text is allocated or copied between heap buffers. Pointers
    // into a heap buffer stay valid but now belong to the other string, while pointers into inline
    // text see the other string's bytes.
    void swap(LabelledString& other) noexcept
    {
        unsigned char temp[sizeof(*this)];
        std::memcpy(temp, static_cast<const void*>(this), sizeof(*this));
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(*this));
        std::memcpy(static_cast<void*>(&other), temp, sizeof(*this));
    }

    // Searching: the same results as the standard byte string.
    size_t find(const char* s, size_t pos, size_t n) const noexcept { return View().find(s, pos, n); }
    size_t find(const char* s, size_t pos = 0) const noexcept { return View().find(s, pos); }
    size_t find(std::string_view s, size_t pos = 0) const noexcept { return View().find(s, pos); }
    size_t find(char c, size_t pos = 0) const noexcept { return View().find(c, pos); }
    size_t rfind(const char* s, size_t pos, size_t n) const noexcept { return View().rfind(s, pos, n); }
    size_t rfind(const char* s, size_t pos = npos) const noexcept { return View().rfind(s, pos); }
    size_t rfind(std::string_view s, size_t pos = npos) const noexcept { return View().rfind(s, pos); }
    size_t rfind(char c, size_t pos = npos) const noexcept { return View().rfind(c, pos); }
    size_t find_first_of(const char* s, size_t pos, size_t n) const noexcept
    {
        return View().find_first_of(s, pos, n);
    }
    size_t find_first_of(const char* s, size_t pos = 0) const noexcept
    {
        return View().find_first_of(s, pos);
    }
    size_t find_first_of(std::string_view s, size_t pos = 0) const noexcept
    {
        return View().find_first_of(s, pos);
    }
    size_t find_first_of(char c, size_t pos = 0) const noexcept { return View().find_first_of(c, pos); }
    size_t find_last_of(const char* s, size_t pos, size_t n) const noexcept
    {
        return View().find_last_of(s, pos, n);
    }
    size_t find_last_of(const char* s, size_t pos = npos) const noexcept
    {
        return View().find_last_of(s, pos);
    }
    size_t find_last_of(std::string_view s, size_t pos = npos) const noexcept
    {
        return View().find_last_of(s, pos);
    }
    size_t find_last_of(char c, size_t pos = npos) const noexcept { return View().find_last_of(c, pos); }
    size_t find_first_not_of(const char* s, size_t pos, size_t n) const noexcept
    {
        return View().find_first_not_of(s, pos, n);
    }
    size_t find_first_not_of(const char* s, size_t pos = 0) const noexcept
    {
        return View().find_first_not_of(s, pos);
    }
    size_t find_first_not_of(std::string_view s, size_t pos = 0) const noexcept
    {
        return View().find_first_not_of(s, pos);
    }
    size_t find_first_not_of(char c, size_t pos = 0) const noexcept
    {
        return View().find_first_not_of(c, pos);
    }
    size_t find_last_not_of(const char* s, size_t pos, size_t n) const noexcept
    {
        return View().find_last_not_of(s, pos, n);
    }
    size_t find_last_not_of(const char* s, size_t pos = npos) const noexcept
    {
        return View().find_last_not_of(s, pos);
    }
    size_t find_last_not_of(std::string_view s, size_t pos = npos) const noexcept
    {
        return View().find_last_not_of(s, pos);
    }
    size_t find_last_not_of(char c, size_t pos = npos) const noexcept
    {
        return View().find_last_not_of(c, pos);
    }
    bool starts_with(std::string_view s) const noexcept { return View().starts_with(s); }
    bool starts_with(char c) const noexcept { return View().starts_with(c); }
    bool ends_with(std::string_view s) const noexcept { return View().ends_with(s); }
    bool ends_with(char c) const noexcept { return View().ends_with(c); }

    // A position past the end gives an empty string.
    LabelledString substr(size_t pos = 0, size_t count = npos) const
    {
        std::string_view part = View().substr(ClampPos(pos, size()), count);
        return LabelledString(part.data(), part.size());
    }

    int compare(std::string_view other) const noexcept { return View().compare(other); }
    int compare(const char* other) const noexcept { return View().compare(other); }
    int compare(size_t pos, size_t count, std::string_view other) const noexcept
    {
        // The clamp matters doubly in this noexcept method: an exception from string_view::substr
        // would end the program.
        return View().substr(ClampPos(pos, size()), count).compare(other);
    }

private:
    // The last byte of the object. In the heap form the capacity fills bytes 16 to 23, so on a
    // little-endian machine this is its most significant byte.
    static constexpr size_t kTagByte = 23;
    // Bit 63 of the capacity appears as 0x80 in the tag byte. An inline size is at most 22, so it
    // can never set that bit, and a capacity within the size limit never reaches it.
    static constexpr size_t kHeapFlag = size_t(1) << 63;

    // Holds the sole pointer to the buffer, which the string owns. Neither size nor capacity
    // includes the terminator.
    struct HeapRep
    {
        char* data;
        size_t size;
        size_t capacity; // top bit set marks the heap form
    };
    struct InlineRep
    {
        char chars[24]; // byte 23 holds the inline size (top bit clear)
    };
    union
    {
        HeapRep m_Heap;
        InlineRep m_Inline;
    };

    static_assert(sizeof(HeapRep) == 24, "the heap form must fill the inline bytes exactly");

    std::string_view View() const noexcept { return std::string_view(data(), size()); }
    static size_t ClampPos(size_t pos, size_t size) noexcept { return pos < size ? pos : size; }

    // The top byte of the heap capacity shares its storage with the inline
    // size byte, so one byte read tells the two forms apart.
    // GCC may warn that the byte is read uninitialized when a string is moved
    // out of a returned temporary: it cannot follow the byte through the
    // union and the memcpy of the move. Every constructor writes it before
    // anything else (SetInlineSize(0) first; moves copy an initialised string
    // whole), so the warning is a false positive and is silenced here only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    bool IsHeap() const noexcept
    {
        return (reinterpret_cast<const unsigned char*>(this)[kTagByte] & 0x80) != 0;
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    // Meaningful in the inline form only; in the heap form this byte is part of the capacity and
    // carries the flag.
    size_t InlineSize() const noexcept
    {
        return static_cast<unsigned char>(m_Inline.chars[kTagByte]);
    }
    // Puts the object in the inline form without freeing anything. A caller that holds a heap
    // buffer must have saved its pointer or handed it to another string first. The count may be at
    // most 22.
    void SetInlineSize(size_t count) noexcept
    {
        m_Inline.chars[kTagByte] = static_cast<char>(count);
        m_Inline.chars[count] = '\0';
    }
    // Leaves the text without a terminator at the new end, so the caller has to write one.
    void SetSizeNoTerminate(size_t count) noexcept
    {
        if (IsHeap())
            m_Heap.size = count;
        else
            m_Inline.chars[kTagByte] = static_cast<char>(count);
    }
    // Does not change the form or check the room: the count must already fit the capacity. A heap
    // string cut to 3 bytes remains a heap string.
    void SetSize(size_t count) noexcept
    {
        SetSizeNoTerminate(count);
        data()[count] = '\0';
    }

    // Capacity for a request of n bytes: the buffer is n + 1 rounded up to 16.
    static size_t RecommendCapacity(size_t n) noexcept
    {
        // Adding 16 and masking rounds n + 1 up to a multiple of 16, and the final subtraction
        // sets the terminator's byte aside. So 23 and 31 both give 31, 32 gives 47, and anything
        // up to 22 gives the inline capacity.
        return n <= kInlineCapacity ? kInlineCapacity : ((n + 16) & ~size_t(15)) - 1;
    }

    void InitFrom(const char* text, size_t length);
    // Moves the content (first `keep` bytes) into a buffer of exactly
    // `newCapacity`; returns false (string unchanged) when memory is short.
    bool Reallocate(size_t newCapacity, size_t keep);
    // Makes room for `needed` bytes with the doubling rule.
    bool Grow(size_t needed);
    // Kept out of line so that callers which inline append or push_back carry only the in-place
    // case.
    [[gnu::noinline]] void AppendGrowing(const char* text, size_t length);
};

// For constructors only: it overwrites the tag without looking at the old form, so a buffer
// already held would be lost. A length over the limit or a failed allocation leaves a valid empty
// string.
template <MemoryLabel kLabel> void LabelledString<kLabel>::InitFrom(const char* text, size_t length)
{
    SetInlineSize(0);
    if (length > kMaxSize)
    {
        ReportStringLengthError(length);
        return;
    }
    // Each branch writes through its own buffer, so the compiler never sees a
    // long copy aimed at the inline bytes.
    if (length > kInlineCapacity)
    {
        // Nothing is kept, so success leaves a heap string of size 0 with room for the text. The
        // size is not doubled here: 30 bytes get a capacity of 31.
        if (!Reallocate(RecommendCapacity(length), 0))
            return;
        std::memcpy(m_Heap.data, text, length);
    }
    else if (length != 0)
    {
        std::memcpy(m_Inline.chars, text, length);
    }
    // Finds the form from the tag, so this one call completes both branches.
    SetSize(length);
}

// Requires keep to be no larger than newCapacity. Only reserve can ask for the inline form, and
// its target covers the current size, so the kept bytes fit in 22.
template <MemoryLabel kLabel> bool LabelledString<kLabel>::Reallocate(size_t newCapacity, size_t keep)
{
    if (newCapacity <= kInlineCapacity)
    {
        if (!IsHeap())
            return true;
        // The pointer shares its storage with the inline characters, so it is saved before the
        // copy overwrites it. The buffer is freed last, as it is the source of that copy.
        char* old = m_Heap.data;
        std::memcpy(m_Inline.chars, old, keep);
        SetInlineSize(keep);
        MemoryManagerFree(old, kLabel);
        return true;
    }
    char* buffer = static_cast<char*>(
        MemoryManagerAllocate(newCapacity + 1, 16, kLabel, kAllocateOptionNone, __FILE__, __LINE__));
    // No member has been changed yet, so giving up here leaves the string intact.
    if (buffer == nullptr)
        return false;
    const char* old = data();
    std::memcpy(buffer, old, keep);
    buffer[keep] = '\0';
    if (IsHeap())
        MemoryManagerFree(m_Heap.data, kLabel);
    // An inline string's text lies under these three fields, so they may be written only after the
    // text has been copied out.
    m_Heap.data = buffer;
    m_Heap.size = keep;
    // Setting the flag is what switches the object to the heap form; the allocation above is one
    // byte larger than this capacity.
    m_Heap.capacity = newCapacity | kHeapFlag;
    return true;
}

// Serves the fills and replace, which need the old text kept but no source inside the old buffer.
// A full inline string that needs 23 bytes doubles to 44, which rounds to a capacity of 47.
template <MemoryLabel kLabel> bool LabelledString<kLabel>::Grow(size_t needed)
{
    if (needed > kMaxSize)
    {
        ReportStringLengthError(needed);
        return false;
    }
    size_t doubled = 2 * capacity();
    size_t target = needed > doubled ? needed : doubled;
    // Doubling may pass the limit even when the need does not, so the target is cut back to it.
    if (target > kMaxSize)
        target = kMaxSize;
    return Reallocate(RecommendCapacity(target), size());
}

// Sets the capacity instead of only raising it: a 5-byte string with capacity 95 returns to the
// inline form on reserve(10). It never goes below the current size. A failed allocation is not
// reported here and keeps the old buffer.
template <MemoryLabel kLabel> void LabelledString<kLabel>::reserve(size_t requested)
{
    size_t count = size();
    if (requested > kMaxSize)
    {
        ReportStringLengthError(requested);
        return;
    }
    size_t target = RecommendCapacity(requested > count ? requested : count);
    // Comparing rounded values avoids a pointless reallocation: with capacity 31, a request for 25
    // also rounds to 31 and changes nothing.
    if (target != capacity())
        Reallocate(target, count);
}

template <MemoryLabel kLabel> void LabelledString<kLabel>::resize(size_t count, char c)
{
    size_t current = size();
    // Shortening only moves the terminator and keeps the capacity. Growing fills the new bytes
    // with c, and the old size stays if that append is refused.
    if (count <= current)
        SetSize(count);
    else
        append(count - current, c);
}

// Replaces the whole text, reusing the buffer when it is large enough. Otherwise the doubling rule
// applies: assigning 30 bytes to an empty inline string gives max(30, 44), rounded to a capacity
// of 47, where constructing from the same text gives 31.
template <MemoryLabel kLabel>
LabelledString<kLabel>& LabelledString<kLabel>::assign(const char* text, size_t length)
{
    if (length > capacity())
    {
        // The source may live in this string's buffer: copy it before the
        // old buffer goes.
        if (length > kMaxSize)
        {
            ReportStringLengthError(length);
            return *this;
        }
        size_t doubled = 2 * capacity();
        size_t target = RecommendCapacity(length > doubled ? length : doubled);
        char* buffer = static_cast<char*>(
            MemoryManagerAllocate(target + 1, 16, kLabel, kAllocateOptionNone, __FILE__, __LINE__));
        // The old text is still in place, so a failed allocation leaves the previous value.
        if (buffer == nullptr)
            return *this;
        std::memcpy(buffer, text, length);
        buffer[length] = '\0';
        if (IsHeap())
            MemoryManagerFree(m_Heap.data, kLabel);
        m_Heap.data = buffer;
        m_Heap.size = length;
        m_Heap.capacity = target | kHeapFlag;
        return *this;
    }
    if (length != 0)
        std::memmove(data(), text, length);
    SetSize(length);
    return *this;
}

// Allocates for itself instead of calling Grow, which would free the old buffer while text might
// still point into it. Adding 10 bytes to 20 inline ones needs 30, doubles to 44 and ends with a
// capacity of 47.
template <MemoryLabel kLabel> void LabelledString<kLabel>::AppendGrowing(const char* text, size_t length)
{
    size_t count = size();
    if (length > kMaxSize - count)
    {
        ReportStringLengthError(count + length);
        return;
    }
    // Text that lives inside this string stays readable until the old buffer
    // is freed, so it is copied in before the release.
    size_t doubled = 2 * capacity();
    size_t needed = count + length;
    size_t target = RecommendCapacity(needed > doubled ? needed : doubled);
    char* buffer = static_cast<char*>(
        MemoryManagerAllocate(target + 1, 16, kLabel, kAllocateOptionNone, __FILE__, __LINE__));
    if (buffer == nullptr)
        return;
    std::memcpy(buffer, data(), count);
    // For an inline string the source may also lie in the object itself, so this copy has to come
    // before the heap fields are written over it.
    std::memcpy(buffer + count, text, length);
    buffer[needed] = '\0';
    if (IsHeap())
        MemoryManagerFree(m_Heap.data, kLabel);
    m_Heap.data = buffer;
    m_Heap.size = needed;
    m_Heap.capacity = target | kHeapFlag;
}

// Fills in place when there is room and calls Grow otherwise, which is fine here because the
// source is a single value and not memory in the old buffer.
template <MemoryLabel kLabel> LabelledString<kLabel>& LabelledString<kLabel>::append(size_t count, char c)
{
    size_t current = size();
    if (count > kMaxSize - current)
    {
        ReportStringLengthError(current + count);
        return *this;
    }
    if (current + count > capacity() && !Grow(current + count))
        return *this;
    // Fetched after Grow, since the text may now be in another buffer.
    char* p = data();
    std::memset(p + current, c, count);
    SetSize(current + count);
    return *this;
}

// Opens a gap and fills it. Inserting 2 x's at position 1 of "abcd" moves "bcd" from index 1 to
// index 3, then fills indexes 1 and 2, giving "axxbcd" with size 6.
template <MemoryLabel kLabel>
LabelledString<kLabel>& LabelledString<kLabel>::insert(size_t pos, size_t count, char c)
{
    size_t current = size();
    pos = ClampPos(pos, current);
    if (count > kMaxSize - current)
    {
        ReportStringLengthError(current + count);
        return *this;
    }
    if (current + count > capacity() && !Grow(current + count))
        return *this;
    char* p = data();
    // The tail can overlap its new place, so memmove is required, and it must run before the fill
    // overwrites those bytes. The terminator is not moved; SetSize writes a new one.
    std::memmove(p + pos + count, p + pos, current - pos);
    std::memset(p + pos, c, count);
    SetSize(current + count);
    return *this;
}

// Closes the gap in place and never allocates or shrinks the capacity. Erasing 2 bytes at position
// 1 of "abcdef" moves "def" down to index 1, giving "adef" with size 4.
template <MemoryLabel kLabel> LabelledString<kLabel>& LabelledString<kLabel>::erase(size_t pos, size_t count)
{
    size_t current = size();
    pos = ClampPos(pos, current);
    // Written as a subtraction so that the default npos cannot overflow; it simply means
    // everything up to the end.
    if (count > current - pos)
        count = current - pos;
    char* p = data();
    std::memmove(p + pos, p + pos + count, current - pos - count);
    SetSize(current - count);
    return *this;
}

// The common path for text insertion too, which is a replacement of zero bytes. Replacing 2 bytes
// at position 1 of "abcdef" with "XYZ" moves "def" from index 3 to index 4, giving "aXYZdef" with
// size 7.
template <MemoryLabel kLabel>
LabelledString<kLabel>& LabelledString<kLabel>::replace(size_t pos, size_t count, const char* text,
                                                        size_t length)
{
    size_t current = size();
    pos = ClampPos(pos, current);
    if (count > current - pos)
        count = current - pos;
    const char* p = data();
    // The extra 1 counts the terminator as part of the string, since it is overwritten as well.
    if (text + length > p && text < p + current + 1)
    {
        // The replacement is part of this string: take a copy first, since
        // the shift below would move it.
        LabelledString copy(text, length);
        // The copy has its own storage, so the second pass does not meet this condition again.
        return replace(pos, count, copy.data(), copy.size());
    }
    size_t newSize = current - count + length;
    // Only growth can break the limit. newSize may have wrapped for a huge length, but it is not
    // used until this test has passed.
    if (length > count && length - count > kMaxSize - current)
    {
        ReportStringLengthError(current - count + length);
        return *this;
    }
    if (newSize > capacity() && !Grow(newSize))
        return *this;
    char* q = data();
    // Moves the tail up or down depending on which length is larger, so the ranges may overlap in
    // either direction.
    std::memmove(q + pos + length, q + pos + count, current - pos - count);
    if (length != 0)
        std::memcpy(q + pos, text, length);
    SetSize(newSize);
    return *this;
}

// Comparisons and concatenation, also across labels.
template <MemoryLabel kA, MemoryLabel kB>
bool operator==(const LabelledString<kA>& a, const LabelledString<kB>& b) noexcept
{
    return std::string_view(a) == std::string_view(b);
}
// The C string ends at its first NUL, while the left side uses its stored size, so a string with
// an embedded NUL does not equal the literal that matches its beginning.
template <MemoryLabel kA> bool operator==(const LabelledString<kA>& a, const char* b) noexcept
{
    return std::string_view(a) == std::string_view(b);
}
template <MemoryLabel kA> bool operator==(const LabelledString<kA>& a, std::string_view b) noexcept
{
    return std::string_view(a) == b;
}
// Orders by bytes as unsigned values, with a prefix before any longer text: "ab" comes before
// "abc". Labels play no part, so strings from different labels can be sorted together.
template <MemoryLabel kA, MemoryLabel kB>
std::strong_ordering operator<=>(const LabelledString<kA>& a, const LabelledString<kB>& b) noexcept
{
    return std::string_view(a) <=> std::string_view(b);
}
template <MemoryLabel kA>
std::strong_ordering operator<=>(const LabelledString<kA>& a, const char* b) noexcept
{
    return std::string_view(a) <=> std::string_view(b);
}
template <MemoryLabel kA>
std::strong_ordering operator<=>(const LabelledString<kA>& a, std::string_view b) noexcept
{
    return std::string_view(a) <=> b;
}

template <MemoryLabel kLabel>
LabelledString<kLabel> operator+(const LabelledString<kLabel>& a, std::string_view b)
{
    LabelledString<kLabel> result;
    // Reserving the total lets both appends work in one buffer, without the doubling rule: 20 and
    // 10 bytes get a capacity of 31.
    result.reserve(a.size() + b.size());
    result.append(a.data(), a.size());
    result.append(b.data(), b.size());
    return result;
}
template <MemoryLabel kLabel>
LabelledString<kLabel> operator+(const LabelledString<kLabel>& a, const LabelledString<kLabel>& b)
{
    return a + std::string_view(b);
}
template <MemoryLabel kLabel> LabelledString<kLabel> operator+(const LabelledString<kLabel>& a, const char* b)
{
    return a + std::string_view(b);
}
template <MemoryLabel kLabel> LabelledString<kLabel> operator+(const LabelledString<kLabel>& a, char b)
{
    // The view points at the parameter, which lives until the call has returned its new string.
    return a + std::string_view(&b, 1);
}
// Appends to the expiring left operand, so a chain of additions keeps reusing one growing buffer
// instead of copying the text at each step. The move then hands that buffer to the result and
// leaves the operand empty.
template <MemoryLabel kLabel> LabelledString<kLabel> operator+(LabelledString<kLabel>&& a, std::string_view b)
{
    a.append(b.data(), b.size());
    return std::move(a);
}
template <MemoryLabel kLabel>
LabelledString<kLabel> operator+(LabelledString<kLabel>&& a, const LabelledString<kLabel>& b)
{
    a.append(b.data(), b.size());
    return std::move(a);
}
template <MemoryLabel kLabel> LabelledString<kLabel> operator+(LabelledString<kLabel>&& a, const char* b)
{
    a.append(b);
    return std::move(a);
}
template <MemoryLabel kLabel> LabelledString<kLabel> operator+(LabelledString<kLabel>&& a, char b)
{
    a.push_back(b);
    return std::move(a);
}
template <MemoryLabel kLabel> LabelledString<kLabel> operator+(const char* a, const LabelledString<kLabel>& b)
{
    LabelledString<kLabel> result(a);
    result.append(b.data(), b.size());
    return result;
}

// Found by argument-dependent lookup, so generic code that calls swap unqualified exchanges the
// bytes instead of making three moves.
template <MemoryLabel kLabel> void swap(LabelledString<kLabel>& a, LabelledString<kLabel>& b) noexcept
{
    a.swap(b);
}

// UTF-8 text of the engine, kept under the String label. Headers that only
// pass strings around may declare them ahead:
//   template <MemoryLabel kLabel> class LabelledString;
//   using EngineString = LabelledString<kMemString>;
using EngineString = LabelledString<kMemString>;
// Short-lived text (formatted messages, reports) under TempAlloc.
using ScratchString = LabelledString<kMemTempAlloc>;

static_assert(sizeof(EngineString) == 24, "engine strings keep 22 bytes inline in 24");
// On a big-endian machine byte 23 would be the lowest byte of the capacity, and the flag in bit 63
// would not show there.
static_assert(std::endian::native == std::endian::little, "the form tag shares the top byte of the capacity");

// No pointer into the object itself is kept, so its bytes may move.
template <MemoryLabel kLabel> struct IsTriviallyRelocatable<LabelledString<kLabel>> : std::true_type
{
};

// Hashes the text alone, so equal strings agree whatever their form, capacity or label, and also
// agree with the hash of a string_view of the same bytes.
template <MemoryLabel kLabel> struct std::hash<LabelledString<kLabel>>
{
    size_t operator()(const LabelledString<kLabel>& s) const noexcept
    {
        return std::hash<std::string_view>()(std::string_view(s));
    }
};
