#include "Runtime/Files/FileSystem/HandlerChain.h"

#include <cstring>

// Each handler sees the entry bound to itself, as when it owns the path alone.
#define CHAIN_ANY(call)                                                                                      \
    for (size_t i = m_Handlers.size(); i > 0; --i)                                                           \
    {                                                                                                        \
        FileSystemHandler* handler = m_Handlers[i - 1];                                                      \
        (void)handler;                                                                                       \
        if (call)                                                                                            \
            return true;                                                                                     \
    }                                                                                                        \
    return false

HandlerChain::HandlerChain() : m_Handlers(kMemFile) {}

void HandlerChain::AddHandler(FileSystemHandler* handler)
{
    m_Handlers.push_back(handler);
}

FileSystemHandler* HandlerChain::HandlerWithEntry(FileSystemEntry& entry)
{
    for (size_t i = m_Handlers.size(); i > 0; --i)
        if (m_Handlers[i - 1]->Exists(entry))
            return m_Handlers[i - 1];
    return nullptr;
}

bool HandlerChain::Open(FileSystemEntry& entry, int32_t mode, uint32_t flags)
{
    CHAIN_ANY(handler->Open(entry, mode, flags));
}

bool HandlerChain::ReadAt(FileSystemEntry&, uint64_t, uint64_t, void*, uint64_t*)
{
    return false;
}
bool HandlerChain::Read(FileSystemEntry&, uint64_t, void*, uint64_t*)
{
    return false;
}
bool HandlerChain::WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t*)
{
    return false;
}
bool HandlerChain::Write(FileSystemEntry&, uint64_t, const void*, uint64_t*)
{
    return false;
}
bool HandlerChain::Close(FileSystemEntry&)
{
    return true;
}
bool HandlerChain::Seek(FileSystemEntry&, int64_t, int32_t)
{
    return false;
}
uint64_t HandlerChain::Position(FileSystemEntry&)
{
    return 0;
}
bool HandlerChain::Truncate(FileSystemEntry&, uint64_t)
{
    return false;
}

uint64_t HandlerChain::Size(FileSystemEntry& entry)
{
    FileSystemHandler* handler = HandlerWithEntry(entry);
    return handler != nullptr ? handler->Size(entry) : 0;
}

bool HandlerChain::IsDirectory(FileSystemEntry& entry)
{
    FileSystemHandler* handler = HandlerWithEntry(entry);
    return handler != nullptr && handler->IsDirectory(entry);
}

bool HandlerChain::ReservedEntryTest(FileSystemEntry& entry)
{
    FileSystemHandler* handler = HandlerWithEntry(entry);
    return handler != nullptr && handler->ReservedEntryTest(entry);
}

bool HandlerChain::IsSymlink(FileSystemEntry& entry)
{
    FileSystemHandler* handler = HandlerWithEntry(entry);
    return handler != nullptr && handler->IsSymlink(entry);
}

DateTime HandlerChain::LastModified(FileSystemEntry& entry)
{
    FileSystemHandler* handler = HandlerWithEntry(entry);
    return handler != nullptr ? handler->LastModified(entry) : DateTime();
}

bool HandlerChain::IsPathHandled(const char* path) const
{
    CHAIN_ANY(handler->IsPathHandled(path));
}
bool HandlerChain::IsAbsolute(const char* path) const
{
    CHAIN_ANY(handler->IsAbsolute(path));
}
bool HandlerChain::ParentPath(const char* path, EngineString& parent) const
{
    CHAIN_ANY(handler->ParentPath(path, parent));
}
bool HandlerChain::IsLocked(FileSystemEntry& entry)
{
    CHAIN_ANY(handler->IsLocked(entry));
}
bool HandlerChain::ReservedEntrySetter(FileSystemEntry& entry, uint32_t value)
{
    CHAIN_ANY(handler->ReservedEntrySetter(entry, value));
}
bool HandlerChain::SetPlatformFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values)
{
    CHAIN_ANY(handler->SetPlatformFlags(entry, mask, values));
}
bool HandlerChain::CreateAsFile(FileSystemEntry& entry)
{
    CHAIN_ANY(handler->CreateAsFile(entry));
}
bool HandlerChain::CreateAsDirectory(FileSystemEntry& entry)
{
    CHAIN_ANY(handler->CreateAsDirectory(entry));
}
bool HandlerChain::Delete(FileSystemEntry& entry, bool recursive)
{
    CHAIN_ANY(handler->Delete(entry, recursive));
}
bool HandlerChain::ResolveLink(FileSystemEntry& entry, FileSystemEntry& target)
{
    CHAIN_ANY(handler->ResolveLink(entry, target));
}
bool HandlerChain::Lock(FileSystemEntry& entry, int32_t lockType)
{
    CHAIN_ANY(handler->Lock(entry, lockType));
}
bool HandlerChain::Copy(FileSystemEntry& source, FileSystemEntry& destination)
{
    CHAIN_ANY(handler->Copy(source, destination));
}
bool HandlerChain::Move(FileSystemEntry& source, FileSystemEntry& destination)
{
    CHAIN_ANY(handler->Move(source, destination));
}
bool HandlerChain::IsAccessible(FileSystemEntry& entry, uint32_t flags)
{
    CHAIN_ANY(handler->IsAccessible(entry, flags));
}
bool HandlerChain::Exists(FileSystemEntry& entry)
{
    CHAIN_ANY(handler->Exists(entry));
}

EngineString HandlerChain::ToAbsolute(const char* path) const
{
    for (size_t i = m_Handlers.size(); i > 0; --i)
    {
        EngineString absolute = m_Handlers[i - 1]->ToAbsolute(path);
        if (strcmp(absolute.c_str(), path) != 0)
            return absolute;
    }
    return EngineString(path);
}

void HandlerChain::InitEntry(FileSystemEntry& entry)
{
    entry.m_FileSystem = this;
    entry.m_Handler = this;
}

void HandlerChain::ReleaseEntry(FileSystemEntry&) {}

const char* HandlerChain::Name() const
{
    return "Chain";
}

const char* HandlerChain::FileName(const char* path) const
{
    for (size_t i = m_Handlers.size(); i > 0; --i)
    {
        const char* name = m_Handlers[i - 1]->FileName(path);
        if (name != nullptr)
            return name;
    }
    return nullptr;
}

bool HandlerChain::DeleteRecursive(FileSystemEntry& entry)
{
    return Delete(entry, true);
}

ReservedEntryValue16 HandlerChain::ReservedEntryValue(FileSystemEntry& entry)
{
    for (size_t i = m_Handlers.size(); i > 0; --i)
    {
        ReservedEntryValue16 value = m_Handlers[i - 1]->ReservedEntryValue(entry);
        for (uint8_t byte : value.m_Bytes)
            if (byte != 0)
                return value;
    }
    return ReservedEntryValue16();
}

bool HandlerChain::Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive,
                             uint32_t filterFlags)
{
    bool any = false;
    for (size_t i = m_Handlers.size(); i > 0; --i)
        any = m_Handlers[i - 1]->Enumerate(entry, list, recursive, filterFlags) || any;
    return any;
}

bool HandlerChain::ReservedEntryCheck(FileSystemEntry&)
{
    return false;
}
