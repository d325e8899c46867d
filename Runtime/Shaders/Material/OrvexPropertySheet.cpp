/*
 * Carries property values between a material's saved maps and the runtime sheet, with the numeric
 * property ID as the common key. One direction fills gaps in the saved maps from the sheet, the
 * other writes saved values over the sheet's. Merging uses map insertion, which leaves an existing
 * key alone, so a saved value wins either way.
 */
#include "Runtime/Shaders/Material/OrvexPropertySheet.h"

#include <cstring>

#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"

namespace
{
FastPropertyName NameOf(int32_t id)
{
    FastPropertyName name;
    name.index = id;
    return name;
}
} // namespace

bool OrvexPropertySheet::AddMissingFromSheet(const ShaderPropertySheet& sheet)
{
    bool added = false;
    // emplace reports false for a key that exists, so a saved 0.7 survives a sheet value of 0.5
    // and does not count as added.
    for (int i = sheet.GetRangeStart(kShaderPropFloat); i < sheet.GetRangeEnd(kShaderPropFloat); ++i)
        added |= m_Floats.emplace(NameOf(sheet.GetNameAt(i)), sheet.GetFloatAt(i)).second;
    for (int i = sheet.GetRangeStart(kShaderPropVector); i < sheet.GetRangeEnd(kShaderPropVector); ++i)
    {
        if ((sheet.GetFlagsAt(i) & kShaderPropDerived) != 0)
            continue;
        const ShaderVector4 v = sheet.GetVectorAt(i);
        added |= m_Colors.emplace(NameOf(sheet.GetNameAt(i)), ColorRGBA(v.x, v.y, v.z, v.w)).second;
    }
    for (int i = sheet.GetRangeStart(kShaderPropTexture); i < sheet.GetRangeEnd(kShaderPropTexture); ++i)
    {
        const FastPropertyName name = NameOf(sheet.GetNameAt(i));
        if (m_TexEnvs.count(name) != 0)
            continue;
        // The texture reference stays empty; only scale and offset come from the sheet, packed in
        // one vector: (2, 3, 0.5, 0) gives scale (2, 3) and offset (0.5, 0). With a negative
        // scaleOffsetVector the entry keeps scale 1 and offset 0.
        OrvexTexEnv entry;
        const TexEnv& env = *reinterpret_cast<const TexEnv*>(sheet.GetValue(sheet.GetOffsetAt(i)));
        if (env.scaleOffsetVector >= 0)
        {
            float st[4];
            std::memcpy(st, sheet.GetValue(env.scaleOffsetVector), sizeof(st));
            entry.m_Scale = Vector2f(st[0], st[1]);
            entry.m_Offset = Vector2f(st[2], st[3]);
        }
        m_TexEnvs.emplace(name, entry);
        added = true;
    }
    return added;
}

void OrvexPropertySheet::ApplyToSheet(ShaderPropertySheet& sheet) const
{
    // The lookup is by kind as well as ID, so a name saved as a float but declared only as a
    // vector is skipped. Skipped entries stay saved.
    for (const auto& [name, value] : m_Floats)
        if (sheet.FindIndex(kShaderPropFloat, name.index) >= 0)
            sheet.SetFloat(name.index, false, value);
    for (const auto& [name, color] : m_Colors)
        if (sheet.FindIndex(kShaderPropVector, name.index) >= 0)
            sheet.SetVector(name.index, color.r, color.g, color.b, color.a, false);
    for (const auto& [name, entry] : m_TexEnvs)
    {
        if (sheet.FindIndex(kShaderPropTexture, name.index) < 0)
            continue;
        const float scale[2] = {entry.m_Scale.x, entry.m_Scale.y};
        const float offset[2] = {entry.m_Offset.x, entry.m_Offset.y};
        sheet.SetTextureWithScaleAndOffset(name.index, entry.m_Texture, scale, offset);
    }
}

void OrvexPropertySheet::AddMissingFrom(const OrvexPropertySheet& other)
{
    for (const auto& entry : other.m_Floats)
        m_Floats.insert(entry);
    for (const auto& entry : other.m_Colors)
        m_Colors.insert(entry);
    for (const auto& entry : other.m_TexEnvs)
        m_TexEnvs.insert(entry);
}

void OrvexPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}

ORVEX_INSTANTIATE_TRANSFER(OrvexPropertySheet);
