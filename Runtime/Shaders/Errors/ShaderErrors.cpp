/*
 * Keeps the messages of a shader build sorted and free of duplicates by finding the insertion
 * point with a binary search. The order puts errors before warnings, which go by line and then by
 * text.
 */
#include "Runtime/Shaders/Errors/ShaderErrors.h"

#include <algorithm>

namespace Tintforge
{
namespace
{
// Orders by warning flag, line, then message bytes (the shorter first when
// one is the start of the other).
int CompareErrors(const ShaderErrors::ShaderError& a, bool warning, int line, const EngineString& message)
{
    if (a.warning != warning)
        return a.warning ? 1 : -1;
    if (a.line != line)
        return a.line < line ? -1 : 1;
    return a.message.compare(std::string_view(message.data(), message.size()));
}
} // namespace

void ShaderErrors::AddShaderError(const EngineString& message, int line, bool warning, bool kept)
{
    // The searched value 0 is a dummy that the lambda ignores; the key is in the captured
    // arguments.
    auto position = std::lower_bound(m_Errors.begin(), m_Errors.end(), 0,
                                     [&](const ShaderError& error, int)
                                     { return CompareErrors(error, warning, line, message) < 0; });
    // The kept flag is not compared, so a duplicate leaves the present entry's flag as it was.
    if (position != m_Errors.end() && CompareErrors(*position, warning, line, message) == 0)
        return;
    m_Errors.insert(position, ShaderError{message, line, warning, kept});
}

void ShaderErrors::Clear()
{
    std::erase_if(m_Errors, [](const ShaderError& error) { return !error.kept; });
}

bool ShaderErrors::HasErrors() const
{
    return std::any_of(m_Errors.begin(), m_Errors.end(),
                       [](const ShaderError& error) { return !error.warning; });
}
} // namespace Tintforge
