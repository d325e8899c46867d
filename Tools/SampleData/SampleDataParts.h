#pragma once

// What the sample Data's scene writers share: the objects made for one file
// and the shaders the scenes draw with.

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Testing/ShaderFixtureWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Objects made for one file, destroyed once it is written.
class OwnedObjects
{
public:
    ~OwnedObjects()
    {
        for (GameObject* root : m_Hierarchies)
            DestroyGameObjectHierarchy(*root);
        for (Object* object : m_Objects)
            DestroyAndFreeObject(object);
    }
    Object* Produce(int classID)
    {
        Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreationModeRegister);
        if (object != nullptr)
        {
            object->Reset();
            object->SmartReset();
            m_Objects.push_back(object);
        }
        return object;
    }
    void AdoptHierarchy(GameObject& root) { m_Hierarchies.push_back(&root); }

private:
    std::vector<Object*> m_Objects;
    std::vector<GameObject*> m_Hierarchies;
};


class LiveObjectFileWriter;
class Material;
class Mesh;
class Texture2D;
// The material of a glyph texture (queue 3000), drawn by an alpha-only
// textured shader (MakeTexturedShader) whose record is added to the writer
// under shaderPathID.
Material& MakeGlyphMaterial(OwnedObjects& owned, LiveObjectFileWriter& writer, int64_t shaderPathID,
                            const char* shaderName, const char* name, Texture2D& glyphs);
// A quad of 2 halfWidth x 2 halfHeight units facing -z in one colour (its
// vertices'), named.
Mesh& MakeColouredQuad(OwnedObjects& owned, const char* name, float halfWidth, float halfHeight, const float colour[4]);

// The unlit vertex-colour shader of the quads, blended by source alpha.
ShaderFixture MakeSampleShader();
// A blended pass drawing the vertex colours with "_MainTex": with its alpha
// only (the font's glyph texture), else multiplied texel by texel.
ShaderFixture MakeTexturedShader(int64_t pathID, const char* name, bool alphaOnly);
// A blended pass (no culling, no depth writes, by source alpha) with the
// given properties, its program in GLSL ES 3 and GLSL ES 1.00 from
// program(es3), the vertices and colours bound (and, withTexCoords, the
// first texture coordinates).
ShaderFixture MakeBlendedShader(int64_t pathID, const char* name, const std::string& properties,
                                const std::function<std::string(bool es3)>& program, bool withTexCoords);
