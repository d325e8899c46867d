#pragma once

#include <cstddef>
#include <memory>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Shaders/Errors/ShaderErrors.h"
#include "Runtime/Shaders/Parser/ParserShader.h"

namespace Tintforge
{
// Parsed shaders are allocated under the Shader label.
struct ParserShaderDeleter
{
    void operator()(ParserShader* shader) const;
};
using ParserShaderPtr = std::unique_ptr<ParserShader, ParserShaderDeleter>;
} // namespace Tintforge

// Parses a shader text into its parsed model; null on a syntax error. Errors
// and warnings go to errors (a null result or an error there is a failure).
// The text ends at its length or at its first zero byte. A leading UTF-8
// byte-order mark is skipped. Main thread, one parse at a time.
Tintforge::ParserShaderPtr ParseShaderText(const char* text, size_t length, int rendererKind,
                                           Tintforge::ShaderErrors& errors);

// The name of the shader parsed last (kept after the parse for messages).
EngineString& GetCurrentShaderName();
void FreeCurrentShaderName();
