#pragma once

#include <vector>

#include "Runtime/Foundation/Strings/EngineString.h"

namespace Tintforge
{
// The messages that parsing a shader text and building its runtime shader
// produce: a set ordered by the warning flag (errors first), then line, then
// message; an entry equal in those three to one present is not added again.
// Entries marked as kept survive Clear (the shader object keeps some of its
// own across rebuilds). Main thread only.
class ShaderErrors
{
public:
    struct ShaderError
    {
        EngineString message;
        int line;
        bool warning;
        bool kept;
    };

    void AddShaderError(const EngineString& message, int line, bool warning, bool kept = false);
    // Removes the entries not marked as kept.
    void Clear();
    void ClearNonPersistent() { Clear(); }
    bool HasErrors() const;
    bool IsEmpty() const { return m_Errors.empty(); }
    const std::vector<ShaderError>& GetErrors() const { return m_Errors; }

private:
    std::vector<ShaderError> m_Errors;
};

inline void AddShaderError(ShaderErrors& errors, const EngineString& message, int line, bool warning,
                           bool kept = false)
{
    errors.AddShaderError(message, line, warning, kept);
}
} // namespace Tintforge
