#include "Runtime/Shaders/Parser/ShaderScanner.h"

#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/StackAllocator.h"
#include "Runtime/Shaders/Parser/ShaderParseContext.h"
#include "Runtime/Shaders/Parser/ShaderParserActions.h"
#include "ShaderParser.tab.hpp"

int shaderyylex();

namespace
{
// Runs the scanner alone over a text with the parse-wide state a parse would
// set up, handing each token to the visitor, which frees its text.
template <class Visitor>
void ScanAll(const char* text, size_t length, Tintforge::ShaderErrors& errors, Visitor&& visit)
{
    using namespace Tintforge;
    const void* zero = std::memchr(text, 0, length);
    if (zero != nullptr)
        length = static_cast<size_t>(static_cast<const char*>(zero) - text);
    ShaderParseContext& context = GetShaderParseContext();
    context.Reset();
    context.errors = &errors;
    context.strings = ORVEX_NEW(StackAllocator, kMemShader)(0x8000, "ALLOC_TEMP_STRINGS");
    ShaderScannerBegin(text, length);
    for (;;)
    {
        shaderyylval.integer = 0;
        int token = shaderyylex();
        if (token == 0)
            break;
        visit(token);
    }
    ShaderScannerEnd();
    StackAllocator* strings = context.strings;
    context.Reset();
    ORVEX_DELETE(strings, kMemShader);
}

bool IsTextToken(int token)
{
    return token == TOK_WORD || token == TOK_STRING || token == TOK_BRACKETED;
}
} // namespace

std::vector<ShaderScanToken> ScanShaderText(const char* text, size_t length, Tintforge::ShaderErrors& errors)
{
    std::vector<ShaderScanToken> tokens;
    ScanAll(text, length, errors,
            [&](int token)
            {
                ShaderScanToken scanned;
                if (token < 256)
                    scanned.kind = std::string(1, static_cast<char>(token));
                else
                    scanned.kind = GetShaderTokenName(token);
                if (IsTextToken(token))
                {
                    scanned.text = shaderyylval.text;
                    Tintforge::FreeTempString(shaderyylval.text);
                }
                else if (token == TOK_NUMBER)
                    scanned.number = shaderyylval.number;
                else if (token >= 256)
                    scanned.value = shaderyylval.integer;
                scanned.line = GetShaderScannerLine();
                tokens.push_back(std::move(scanned));
            });
    return tokens;
}

size_t CountShaderTextTokens(const char* text, size_t length, Tintforge::ShaderErrors& errors)
{
    size_t count = 0;
    ScanAll(text, length, errors,
            [&](int token)
            {
                if (IsTextToken(token))
                    Tintforge::FreeTempString(shaderyylval.text);
                ++count;
            });
    return count;
}
