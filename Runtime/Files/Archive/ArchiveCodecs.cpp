/*
 * Block codecs for archive data: LZ4 in both directions and LZMA for decoding only, chosen by type
 * number in the two factory functions at the end. Data takes one of three routes: a one-shot call
 * into a buffer of known capacity, a growing decode that sizes the output array itself, or an
 * incremental decode that carries an LzmaStreamState between calls. The incremental route needs
 * CreateStreamState first, then any number of DecompressStream calls, then ReleaseStreamState. LZ4
 * refuses that route, so its callers need the whole block in memory. LZMA working memory is taken
 * through gLzmaAllocator, which books it under kMemFile.
 */
#include "Runtime/Files/Archive/ArchiveCodecs.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <lz4.h>
#include <lzma/LzmaDec.h>

#include <algorithm>
#include <cstring>

namespace
{
void* LzmaAlloc(void*, size_t size)
{
    // A failed allocation is the decoder's SZ_ERROR_MEM, not a stop of the process.
    return MemoryManagerAllocate(size, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                                 __LINE__);
}

void LzmaFree(void*, void* address)
{
    // The LZMA library also passes null here, for tables it never allocated.
    if (address != nullptr)
        MemoryManagerFree(address, kMemFile);
}

ISzAlloc gLzmaAllocator = {&LzmaAlloc, &LzmaFree};

// What one incremental decode carries from call to call. While initialized is false the property
// bytes are still to be read and the decoder owns no tables that can be used.
struct LzmaStreamState
{
    CLzmaDec decoder;
    bool initialized;
};

// Brings the decoder back to its constructed state, so calling it twice in a row is harmless. The
// decoder must have been through LzmaDec_Construct before, since the two pointers are tested here.
void FreeLzmaTables(LzmaStreamState& state)
{
    if (state.decoder.probs != nullptr || state.decoder.dic != nullptr)
        LzmaDec_Free(&state.decoder, &gLzmaAllocator);
    // Clears both pointers again, which marks the tables as gone for the next call.
    LzmaDec_Construct(&state.decoder);
}
} // namespace

// General version that reserves the full stated size before decoding. Both decoders below replace
// it with one that limits the first allocation by the size of the input.
bool IDecompressor::DecompressGrowing(const void* source, uint32_t sourceSize, uint32_t statedSize,
                                      dynamic_array<uint8_t>& destination) const
{
    destination.resize_uninitialized(statedSize);
    uint32_t consumed = sourceSize;
    uint32_t produced = statedSize;
    bool ok = Decompress(source, &consumed, destination.data(), &produced);
    // Cuts the array to what was really decoded; a failure leaves it empty rather than holding
    // undefined bytes.
    destination.resize_uninitialized(ok ? produced : 0);
    return ok;
}

uint32_t Lz4Compressor::GetCompressionType() const
{
    return kCompressionLz4;
}

uint32_t Lz4Compressor::GetMaxCompressedSize(uint32_t sourceSize) const
{
    // 0 means the input is too large for one LZ4 block, not that it compresses to nothing.
    if (sourceSize > static_cast<uint32_t>(LZ4_MAX_INPUT_SIZE))
        return 0;
    // The bound is size + size / 255 + 16, so 1000 bytes need at most 1000 + 3 + 16 = 1019.
    return static_cast<uint32_t>(LZ4_compressBound(static_cast<int>(sourceSize)));
}

bool Lz4Compressor::Compress(const void* source, uint32_t sourceSize, void* destination,
                             uint32_t* destinationSize, uint32_t) const
{
    // LZ4 takes both sizes as int, so they are limited before the casts below could turn them
    // negative. On this path *destinationSize keeps the caller's value.
    if (sourceSize >= 0x7FFFFFFFu || *destinationSize >= 0x7FFFFFFFu)
        return false;
    // Returns 0 when the result does not fit the capacity, which ends up as a false result with a
    // produced size of 0.
    int produced = LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(destination),
                                        static_cast<int>(sourceSize), static_cast<int>(*destinationSize));
    *destinationSize = produced > 0 ? static_cast<uint32_t>(produced) : 0;
    return produced > 0;
}

bool Lz4Compressor::CreateStreamState(void**, uint32_t) const
{
    return false;
}

// Nothing to free, because CreateStreamState never hands out a state.
void Lz4Compressor::ReleaseStreamState(void*) const {}

bool Lz4Compressor::CompressStream(void*, const void*, uint32_t*, void*, uint32_t*, bool) const
{
    return false;
}

uint32_t Lz4Decompressor::GetCompressionType() const
{
    return kCompressionLz4;
}

bool Lz4Decompressor::Decompress(const void* source, uint32_t* sourceSize, void* destination,
                                 uint32_t* destinationSize) const
{
    if (*sourceSize > 0x7FFFFFFEu || *destinationSize > 0x7FFFFFFEu)
        return false;
    // Needs the exact length of the block, as LZ4 blocks carry no end mark. *sourceSize therefore
    // stays as passed: success means the whole input was used. Negative results are errors, and a
    // block that yields no bytes is reported as false too.
    int produced = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination),
                                       static_cast<int>(*sourceSize), static_cast<int>(*destinationSize));
    *destinationSize = produced > 0 ? static_cast<uint32_t>(produced) : 0;
    return produced > 0;
}

bool Lz4Decompressor::DecompressGrowing(const void* source, uint32_t sourceSize, uint32_t statedSize,
                                        dynamic_array<uint8_t>& destination) const
{
    // An LZ4 block cannot expand a byte more than 255 times (plus a short tail),
    // so a larger statement gets no more room than the input can fill.
    uint64_t reachable = uint64_t(sourceSize) * 255 + 64;
    // For a 10-byte source with a stated size of 1,000,000, reachable is 10 * 255 + 64 = 2614 and
    // only that much is reserved. The product is taken in 64 bits because it passes 32 bits from
    // about 16.8 million source bytes; the minimum fits again since it never exceeds statedSize.
    uint32_t room = static_cast<uint32_t>(std::min<uint64_t>(statedSize, reachable));
    destination.resize_uninitialized(room);
    uint32_t consumed = sourceSize;
    uint32_t produced = room;
    bool ok = Decompress(source, &consumed, destination.data(), &produced);
    destination.resize_uninitialized(ok ? produced : 0);
    return ok;
}

bool Lz4Decompressor::CreateStreamState(void**) const
{
    return false;
}

void Lz4Decompressor::ReleaseStreamState(void*) const {}

bool Lz4Decompressor::DecompressStream(void*, const void*, uint32_t*, void*, uint32_t*, bool) const
{
    return false;
}

uint32_t LzmaDecompressor::GetCompressionType() const
{
    return kCompressionLzma;
}

bool LzmaDecompressor::Decompress(const void* source, uint32_t* sourceSize, void* destination,
                                  uint32_t* destinationSize) const
{
    // Also keeps the subtraction below from wrapping around.
    if (*sourceSize < LZMA_PROPS_SIZE)
        return false;
    const Byte* bytes = static_cast<const Byte*>(source);
    SizeT inputLength = *sourceSize - LZMA_PROPS_SIZE;
    SizeT outputLength = *destinationSize;
    ELzmaStatus status;
    // LZMA_FINISH_ANY accepts a stream that still has data when the destination is full. Input
    // that runs out earlier is an error in LzmaDecode, unlike in DecompressGrowing, which returns
    // the shorter output as a success.
    SRes result = LzmaDecode(static_cast<Byte*>(destination), &outputLength, bytes + LZMA_PROPS_SIZE,
                             &inputLength, bytes, LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status, &gLzmaAllocator);
    *sourceSize = static_cast<uint32_t>(inputLength + LZMA_PROPS_SIZE);
    *destinationSize = static_cast<uint32_t>(outputLength);
    return result == SZ_OK;
}

bool LzmaDecompressor::DecompressGrowing(const void* source, uint32_t sourceSize, uint32_t statedSize,
                                         dynamic_array<uint8_t>& destination) const
{
    const size_t kFirstRoom = 1 << 16;
    destination.resize_uninitialized(0);
    if (sourceSize < LZMA_PROPS_SIZE)
        return false;
    const Byte* bytes = static_cast<const Byte*>(source);
    CLzmaDec decoder;
    LzmaDec_Construct(&decoder);
    // Allocates the probability tables only. The dictionary is left out because the output array
    // takes its place, so a failure here leaves nothing to free.
    if (LzmaDec_AllocateProbs(&decoder, bytes, LZMA_PROPS_SIZE, &gLzmaAllocator) != SZ_OK)
        return false;
    LzmaDec_Init(&decoder);

    // The output buffer is the decoder's dictionary; it is never wrapped, so a
    // grown (moved) buffer only needs the decoder's pointer to follow it.
    size_t room = static_cast<size_t>(
        std::min<uint64_t>(statedSize, std::max<uint64_t>(kFirstRoom, uint64_t(sourceSize) * 4)));
    // With 1000 source bytes and a stated size of 200,000, the room starts at 65,536, then grows
    // to 131,072 and finally to 200,000.
    destination.resize_uninitialized(room);
    decoder.dic = destination.data();
    decoder.dicBufSize = room;
    const Byte* input = bytes + LZMA_PROPS_SIZE;
    SizeT inputLeft = sourceSize - LZMA_PROPS_SIZE;
    bool ok = true;
    for (;;)
    {
        SizeT inputLength = inputLeft;
        ELzmaStatus status;
        // Decodes until dicPos reaches room or the input is used up. inputLength goes in as the
        // bytes available and comes back as the bytes used.
        SRes result = LzmaDec_DecodeToDic(&decoder, room, input, &inputLength, LZMA_FINISH_ANY, &status);
        input += inputLength;
        inputLeft -= inputLength;
        if (result != SZ_OK)
        {
            ok = false;
            break;
        }
        // Stopped short of the room: the input ran out or the stream ended.
        if (decoder.dicPos < room || room >= statedSize || status == LZMA_STATUS_FINISHED_WITH_MARK)
            break;
        room = static_cast<size_t>(std::min<uint64_t>(statedSize, uint64_t(room) * 2));
        destination.resize_uninitialized(room);
        // Must follow each resize, before the next decode: matches are copied from earlier output
        // through this pointer. dicPos stays valid as it is an index.
        decoder.dic = destination.data();
        decoder.dicBufSize = room;
    }
    size_t produced = ok ? decoder.dicPos : 0;
    // The buffer belongs to destination, so the decoder lets go of it, and FreeProbs is used
    // because LzmaDec_Free would pass the dictionary to the allocator as well.
    decoder.dic = nullptr;
    LzmaDec_FreeProbs(&decoder, &gLzmaAllocator);
    destination.resize_uninitialized(produced);
    return ok;
}

// The tables are dropped on a reset too, since the next unit may come with other properties and so
// another dictionary size.
bool LzmaDecompressor::CreateStreamState(void** state) const
{
    LzmaStreamState* lzma = static_cast<LzmaStreamState*>(*state);
    if (lzma == nullptr)
    {
        lzma = static_cast<LzmaStreamState*>(ORVEX_MALLOC_ALIGNED(kMemFile, sizeof(LzmaStreamState), 16));
        LzmaDec_Construct(&lzma->decoder);
        *state = lzma;
    }
    else
        FreeLzmaTables(*lzma);
    lzma->initialized = false;
    return true;
}

void LzmaDecompressor::ReleaseStreamState(void* state) const
{
    if (state == nullptr)
        return;
    FreeLzmaTables(*static_cast<LzmaStreamState*>(state));
    ORVEX_FREE(kMemFile, state);
}

// Both sizes are written back only on success. After a decode error the decoder may already have
// moved on, so the state has to be reset through CreateStreamState before it is used again.
bool LzmaDecompressor::DecompressStream(void* state, const void* source, uint32_t* sourceSize,
                                        void* destination, uint32_t* destinationSize, bool finish) const
{
    if (state == nullptr)
        return false;
    LzmaStreamState& lzma = *static_cast<LzmaStreamState*>(state);
    const Byte* input = static_cast<const Byte*>(source);
    Byte* output = static_cast<Byte*>(destination);
    uint32_t available = *sourceSize;
    uint32_t room = *destinationSize;
    uint32_t consumed = 0;
    uint32_t produced = 0;

    if (!lzma.initialized)
    {
        // The property bytes must arrive whole in the first call; a shorter piece is refused
        // without using any of it.
        if (available < LZMA_PROPS_SIZE)
            return false;
        Byte properties[LZMA_PROPS_SIZE];
        memcpy(properties, input, LZMA_PROPS_SIZE);
        // Little-endian dictionary size: bytes 00 00 80 00 give 0x00800000, which is 8 MiB.
        uint32_t dictionary = properties[1] | (properties[2] << 8) | (properties[3] << 16) |
                              (static_cast<uint32_t>(properties[4]) << 24);
        // The lowered size is written into the local copy, since LzmaDec_Allocate reads it from
        // the property bytes and the source is const. The 64 MiB limit becomes 00 00 00 04.
        if (dictionary > kMaxStreamDictionarySize)
        {
            dictionary = kMaxStreamDictionarySize;
            for (int i = 0; i < 4; ++i)
                properties[1 + i] = static_cast<Byte>(dictionary >> (8 * i));
        }
        if (LzmaDec_Allocate(&lzma.decoder, properties, LZMA_PROPS_SIZE, &gLzmaAllocator) != SZ_OK)
            return false;
        LzmaDec_Init(&lzma.decoder);
        lzma.initialized = true;
        consumed = LZMA_PROPS_SIZE;
    }

    while (produced < room)
    {
        // After the properties of a first call with 1000 bytes, consumed is 5 and 995 bytes are
        // offered here.
        SizeT inputLength = available - consumed;
        SizeT outputLength = room - produced;
        ELzmaStatus status;
        SRes result = LzmaDec_DecodeToBuf(&lzma.decoder, output + produced, &outputLength, input + consumed,
                                          &inputLength, finish ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status);
        if (result != SZ_OK)
            return false;
        consumed += static_cast<uint32_t>(inputLength);
        produced += static_cast<uint32_t>(outputLength);
        // Running out of input is no error: the caller goes on with the next piece and the decoder
        // keeps its place.
        if (status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_NEEDS_MORE_INPUT)
            break;
        // Without any progress another round would be the same, so this prevents an endless loop.
        if (inputLength == 0 && outputLength == 0)
            break;
    }
    *sourceSize = consumed;
    *destinationSize = produced;
    return true;
}

ICompressor* CreateArchiveCompressor(uint32_t type, MemoryLabel label)
{
    if (type == kCompressionLz4)
        return ORVEX_NEW_ALIGNED(Lz4Compressor, label, 16)();
    return nullptr;
}

IDecompressor* CreateArchiveDecompressor(uint32_t type, MemoryLabel label)
{
    switch (type)
    {
    case kCompressionLzma:
        return ORVEX_NEW_ALIGNED(LzmaDecompressor, label, 16)();
    case kCompressionLz4:
    // The HC variant differs only in how the compressor searches; the block format is the same.
    case kCompressionLz4HC:
        return ORVEX_NEW_ALIGNED(Lz4Decompressor, label, 16)();
    default:
        return nullptr;
    }
}
