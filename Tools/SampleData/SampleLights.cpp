/*
 * Fills in the lit objects in memory and passes each to the scene's writer once its fields are
 * set, while the quad's shader takes a separate route: it is generated as GLSL text, packed into
 * program blobs and added to the file as a finished record. A placeholder shader object joins the
 * two routes. The material points at the placeholder, whose instance ID is mapped to the path ID
 * the record carries, so that ID has to be the same in both places.
 */
#include "Tools/SampleData/SampleLights.h"
#include "Tools/SampleData/SampleData.h"
#include "Tools/SampleData/SampleDataParts.h"

#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Lighting/Light/Light.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

#include <string>

ShaderFixture MakeSampleLitShader()
{
    // Builds one source string that holds both stages, each inside its own #ifdef, so the same
    // text serves as vertex and fragment program. The flag changes only the version line, the
    // storage qualifiers and the fragment output; the lighting arithmetic is shared.
    const auto program = [](bool es3)
    {
        // GLSL ES 3 replaced "attribute" and "varying" with "in" and "out". The interpolated
        // colour is then "out" in the vertex stage but "in" in the fragment stage, which is why it
        // needs two qualifiers here, while ES 1.00 says "varying" in both.
        const std::string in = es3 ? "in" : "attribute";
        const std::string out = es3 ? "out" : "varying";
        const std::string varyingIn = es3 ? "in" : "varying";
        // The version directive has to come before everything else in an ES 3 source, so it stands
        // ahead of the first #ifdef. The ES 1.00 text has no such line.
        std::string code = std::string(es3 ? "#version 300 es\n" : "") + "#ifdef VERTEX\n" + in +
                           " vec4 _glesVertex;\n" + in + " vec4 _glesColor;\n" + in + " vec3 _glesNormal;\n" +
                           "uniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 _Object2World;\n"
                           "uniform highp vec4 _WorldSpaceLightPos0;\nuniform highp vec4 _LightColor0;\n";
        for (const char* name : {"orvex_SHAr", "orvex_SHAg", "orvex_SHAb", "orvex_SHBr", "orvex_SHBg",
                                 "orvex_SHBb", "orvex_SHC"})
            code += std::string("uniform highp vec4 ") + name + ";\n";
        // The normal is transformed with w = 0 to keep the object's translation out of it. The
        // product q is (xy, yz, zz, zx), the quadratic terms of the SH. For n = (0, 0, -1), q is
        // (0, 0, 1, 0) and x*x - y*y is 0, so red ambient comes to orvex_SHAr.w - orvex_SHAr.z +
        // orvex_SHBr.z.
        code +=
            out +
            " highp vec4 xlv_COLOR;\n"
            "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
            "  highp vec3 n = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);\n"
            "  highp vec4 n1 = vec4(n, 1.0);\n  highp vec4 q = n.xyzz * n.yzzx;\n"
            "  highp vec3 ambient = vec3(dot(orvex_SHAr, n1), dot(orvex_SHAg, n1), dot(orvex_SHAb, n1)) +\n"
            "    vec3(dot(orvex_SHBr, q), dot(orvex_SHBg, q), dot(orvex_SHBb, q)) +\n"
            "    orvex_SHC.rgb * (n.x * n.x - n.y * n.y);\n"
            "  highp float nl = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));\n"
            "  xlv_COLOR = vec4(_glesColor.rgb * (nl * _LightColor0.rgb + ambient), _glesColor.a);\n"
            "}\n#endif\n"
            "#ifdef FRAGMENT\nprecision highp float;\n" +
            varyingIn + " highp vec4 xlv_COLOR;\n" + (es3 ? "out vec4 color;\n" : "") + "void main() { " +
            (es3 ? "color" : "gl_FragColor") + " = xlv_COLOR; }\n#endif\n";
        return code;
    };
    ShaderFixture shader;
    // The order of this loop fixes the blob indices named in the script below: ES 3 fills entries
    // 0 and 1, ES 1.00 fills 2 and 3. Each source is pushed twice, first for the "vp" program and
    // then for "fp".
    for (bool es3 : {true, false})
    {
        GpuProgramBlobDescription description;
        description.programType = es3 ? 4 : 5;
        description.code = program(es3);
        description.bindings = {{0, 0}, {1, 2}, {2, 1}};
        shader.entries.push_back(GpuProgramBlobWriter::Write(description));
        shader.entries.push_back(GpuProgramBlobWriter::Write(description));
    }
    shader.pathID = kSampleLitShaderPathID;
    shader.name = kSampleLitShaderName;
    shader.script = std::string("Shader \"") + kSampleLitShaderName +
                    "\" {\nSubShader {\n Pass {\n  Tags { \"LightMode\"=\"ForwardBase\" }\n  Cull Off\n"
                    "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } SubProgram \"gles \" { "
                    "GpuProgramIndex 2 } }\n"
                    "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } SubProgram \"gles \" { "
                    "GpuProgramIndex 3 } }\n }\n}\n}\n";
    shader.baked = true;
    return shader;
}

namespace
{
// Takes at least three floats from `colour` and sets the fourth component to 1 itself.
Light& MakeLight(OwnedObjects& owned, LiveObjectFileWriter& writer, const char* name, int type,
                 const float colour[3], float intensity, float range, bool halo, const Vector3f& position,
                 const Quaternionf& rotation)
{
    GameObject& object = CreateGameObject(name, "Transform", "Light", nullptr);
    owned.AdoptHierarchy(object);
    object.GetTransform().SetLocalPosition(position);
    object.GetTransform().SetLocalRotation(rotation);
    // The result is dereferenced without a null check, which relies on "Light" being in the
    // component list above.
    Light& light = *static_cast<Light*>(object.FindComponentDerivedFrom(Light::kClassID));
    SharedLightData& data = light.GetWritableLightData();
    data.m_Type = type;
    data.m_Color = Vector4f(colour[0], colour[1], colour[2], 1.0f);
    data.m_Intensity = intensity;
    data.m_Range = range;
    data.m_DrawHalo = halo;
    // Comes after the last field is set, so that it works on the final values.
    light.Precalc();
    writer.AddHierarchy(object);
    return light;
}
} // namespace

void AddSampleLights(OwnedObjects& owned, LiveObjectFileWriter& writer)
{
    // The quad's shader is written as a record of its own; its stand-in
    // object only gives the material something to refer to.
    Shader& shaderReference = static_cast<Shader&>(*owned.Produce(Shader::kClassID));
    // File index 0 means the file being written, where the next line puts the record. The
    // placeholder itself is never added to the writer.
    writer.MapExternalReference(shaderReference.GetInstanceID(), 0, kSampleLitShaderPathID);
    AddShaderRecord(writer.GetDescription(), MakeSampleLitShader());
    // White vertex colours multiply the lighting by 1, so the quad shows the light and ambient
    // terms unchanged.
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Mesh& mesh =
        MakeColouredQuad(owned, kSampleLitQuadName, kSampleLitQuadHalfSize, kSampleLitQuadHalfSize, white);
    const Vector3f towardCamera(0.0f, 0.0f, -1.0f);
    const Vector3f normals[4] = {towardCamera, towardCamera, towardCamera, towardCamera};
    // The shader's diffuse and ambient terms both read the normal. All four corners share one, so
    // the quad is lit evenly.
    mesh.SetNormals(normals, 4);
    Material& material = static_cast<Material&>(*owned.Produce(Material::kClassID));
    material.SetName(kSampleLitQuadName);
    material.SetShader(&shaderReference);
    material.SetCustomRenderQueue(2000);

    GameObject& quad =
        CreateGameObject(kSampleLitQuadName, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    owned.AdoptHierarchy(quad);
    const float* at = kSampleLitQuadPosition;
    quad.GetTransform().SetLocalPosition(Vector3f(at[0], at[1], at[2]));
    // The component indices follow the order of the names given to CreateGameObject: 0 is the
    // Transform, 1 the MeshFilter and 2 the MeshRenderer. Reordering that list would make these
    // static casts wrong.
    static_cast<MeshFilter&>(quad.GetComponentAtIndex(1)).SetSharedMesh(&mesh);
    MeshRenderer& renderer = static_cast<MeshRenderer&>(quad.GetComponentAtIndex(2));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(material.GetInstanceID(), 0);
    writer.Add(mesh);
    writer.Add(material);
    writer.AddHierarchy(quad);

    // A directional light is aimed by its rotation alone, here a pitch about the x axis, so the
    // position can stay at the origin.
    MakeLight(owned, writer, kSampleSunName, kLightDirectional, kSampleSunColor, kSampleSunIntensity, 10.0f,
              false, Vector3f(0.0f, 0.0f, 0.0f),
              AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), kSampleSunPitch));
    const float* halo = kSampleHaloLightPosition;
    MakeLight(owned, writer, kSampleHaloLightName, kLightPoint, kSampleHaloLightColor, 1.0f,
              kSampleHaloLightRange, true, Vector3f(halo[0], halo[1], halo[2]), Quaternionf::identity());

    RenderSettings& settings = static_cast<RenderSettings&>(*owned.Produce(RenderSettings::kClassID));
    settings.m_AmbientMode = kAmbientFlat;
    settings.m_AmbientSkyColor =
        ColorRGBA(kSampleAmbientColor[0], kSampleAmbientColor[1], kSampleAmbientColor[2], 1.0f);
    // An intensity of 1 leaves the ambient colour unscaled. Ambient that is equal in all
    // directions needs only the w parts of orvex_SHAr, orvex_SHAg and orvex_SHAb, since the other
    // SH terms vary with the normal.
    settings.m_AmbientIntensity = 1.0f;
    writer.Add(settings);
}
