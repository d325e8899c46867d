#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"

class Shader;

// The variants of shaders an application will need, so that their GPU
// programs can be created ahead of the first draw that selects them. A
// variant is a keyword set and a pass type (the light mode of the pass it
// needs, 0 to 11). Shaders are kept by reference, ordered by instance ID.
//
// Made from code (ProduceObjectOfClass); main thread only.
class ShaderVariantCollection : public NamedObject
{
public:
    struct Variant
    {
        ShaderKeywordSet keywords;
        int32_t passType = 0;
        bool operator==(const Variant&) const = default;
    };
    struct ShaderReferenceLess
    {
        bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const
        {
            return a.GetInstanceID() < b.GetInstanceID();
        }
    };
    using VariantMap = std::map<PPtr<Shader>, std::vector<Variant>, ShaderReferenceLess>;

    ShaderVariantCollection(MemoryLabel label, CreationMode mode);
    ~ShaderVariantCollection() override;

    // False (and nothing changes) when the shader already lists the variant
    // or the shader is null.
    bool AddVariant(Shader* shader, int32_t passType, const ShaderKeywordSet& keywords);
    bool ContainsVariant(const Shader* shader, int32_t passType, const ShaderKeywordSet& keywords) const;
    // Forgets every variant; the collection can be warmed up again.
    void Clear();

    int GetShaderCount() const { return static_cast<int>(m_Shaders.size()); }
    int GetVariantCount() const;
    const VariantMap& GetShaders() const { return m_Shaders; }

    bool IsWarmedUp() const { return m_WarmedUp; }
    // Draws one invisible triangle with every listed variant on the current
    // device so that it creates their programs now. Runs once per
    // collection; failures are silent.
    void WarmUp();

private:
    VariantMap m_Shaders;
    bool m_WarmedUp = false;
};
