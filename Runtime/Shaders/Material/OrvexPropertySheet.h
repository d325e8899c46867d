#pragma once

#include <cstring>
#include <map>
#include <type_traits>

#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/SerializeTypeName.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Textures/Texture/Texture.h"

class ShaderPropertySheet;

// Saved maps are ordered by the signed property-name ID.
inline bool operator<(const FastPropertyName& a, const FastPropertyName& b)
{
    return a.index < b.index;
}

// Writing orders entries by name, so output does not depend on the order in
// which IDs were handed out.
struct FastPropertyNameByName
{
    bool operator()(const FastPropertyName& a, const FastPropertyName& b) const
    {
        return std::strcmp(a.GetName(), b.GetName()) < 0;
    }
};

// In serialized data a property is its name; in memory only its ID.
template <> struct SerializeTraits<FastPropertyName>
{
    template <class TransferFunction> static void Transfer(FastPropertyName& data, TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
            return;
        else
        {
            EngineString name;
            if constexpr (!TransferFunction::kIsReading)
                name = data.GetName();
            transfer.Transfer(name, "name");
            transfer.Align();
            if constexpr (TransferFunction::kIsReading)
            {
                bool found = true;
                if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
                    found = transfer.DidReadLastField();
                if (found)
                    data.Init(name.c_str());
            }
        }
    }
};
ORVEX_SERIALIZE_TYPE_NAME(FastPropertyName, "FastPropertyName");

// A tag name or value in a material's stored tag map. Each is padded to 4
// bytes in the stream, which a plain string inside a pair is not.
struct MaterialTagText
{
    EngineString text;
    auto operator<=>(const MaterialTagText& other) const { return text <=> other.text; }
    bool operator==(const MaterialTagText& other) const { return text == other.text; }
};

template <> struct SerializeTraits<MaterialTagText>
{
    template <class TransferFunction> static void Transfer(MaterialTagText& data, TransferFunction& transfer)
    {
        transfer.TransferString(data.text);
    }
};
ORVEX_SERIALIZE_TYPE_NAME(MaterialTagText, "string");

template <> struct SerializeTraits<std::pair<MaterialTagText, MaterialTagText>>
{
    template <class TransferFunction>
    static void Transfer(std::pair<MaterialTagText, MaterialTagText>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Align();
        transfer.Transfer(data.second, "second");
        transfer.Align();
    }
};

// One saved texture property.
struct OrvexTexEnv
{
    PPtr<Texture> m_Texture;
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Texture, "m_Texture");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_Offset, "m_Offset");
    }
};
ORVEX_SERIALIZE_TYPE_NAME(OrvexTexEnv, "OrvexTexEnv");

// A material's saved properties: what is loaded and stored. The runtime sheet
// that drawing uses is rebuilt from it. Main thread.
class OrvexPropertySheet
{
public:
    using TexEnvMap = std::map<FastPropertyName, OrvexTexEnv>;
    using FloatMap = std::map<FastPropertyName, float>;
    using ColorMap = std::map<FastPropertyName, ColorRGBA>;

    // Adds every float, non-derived vector and texture of `sheet` that is not
    // saved yet; saved entries are never changed. True when anything was added.
    bool AddMissingFromSheet(const ShaderPropertySheet& sheet);
    // Saved values override the sheet's, for the properties the sheet declares.
    void ApplyToSheet(ShaderPropertySheet& sheet) const;
    // Copies the entries of `other` that are not saved here.
    void AddMissingFrom(const OrvexPropertySheet& other);
    void Clear();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};
ORVEX_SERIALIZE_TYPE_NAME(OrvexPropertySheet, "OrvexPropertySheet");

namespace orvex_detail
{
template <class TransferFunction, class Map>
void TransferSavedMap(TransferFunction& transfer, Map& data, const char* name)
{
    if constexpr (TransferFunction::kIsWriting)
    {
        std::map<FastPropertyName, typename Map::mapped_type, FastPropertyNameByName> byName;
        for (const auto& entry : data)
            byName.emplace(entry.first, entry.second);
        transfer.Transfer(byName, name);
    }
    else if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        // A map the stored data lacks is left as it is. A present one is read
        // through one working entry: key -1, a texture entry with scale
        // (1, 1), offset (0, 0) and no texture.
        ConversionFunction converter = nullptr;
        const int found = transfer.BeginTransfer(name, GetSerializeTypeName<Map>(), &converter, false);
        if (found == 0)
            return;
        if (found > 0)
        {
            std::pair<FastPropertyName, typename Map::mapped_type> working{};
            transfer.TransferSTLStyleMapWithWorkingEntry(data, working);
        }
        else if (converter != nullptr)
            converter(&data, transfer);
        transfer.EndTransfer();
    }
    else
    {
        // Reads insert without replacing, so of two entries for one name the
        // first read wins.
        transfer.Transfer(data, name);
    }
}
} // namespace orvex_detail

template <class TransferFunction> void OrvexPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    orvex_detail::TransferSavedMap(transfer, m_TexEnvs, "m_TexEnvs");
    orvex_detail::TransferSavedMap(transfer, m_Floats, "m_Floats");
    orvex_detail::TransferSavedMap(transfer, m_Colors, "m_Colors");
}
