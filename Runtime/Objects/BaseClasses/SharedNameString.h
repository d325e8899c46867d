#pragma once

#include <cstddef>

#include "Runtime/Foundation/Memory/MemoryLabel.h"

// Looks a text up among the engine's built-in common strings: the block's copy
// of an equal string, the argument itself when it already points into the
// block, null for null or when no built-in string is equal. Any thread.
const char* FindCommonString(const char* text);
bool IsCommonString(const char* text);
// The empty entry of the common-string block.
const char* GetEmptyCommonString();

// Holder of an immutable shared name text. Built-in common strings are shared
// without counting; any other text lives in one block behind a header that
// holds its reference count and memory label. Copies share the block; the
// count changes atomically, so holders on different threads may share a text.
class SharedNameString
{
public:
    SharedNameString();
    ~SharedNameString();
    SharedNameString(const SharedNameString& other);
    SharedNameString& operator=(const SharedNameString& other);

    void assign(const SharedNameString& other);
    // Common strings are shared; any other text is copied into a new block
    // allocated under `label`.
    void assign_text(const char* text, MemoryLabel label);
    void assign_empty();

    const char* c_str() const { return m_Text; }
    bool IsShared() const;
    // The holders of this holder's text; 0 for a common string.
    size_t GetReferenceCount() const;

private:
    void Release();

    const char* m_Text;
};
