/*
 * Builds archives in memory as byte strings, in three container layouts, and can write the bytes
 * to disk. Block contents are compressed as LZMA or LZ4 units or kept raw, the big-endian builder
 * packs headers and tables, and each writer joins the pieces once their sizes are known. Callers
 * can replace some recorded sizes with false ones, so a reader can be tried on headers that
 * disagree with the data. A codec failure aborts the process instead of returning a broken
 * fixture.
 */
#include "Testing/ArchiveFixtureWriter.h"

#include "Runtime/Files/Archive/ArchiveCodecs.h"
#include "Runtime/Files/Archive/ArchiveStorageFormat.h"

#include <lz4.h>
#include <lz4hc.h>
#include <lzma/LzmaEnc.h>

#include <cstdio>
#include <cstdlib>

namespace
{
void* FixtureAlloc(void*, size_t size)
{
    return malloc(size);
}
void FixtureFree(void*, void* address)
{
    free(address);
}
ISzAlloc gFixtureAllocator = {&FixtureAlloc, &FixtureFree};

// Big-endian record building, independent of the engine's writers.
struct Bytes
{
    std::string out;
    void U16(uint32_t v)
    {
        out += char(v >> 8);
        out += char(v);
    }
    void U32(uint32_t v)
    {
        // Highest byte first: 0x01020304 is written as 01 02 03 04.
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char(v >> shift);
    }
    void U64(uint64_t v)
    {
        U32(uint32_t(v >> 32));
        U32(uint32_t(v));
    }
    void Str(const std::string& s)
    {
        out += s;
        out += '\0';
    }
};

// Returns the LZMA properties followed by the stream. Neither the unpacked length nor an end mark
// is written, so a reader must get the length from elsewhere.
std::string LzmaUnit(const std::string& data)
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.dictSize = 1 << 16;
    props.numThreads = 1;
    // Room for data that does not shrink: 1000 bytes of input get 1756. If the result did not fit,
    // the encoder would fail and abort below.
    size_t capacity = data.size() + data.size() / 2 + 256;
    std::string out(LZMA_PROPS_SIZE + capacity, '\0');
    SizeT destinationLength = capacity;
    SizeT propsSize = LZMA_PROPS_SIZE;
    unsigned char* base = reinterpret_cast<unsigned char*>(&out[0]);
    int result = LzmaEncode(base + LZMA_PROPS_SIZE, &destinationLength,
                            reinterpret_cast<const unsigned char*>(data.data()), data.size(), &props, base,
                            &propsSize, 0, nullptr, &gFixtureAllocator, &gFixtureAllocator);
    if (result != SZ_OK)
        abort();
    out.resize(LZMA_PROPS_SIZE + destinationLength);
    return out;
}

std::string Lz4Unit(const std::string& data, bool high)
{
    // The bound covers the worst case, so incompressible data fits too. Sizes pass through int,
    // which limits the input length.
    std::string out(LZ4_compressBound(int(data.size())), '\0');
    int produced = high ? LZ4_compress_HC(data.data(), &out[0], int(data.size()), int(out.size()), 9)
                        : LZ4_compress_default(data.data(), &out[0], int(data.size()), int(out.size()));
    if (produced <= 0)
        abort();
    out.resize(produced);
    return out;
}

// With storedAsIs the bytes stay raw while the block tables still record the block's compression
// type.
std::string StoredForm(const ArchiveFixtureBlock& block)
{
    if (block.storedAsIs || block.type == kCompressionNone)
        return block.data;
    return CompressArchiveFixtureUnit(block.type, block.data);
}

void Node(Bytes& b, const ArchiveFixtureNode& node)
{
    b.U64(uint64_t(node.offset));
    b.U64(uint64_t(node.size));
    b.U32(node.flags);
    b.Str(node.path);
}
} // namespace

std::string CompressArchiveFixtureUnit(uint32_t type, const std::string& data)
{
    switch (type)
    {
    case kCompressionLzma:
        return LzmaUnit(data);
    case kCompressionLz4:
        return Lz4Unit(data, false);
    case kCompressionLz4HC:
        return Lz4Unit(data, true);
    default:
        return data;
    }
}

std::string WriteArchiveFixtureFS(const std::vector<ArchiveFixtureBlock>& blocks,
                                  const std::vector<ArchiveFixtureNode>& nodes,
                                  const ArchiveFixtureFSOptions& options)
{
    Bytes section;
    section.out.append(16, '\x5A');
    section.U32(uint32_t(blocks.size()));
    std::string data;
    for (const ArchiveFixtureBlock& block : blocks)
    {
        std::string stored = StoredForm(block);
        // Zero means no claim, so the true unpacked size is written.
        section.U32(block.claimedSize != 0 ? block.claimedSize : uint32_t(block.data.size()));
        section.U32(uint32_t(stored.size()));
        // The type takes the low six bits and 0x40 marks a streamed block: type 3, streamed, gives
        // 0x43.
        section.U16((block.type & 0x3F) | (block.streamed ? 0x40 : 0));
        data += stored;
    }
    if (options.withDirectory)
    {
        section.U32(uint32_t(nodes.size()));
        for (const ArchiveFixtureNode& node : nodes)
            Node(section, node);
    }
    std::string storedSection = CompressArchiveFixtureUnit(options.blocksInfoType, section.out);

    Bytes header;
    header.Str("OrvexFS");
    header.U32(options.version);
    header.Str("5.x.x");
    header.Str("5.3.0p0");
    // The header takes 46 bytes: 19 characters of text, and 27 for three terminators, the version,
    // the 8-byte total and three 32-bit fields.
    uint64_t total = 7 + 5 + 7 + 27 + storedSection.size() + data.size();
    // zeroTotalSize wins over a claimed total, and the true total is used when neither is set.
    header.U64(options.zeroTotalSize ? 0 : options.totalSizeClaim != 0 ? options.totalSizeClaim : total);
    header.U32(uint32_t(storedSection.size()));
    header.U32(options.blocksInfoSizeClaim != 0 ? options.blocksInfoSizeClaim : uint32_t(section.out.size()));
    header.U32((options.blocksInfoType & 0x3F) | (options.withDirectory ? 0x40 : 0) |
               (options.blocksInfoAtEnd ? 0x80 : 0));
    return options.blocksInfoAtEnd ? header.out + data + storedSection : header.out + storedSection + data;
}

std::string MakeLegacyArchiveFixtureData(const std::vector<std::pair<std::string, std::string>>& files)
{
    // Offsets count from the start of the directory, so its size is needed first. Files "a" of 3
    // bytes and "bc" of 5 give 4 + 10 + 11 = 25, hence offsets 25 and 28.
    uint32_t directorySize = 4;
    for (const auto& file : files)
        directorySize += uint32_t(file.first.size()) + 1 + 8;
    Bytes directory;
    directory.U32(uint32_t(files.size()));
    uint32_t offset = directorySize;
    std::string contents;
    for (const auto& file : files)
    {
        directory.Str(file.first);
        directory.U32(offset);
        directory.U32(uint32_t(file.second.size()));
        offset += uint32_t(file.second.size());
        contents += file.second;
    }
    return directory.out + contents;
}

std::string WriteLegacyArchiveFixture(bool web, uint32_t version, const std::string& data,
                                      uint32_t compressedEndOverride)
{
    std::string stored = data;
    if (web)
    {
        std::string unit = LzmaUnit(data);
        std::string sizeField(8, '\0');
        // Lowest byte first, unlike the header fields: 300 becomes 2C 01 and six zeros. It goes
        // between the five property bytes and the stream.
        for (int i = 0; i < 8; ++i)
            sizeField[i] = char(uint64_t(data.size()) >> (8 * i));
        stored = unit.substr(0, 5) + sizeField + unit.substr(5);
    }
    auto build = [&](uint32_t headerSize)
    {
        Bytes h;
        h.Str(web ? "OrvexWeb" : "OrvexRaw");
        h.U32(version);
        h.Str("5.x.x");
        h.Str("5.3.0p0");
        if (version >= 4)
        {
            h.out.append(16, '\x11');
            h.U32(0xC0FFEE);
        }
        h.U32(0);
        h.U32(headerSize);
        h.U32(1);
        h.U32(1);
        h.U32(compressedEndOverride != 0 ? compressedEndOverride : uint32_t(stored.size()));
        h.U32(uint32_t(data.size()));
        if (version >= 2)
            h.U32(uint32_t(headerSize + stored.size()));
        if (version >= 3)
            h.U32(0);
        return h.out;
    };
    // The first build measures the header. Its size field has a fixed width, so the second build
    // has the same length with the real value in it.
    uint32_t headerSize = uint32_t(build(0).size());
    return build(headerSize) + stored;
}

std::string WriteOldArchiveFixture(const std::vector<ArchiveFixtureBlock>& blocks,
                                   const std::vector<ArchiveFixtureNode>& nodes)
{
    const uint64_t headerOffset = 13 + 8;
    Bytes info;
    info.U32(5);
    info.Str("5.x.x");
    info.Str("5.3.0p0");
    info.out.append(16, '\0');
    info.U32(0);
    info.U32(0);
    // Counted from the start of info, with the four bytes of this field included.
    uint32_t tablesOffset = uint32_t(info.out.size() + 4);
    info.U32(tablesOffset);

    std::string data;
    std::vector<std::string> stored;
    for (const ArchiveFixtureBlock& block : blocks)
        stored.push_back(StoredForm(block));
    // The data offset stands ahead of the node and block tables but depends on their length, so
    // those are built first in rest.
    Bytes tables;
    Bytes rest;
    for (const ArchiveFixtureNode& node : nodes)
        Node(rest, node);
    rest.U32(uint32_t(blocks.size()));
    if (!blocks.empty())
    {
        rest.U64(0);
        uint64_t end = 0;
        // Running ends of the unpacked data after a leading zero: blocks of 10 and 20 bytes give
        // 0, 10, 30.
        for (const ArchiveFixtureBlock& block : blocks)
            rest.U64(end += block.data.size());
        uint64_t offset = 0;
        // One entry more than there are blocks; the last holds the end of the stored data, so each
        // stored size is the difference of two offsets.
        for (size_t i = 0; i <= blocks.size(); ++i)
        {
            rest.U64(offset);
            rest.U32(i < blocks.size() ? blocks[i].type : 0);
            rest.U32(i < blocks.size() && blocks[i].streamed ? 1 : 0);
            if (i < blocks.size())
            {
                offset += stored[i].size();
                data += stored[i];
            }
        }
    }
    uint32_t dataOffset = uint32_t(headerOffset + info.out.size() + 4 + 4 + rest.out.size());
    tables.U32(dataOffset);
    tables.U32(uint32_t(nodes.size()));
    Bytes head;
    head.Str("OrvexArchive");
    head.U64(headerOffset);
    return head.out + info.out + tables.out + rest.out + data;
}

bool WriteArchiveFixtureFile(const std::string& path, const std::string& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write, and its result
    // catches a failed flush.
    return fclose(file) == 0 && ok;
}
