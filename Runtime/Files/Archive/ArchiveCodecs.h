#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Memory/MemoryLabel.h"

// Compression type numbers, kept in the low 6 bits of a header or block flags word.
enum ArchiveCompressionType : uint32_t
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3,
    kCompressionTypeCount = 5,
};

// Codec objects keep no mutable state and may be used from several threads at
// once; an incremental state belongs to one user at a time. Failures are told by
// the result only, nothing is logged.
class ICompressor
{
public:
    virtual ~ICompressor() {}
    virtual uint32_t GetCompressionType() const = 0;
    virtual uint32_t GetMaxCompressedSize(uint32_t sourceSize) const = 0;
    // destinationSize: capacity in, produced size out.
    virtual bool Compress(const void* source, uint32_t sourceSize, void* destination,
                          uint32_t* destinationSize, uint32_t level) const = 0;
    virtual bool CreateStreamState(void** state, uint32_t level) const = 0;
    virtual void ReleaseStreamState(void* state) const = 0;
    virtual bool CompressStream(void* state, const void* source, uint32_t* sourceSize, void* destination,
                                uint32_t* destinationSize, bool finish) const = 0;
};

class IDecompressor
{
public:
    virtual ~IDecompressor() {}
    virtual uint32_t GetCompressionType() const = 0;
    // sourceSize: available in, consumed out; destinationSize: capacity in, produced out.
    virtual bool Decompress(const void* source, uint32_t* sourceSize, void* destination,
                            uint32_t* destinationSize) const = 0;
    // Creates a state when *state is null, else resets the given one.
    virtual bool CreateStreamState(void** state) const = 0;
    virtual void ReleaseStreamState(void* state) const = 0;
    virtual bool DecompressStream(void* state, const void* source, uint32_t* sourceSize, void* destination,
                                  uint32_t* destinationSize, bool finish) const = 0;
    // Decodes one whole unit into destination (replacing its content). statedSize is
    // the decoded size the file states: the output never grows past it, and memory
    // follows the bytes actually produced rather than the statement, so the caller
    // compares destination.size() with it. False on undecodable data.
    virtual bool DecompressGrowing(const void* source, uint32_t sourceSize, uint32_t statedSize,
                                   dynamic_array<uint8_t>& destination) const;
};

class Lz4Compressor : public ICompressor
{
public:
    uint32_t GetCompressionType() const override;
    uint32_t GetMaxCompressedSize(uint32_t sourceSize) const override;
    bool Compress(const void* source, uint32_t sourceSize, void* destination, uint32_t* destinationSize,
                  uint32_t level) const override;
    bool CreateStreamState(void** state, uint32_t level) const override;
    void ReleaseStreamState(void* state) const override;
    bool CompressStream(void* state, const void* source, uint32_t* sourceSize, void* destination,
                        uint32_t* destinationSize, bool finish) const override;
};

// Decodes types 2 and 3 alike (one LZ4 block, no frame); reports type 2 for both.
class Lz4Decompressor : public IDecompressor
{
public:
    uint32_t GetCompressionType() const override;
    bool Decompress(const void* source, uint32_t* sourceSize, void* destination,
                    uint32_t* destinationSize) const override;
    bool DecompressGrowing(const void* source, uint32_t sourceSize, uint32_t statedSize,
                           dynamic_array<uint8_t>& destination) const override;
    bool CreateStreamState(void** state) const override;
    void ReleaseStreamState(void* state) const override;
    bool DecompressStream(void* state, const void* source, uint32_t* sourceSize, void* destination,
                          uint32_t* destinationSize, bool finish) const override;
};

// A unit is 5 property bytes followed by the raw stream, without size field and
// without the need for an end mark.
class LzmaDecompressor : public IDecompressor
{
public:
    // The dictionary a stream state allocates is sized from the unit's property
    // bytes; a larger request is lowered to this, so hostile properties cannot
    // ask for 4 GiB. Matches reaching further back then fail as bad data.
    static constexpr uint32_t kMaxStreamDictionarySize = 64u << 20;

    uint32_t GetCompressionType() const override;
    bool Decompress(const void* source, uint32_t* sourceSize, void* destination,
                    uint32_t* destinationSize) const override;
    // Decodes into a buffer that doubles as the output grows, the whole output
    // serving as the dictionary.
    bool DecompressGrowing(const void* source, uint32_t sourceSize, uint32_t statedSize,
                           dynamic_array<uint8_t>& destination) const override;
    bool CreateStreamState(void** state) const override;
    void ReleaseStreamState(void* state) const override;
    bool DecompressStream(void* state, const void* source, uint32_t* sourceSize, void* destination,
                          uint32_t* destinationSize, bool finish) const override;
};

// Type 2 only; null otherwise. Delete with the same label.
ICompressor* CreateArchiveCompressor(uint32_t type, MemoryLabel label);
// Types 1, 2 and 3; null otherwise. Delete with the same label.
IDecompressor* CreateArchiveDecompressor(uint32_t type, MemoryLabel label);
