#pragma once

#include <cstdint>

#include "Platform/AudioKit/AudioKit.h"

// The reader of "FSB5" sample banks: the kit's codec for sound type 8.
//
// A bank: a 60-byte header (64 bytes in version 0), one packed header per
// sample with typed chunks, a table of names, the sample data. Banks with a
// hash share one parsed copy of their headers and names, process-wide (the
// list of copies has its own mutex; a bank may be opened on the kit's loader
// thread while others open on the main thread).
//
// Every size and offset the file gives is checked against the bank's size
// before anything is allocated or followed: blocks, sample data and chunks
// that reach past it fail the open with 25; a name outside the table is empty.
namespace Fsb5
{
enum Codec : uint32_t
{
    kCodecPCM8 = 1,
    kCodecPCM16 = 2,
    kCodecPCMFloat = 5,
    kCodecImaAdpcm = 7,
    kCodecMpeg = 11,
    kCodecVorbis = 15,
};

enum ChunkType : uint32_t
{
    kChunkLength = 0,
    kChunkChannels = 1,
    kChunkFrequency = 2,
    kChunkLoop = 3,
    kChunkNamedSyncPoints = 4,
    kChunkSyncPoints = 5,
    kChunkChannelLayout = 8,
    kChunkVorbisData = 11,
};

constexpr unsigned int kCodecVersion = 0x10100;
constexpr int kFramesPerAdpcmBlock = 64;
constexpr int kAdpcmBlockBytes = 36;

// The codec's description as the kit registers it ("FMOD FSB 5 Codec").
const audiokit::CodecDescription& GetCodecDescription();
audiokit::Result RegisterCodec(audiokit::System& system);

// The sample rate of a header's rate code (0 for an invalid code).
int SampleRateOfCode(uint32_t code);

// Shared parses still alive (for tests).
int GetSharedParseCount();
} // namespace Fsb5
