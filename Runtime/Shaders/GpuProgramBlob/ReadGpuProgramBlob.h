#pragma once

#include <cstdint>
#include <memory>

#include "Runtime/Shaders/Parser/ParsedSubProgram.h"

// The compiled form of one sub-program, as a shader's binary data carries it.
// Little-endian 32-bit words; strings are a byte length, the bytes and
// padding to 4, counted from the blob's start:
//   tag 0x0C02C8A6, program type, three reserved words, keyword count and
//   names; code byte count and bytes; extra source-channel mask, binding
//   count and (source, target) pairs; group count and groups (name, size,
//   parameter count, parameters: name and six words); resource count and
//   resources (name, kind, value1, value2).
constexpr uint32_t kGpuProgramBlobTag = 0x0C02C8A6u;

// The record of the blob in [begin, end), or null when the blob is refused:
// a wrong tag, anything running past the end, a count larger than the bytes
// left could hold, or a binding outside the 28 targets or 32 source channels.
// `begin` must be 4-byte aligned.
std::unique_ptr<Tintforge::ParsedSubProgram> ReadGpuProgramBlob(const uint8_t* begin, const uint8_t* end);

// The program type of a blob: 0 unless the tag matches and 8 bytes are there.
int32_t PeekGpuProgramBlobType(const uint8_t* begin, const uint8_t* end);

// ReadGpuProgramBlob for a shader's binary data: a refused blob logs "Failed
// to load GpuProgram from binary shader data in '<shader>'." (the shader's
// name, or "<unknown shader>" for null).
std::unique_ptr<Tintforge::ParsedSubProgram>
ReadGpuProgramBlobForShader(const uint8_t* begin, const uint8_t* end, const char* shaderName);
