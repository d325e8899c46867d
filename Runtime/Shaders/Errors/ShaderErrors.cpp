#include "Runtime/Shaders/Errors/ShaderErrors.h"

#include <algorithm>

namespace Tintforge
{
void ShaderErrors::AddShaderError(const EngineString& message, int line, bool warning, bool kept)
{
    m_Errors.push_back(ShaderError{message, line, warning, kept});
}

void ShaderErrors::Clear()
{
    std::erase_if(m_Errors, [](const ShaderError& error) { return !error.kept; });
}

bool ShaderErrors::HasErrors() const
{
    return std::any_of(m_Errors.begin(), m_Errors.end(), [](const ShaderError& error) { return !error.warning; });
}
} // namespace Tintforge
