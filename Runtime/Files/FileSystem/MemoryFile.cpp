#include "Runtime/Files/FileSystem/MemoryFile.h"

#include "Runtime/Files/FileSystem/FileSystemEntry.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

MemoryFile::MemoryFile(MemoryLabel label, MemoryFileData* data, int32_t mode)
    : m_Data(data), m_Mode(mode), m_Label(label), m_Position(0)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
    else
        m_Data =
            ORVEX_NEW(MultiBlocksMemoryFileData, label)(label, MultiBlocksMemoryFileData::kDefaultBlockSize);
}

MemoryFile::~MemoryFile()
{
    MemoryFile::Close();
}

bool MemoryFile::IsOpen()
{
    return m_Data != nullptr;
}

bool MemoryFile::Close()
{
    if (m_Data != nullptr)
    {
        m_Data->Release(m_Label);
        m_Data = nullptr;
    }
    return true;
}

bool MemoryFile::ReadAt(uint64_t offset, uint64_t count, void* buffer, uint64_t* countRead)
{
    if (m_Data == nullptr || m_Mode == kFileOpenWrite || m_Mode == kFileOpenAppend)
        return false;
    if (countRead != nullptr)
        *countRead = 0;
    if (offset >= m_Data->GetSize())
        return true;
    uint64_t got = m_Data->Read(offset, count, buffer);
    m_Position = offset + got;
    if (countRead != nullptr)
        *countRead = got;
    return true;
}

bool MemoryFile::Read(uint64_t count, void* buffer, uint64_t* countRead)
{
    return ReadAt(m_Position, count, buffer, countRead);
}

bool MemoryFile::WriteAt(uint64_t offset, uint64_t count, const void* buffer, uint64_t* countWritten)
{
    if (m_Data == nullptr || m_Mode == kFileOpenRead)
        return false;
    uint64_t stored = m_Data->Write(offset, count, buffer);
    m_Position = offset + stored;
    if (countWritten != nullptr)
        *countWritten = stored;
    return true;
}

bool MemoryFile::Write(uint64_t count, const void* buffer, uint64_t* countWritten)
{
    return WriteAt(m_Position, count, buffer, countWritten);
}

bool MemoryFile::Seek(int64_t offset, int32_t origin)
{
    if (m_Data == nullptr)
        return false;
    uint64_t size = m_Data->GetSize();
    uint64_t target;
    // From the end the offset counts back towards the start.
    if (origin == kFileSeekEnd)
        target = size - static_cast<uint64_t>(offset);
    else if (origin == kFileSeekCurrent)
        target = m_Position + static_cast<uint64_t>(offset);
    else
        target = static_cast<uint64_t>(offset);
    if (target > size)
        return false;
    m_Position = target;
    return true;
}

uint64_t MemoryFile::Position()
{
    return m_Position;
}

bool MemoryFile::Truncate(uint64_t length)
{
    if (m_Data == nullptr || m_Mode == kFileOpenRead)
        return false;
    m_Data->SetSize(length);
    return true;
}

uint64_t MemoryFile::Size()
{
    return m_Data != nullptr ? m_Data->GetSize() : 0;
}

bool MemoryFile::ReservedFileQuery()
{
    return true;
}
