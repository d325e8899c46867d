#include "Runtime/Shaders/Parser/ShaderParser.h"

#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/StackAllocator.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Shaders/Parser/ShaderParseContext.h"
#include "Runtime/Shaders/Parser/ShaderScanner.h"

int shaderyyparse();

namespace Tintforge
{
namespace
{
EngineString* s_CurrentShaderName = nullptr;

// The scanner and the grammar meet here: the arena, the errors, the bottom
// state block, and their teardown whichever way the parse ended.
class ParseScope
{
public:
    ParseScope(ParserShader* shader, ShaderErrors* errors, int rendererKind)
    {
        ShaderParseContext& context = GetShaderParseContext();
        context.Reset();
        context.shader = shader;
        context.errors = errors;
        context.rendererKind = rendererKind;
        context.strings = ORVEX_NEW(StackAllocator, kMemShader)(0x8000, "ALLOC_TEMP_STRINGS");
        ParserStateStack& stack = GetParserStateStack();
        stack.Clear();
        stack.Push(std::make_unique<ParserState>());
    }
    ~ParseScope()
    {
        ShaderParseContext& context = GetShaderParseContext();
        StackAllocator* strings = context.strings;
        context.Reset();
        ORVEX_DELETE(strings, kMemShader);
        GetParserStateStack().Clear();
    }
};

size_t TextLength(const char* text, size_t length)
{
    const void* zero = std::memchr(text, 0, length);
    return zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - text) : length;
}
} // namespace

void ParserShaderDeleter::operator()(ParserShader* shader) const
{
    ORVEX_DELETE(shader, kMemShader);
}

void ShaderParseContext::Reset()
{
    shader = nullptr;
    errors = nullptr;
    rendererKind = 0;
    strings = nullptr;
    line = 1;
    for (auto& slot : programSlots)
        slot.reset();
    program.reset();
    subProgram.reset();
    skipSubProgram = false;
    keywords.clear();
    tags.clear();
    bindings.Reset();
    property.reset();
    grabPass.reset();
    passes.clear();
    stages.clear();
}

ShaderParseContext& GetShaderParseContext()
{
    // Left to the process; emptied after every parse.
    static ShaderParseContext* context = ORVEX_NEW(ShaderParseContext, kMemShader)();
    return *context;
}

char* AllocateTempString(const char* text, size_t length)
{
    StackAllocator* strings = GetShaderParseContext().strings;
    // Alignment 8, not 1: the arena's allocation header needs it.
    char* copy = static_cast<char*>(
        strings != nullptr ? strings->Allocate(length + 1, 8)
                           : MemoryManagerAllocate(length + 1, 1, kMemShader, 0, __FILE__, __LINE__));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void FreeTempString(char* text)
{
    if (text == nullptr)
        return;
    StackAllocator* strings = GetShaderParseContext().strings;
    if (strings != nullptr)
        strings->Deallocate(text);
    else
        MemoryManagerFree(text, kMemShader);
}
} // namespace Tintforge

void ReportParseError(const char* message)
{
    Tintforge::ShaderParseContext& context = Tintforge::GetShaderParseContext();
    if (context.errors != nullptr)
        context.errors->AddShaderError(FormatString("Parse error: %s", message), context.line, false);
}

EngineString& GetCurrentShaderName()
{
    if (Tintforge::s_CurrentShaderName == nullptr)
    {
        Tintforge::s_CurrentShaderName = ORVEX_NEW(EngineString, kMemShader)();
        Tintforge::s_CurrentShaderName->reserve(99);
    }
    return *Tintforge::s_CurrentShaderName;
}

void FreeCurrentShaderName()
{
    if (Tintforge::s_CurrentShaderName == nullptr)
        return;
    ORVEX_DELETE(Tintforge::s_CurrentShaderName, kMemShader);
    Tintforge::s_CurrentShaderName = nullptr;
}

Tintforge::ParserShaderPtr ParseShaderText(const char* text, size_t length, int rendererKind,
                                           Tintforge::ShaderErrors& errors)
{
    using namespace Tintforge;
    if (length > 2 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
    {
        text += 3;
        length -= 3;
    }
    // A zero byte ends the text everywhere.
    length = TextLength(text, length);

    GetCurrentShaderName().clear();
    ParserShaderPtr shader(ORVEX_NEW(ParserShader, kMemShader)());
    int result;
    {
        ParseScope scope(shader.get(), &errors, rendererKind);
        ShaderScannerBegin(text, length);
        result = shaderyyparse();
        ShaderScannerEnd();
    }
    if (result != 0)
        shader.reset();
    return shader;
}
