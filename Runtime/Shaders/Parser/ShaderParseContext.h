#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Shaders/Errors/ShaderErrors.h"
#include "Runtime/Shaders/Parser/ParserShader.h"

class StackAllocator;

namespace Tintforge
{
// What one parse of a shader text works on, shared by the scanner and the
// grammar's actions. Every object here is owned, so a failed parse frees
// whatever it had built. Main thread, one parse at a time.
struct ShaderParseContext
{
    ParserShader* shader = nullptr;
    ShaderErrors* errors = nullptr;
    int rendererKind = 0;
    StackAllocator* strings = nullptr; // "ALLOC_TEMP_STRINGS"
    int line = 1;

    std::unique_ptr<ParserProgram> programSlots[kParserProgramSlotCount];
    std::unique_ptr<ParserProgram> program;
    std::unique_ptr<ParsedSubProgram> subProgram;
    bool skipSubProgram = false;
    std::vector<EngineString> keywords;
    ShaderTagMap tags;
    ChannelBindings bindings;
    std::unique_ptr<ParserProperty> property;
    std::unique_ptr<ParserGrabPass> grabPass;
    std::vector<std::unique_ptr<ParserBasePass>> passes;
    std::vector<ParserTextureStage> stages;

    void Reset();
};

ShaderParseContext& GetShaderParseContext();

// Text values of tokens live in the parse's string arena; whoever consumes one
// frees it.
char* AllocateTempString(const char* text, size_t length);
void FreeTempString(char* text);
} // namespace Tintforge

// "Parse error: %s" as an error at the scanner's current line.
void ReportParseError(const char* message);
