#pragma once

#include <cstdint>
#include <string>
#include <vector>

class BlockingRingBuffer;

// Reads commands off the reader side of a command ring (or a read view over a
// display list) through the command table and turns them into text, for
// tests and diagnostics. Releases after every command, so a writer on the
// same thread can keep writing into a small ring.
struct DecodedGfxValue
{
    char kind;
    uint32_t offset; // from the ring buffer's start
    uint64_t bits;
};

struct DecodedGfxCommand
{
    uint32_t id = 0;
    uint32_t offset = 0;
    std::string text;
    std::vector<DecodedGfxValue> values;
    // How the command's data block travelled: 'a' by address, 'i' inline,
    // 's' streamed, 0 without block.
    char blockForm = 0;
    uint32_t blockSize = 0;
    uint32_t blockOffset = 0;
    std::string chars;
    // Where the command's last payload byte ended.
    uint32_t end = 0;
};

// Decodes one command; false for an unknown identifier or a tail the table
// does not describe (the stream cannot be followed past either).
bool DecodeGfxCommand(BlockingRingBuffer& ring, DecodedGfxCommand& out, bool insideDisplayList = false);
// Decodes every published command; stops at the first that cannot be decoded.
std::vector<DecodedGfxCommand> DecodeGfxCommands(BlockingRingBuffer& ring, bool insideDisplayList = false);
// The identifiers of DecodeGfxCommands.
std::vector<uint32_t> DecodeGfxCommandIds(BlockingRingBuffer& ring, bool insideDisplayList = false);
