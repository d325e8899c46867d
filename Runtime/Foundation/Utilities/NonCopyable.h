#pragma once

// A base for classes whose objects are never copied (allocators, devices,
// interfaces): copying and assignment are removed, and moving with them.
class NonCopyable
{
public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;

protected:
    NonCopyable() = default;
    ~NonCopyable() = default;
};
