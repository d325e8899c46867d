#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

class Shader;
class ConvertingRead;
class PPtrRemap;
class StreamRead;
class StreamWrite;
class SwappedStreamRead;
class TypeTreeBuild;

// Orders names byte-wise: the common prefix compared as bytes, on a tie the
// shorter first.
struct ShaderNameLess
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a < b; }
};

struct ShaderPPtrLess
{
    bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const
    {
        return a.GetInstanceID() < b.GetInstanceID();
    }
};

// One name per shader (the stored form) and the name index derived from it.
struct NameToObjectMap
{
    static const char* GetTypeString() { return "NameToObjectMap"; }

    using ObjectToName = std::map<PPtr<Shader>, EngineString, ShaderPPtrLess>;
    using NameIndex = std::multimap<EngineString, PPtr<Shader>, ShaderNameLess>;

    // Entries of one name keep instance-ID order, so the later shader is
    // visited later.
    void RebuildNameIndex();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    ObjectToName m_ObjectToName;
    NameIndex m_NameIndex;
};

// Every shader of the build by name (game-manager slot 4). Loaded with the
// global managers; unchanged at run time.
//
// Main thread only.
class ScriptMapper : public GlobalGameManager
{
public:
    static constexpr int kClassID = 94;
    // With this transfer flag the registry is left out unless m_PreloadShaders is set.
    static constexpr uint32_t kTransferSkipShaderList = 0x2000000u;

    ScriptMapper(MemoryLabel label, CreationMode mode);
    ~ScriptMapper() override;

    int GetClassID() const override { return kClassID; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void TransferWrite(StreamWrite& transfer) override;
    void TransferRead(StreamRead& transfer) override;
    void TransferRemap(PPtrRemap& transfer) override;
    void TransferTypeTree(TypeTreeBuild& transfer) override;
    void TransferSwappedRead(SwappedStreamRead& transfer) override;
    void TransferConvertingRead(ConvertingRead& transfer) override;

    // The registered shader of that name, else the shader of the name an old
    // built-in shader name was renamed to; null when none resolves.
    Shader* FindShader(const char* name);
    // The last resolved shader of that name not hidden with flags 61, else
    // the first resolved one.
    Shader* FindShaderByName(std::string_view name);

    // Adds (or renames) a shader and rebuilds the name index.
    void AddShader(Shader& shader, const char* name);
    NameToObjectMap& GetShaders() { return m_Shaders; }
    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }

    static void RegisterClass();

private:
    bool m_PreloadShaders;
    NameToObjectMap m_Shaders;
};

// Null while no script mapper is loaded.
ScriptMapper* GetScriptMapperPtr();
ScriptMapper& GetScriptMapper();

// The new name of an old built-in shader name (exact, case-sensitive); null
// when the name was never renamed.
const char* FindRenamedBuiltinShaderName(const char* oldName);
int GetRenamedBuiltinShaderCount();
