#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/GIKit/GeoStream.h"

class FileAccessor;

// The GI kit's byte stream over an engine file, so the kit's readers see the
// engine's file system (mounted archives included). Offsets are absolute file
// offsets: the stream reads with ReadAt and writes with WriteAt at its own
// position and never moves the accessor. One page of 4096 bytes between the
// kit and the file serves the many small header reads of a data file.
//
// The accessor is opened by the caller and outlives the stream. A failed
// file access clears the ok flag for good. Owned by one thread.
class OrvexGeoStream final : public gikit::Geo::IGeoStream
{
public:
    static constexpr size_t kPageSize = 4096;

    explicit OrvexGeoStream(FileAccessor& file);
    // Writes what is still pending in the page, so nothing written is lost.
    ~OrvexGeoStream() override;

    size_t Write(const void* source, size_t itemSize, size_t itemCount) override;
    size_t Read(void* destination, size_t itemSize, size_t itemCount) override;
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t offset) override;
    bool IsAborted() const override { return m_Aborted; }
    bool IsOk() const override { return m_Ok; }

    // Writes the pending bytes of the page; false (and the ok flag cleared)
    // when the file takes fewer.
    bool Flush();
    // The bytes of the file after the position (0 at or past its end): what
    // a reader may still ask for, so a stored size can be checked before
    // anything is allocated for it.
    uint64_t GetBytesLeft() const { return m_Position < m_FileSize ? m_FileSize - m_Position : 0; }

    uint64_t GetPageStart() const { return m_PageStart; }
    uint64_t GetPageLength() const { return m_PageLength; }

private:
    bool WritePending();

    FileAccessor& m_File;
    bool m_Ok = true;
    bool m_Aborted = false;
    uint64_t m_Position = 0;
    uint64_t m_PageStart = 0;
    uint64_t m_PageLength = 0;
    uint64_t m_FileSize = 0;
    // The page holds written bytes the file does not have yet.
    bool m_PagePending = false;
    uint8_t m_Page[kPageSize];
};
