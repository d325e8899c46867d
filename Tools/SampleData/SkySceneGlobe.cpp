#include "Tools/SampleData/SkySceneParts.h"

#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Tools/SampleData/SampleDataParts.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"
#include "scripts/SpriteKit/SpriteEntry.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/SceneController.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/sky/TransformUtilities.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The place globe about the sky's centre, under the sky's paths (4.2) and
// its horizon and direction marks (4.01).
constexpr float kSkyGlobeRadius = 4.0f;
constexpr float kSkyHorizonRadius = 4.01f;
// The globe's mesh: segments along a parallel and rings from pole to pole.
constexpr int kSkyGlobeSegments = 72;
constexpr int kSkyGlobeRings = 36;
// Its texture, longitude across and latitude up: a graticule every 15
// degrees over cells of 30 degrees in four shades (no two neighbours alike,
// so that a turn of the view changes most of what it shows), the equator
// and the prime meridian brighter and wider. Dark enough (no channel above
// 90) that every text reads over it.
constexpr int kSkyGlobeTextureWidth = 512;
constexpr int kSkyGlobeTextureHeight = 256;
constexpr float kSkyGraticuleStep = 15.0f;
constexpr float kSkyCellStep = 30.0f;
constexpr uint8_t kSkyGlobeCells[4][3] = {{8, 19, 38}, {16, 34, 60}, {12, 32, 27}, {26, 22, 51}};
constexpr uint8_t kSkyGlobeLine[3] = {40, 64, 86};
constexpr uint8_t kSkyGlobeMainLine[3] = {60, 84, 88};
// The graticule's lines are this many texels wide (the main lines twice).
constexpr float kSkyGraticuleTexels = 1.6f;
// The globe draws first, under everything else the sky camera shows, and
// writes no depth: what stands in the sky stands over it. It shows, with
// the horizon, its marks and the location marker, in the plain sky view
// (the panel of its buttons fades them all), not under the loading panel,
// the list or an entry's detail.
constexpr int kSkyGlobeQueue = 1000;
constexpr int64_t kSkyGlobeShaderPathID = 100020;
constexpr int64_t kSkyArtShaderPathID = 100021;
constexpr int64_t kSkyShownArtShaderPathID = 100022;
// The horizon: a band of this half width in the plane of elevation 0 and one
// upright across it, so it shows from any height.
constexpr int kSkyHorizonSegments = 144;
constexpr float kSkyHorizonHalfWidth = 0.025f;
// Half the arc, in degrees, the horizon leaves open about each direction mark.
constexpr float kSkyHorizonGapHalfDegrees = 9.0f;
// A pale slate, apart from the nearest marker's light blue and the stars'.
constexpr float kSkyHorizonColour[4] = {0.36f, 0.43f, 0.6f, 0.85f};
// The direction marks: azimuth 0 along +z, 90 on -x, 180 on -z, 270 on +x.
struct SkyDirection
{
    const char* text;
    float x, z;
};
constexpr SkyDirection kSkyDirections[] = {
    {"N", 0.0f, 1.0f}, {"E", -1.0f, 0.0f}, {"S", 0.0f, -1.0f}, {"W", 1.0f, 0.0f}};
constexpr float kSkyDirectionTextSize = 9.0f;
// The north mark warmer than the others, light enough to read over the
// globe's lines.
constexpr uint8_t kSkyNorthColour[4] = {255, 246, 240, 255};
constexpr uint8_t kSkyDirectionColour[4] = {236, 242, 255, 255};
// The location marker's icon on the globe, units across.
constexpr float kSkyLocationMarkerSize = 0.6f;
constexpr float kSkyLocationMarkerColour[4] = {1.0f, 0.45f, 0.35f, 1.0f};

// How far (in texels) the texel's centre lies from the nearest line of the
// step, along one axis of `span` degrees over `texels` texels.
float TexelsFromLine(float degrees, float step, float span, int texels)
{
    const float offset = std::fabs(degrees - step * std::round(degrees / step));
    return offset * static_cast<float>(texels) / span;
}

std::vector<ColorRGBA32> GlobeTexels()
{
    std::vector<ColorRGBA32> texels(static_cast<size_t>(kSkyGlobeTextureWidth) * kSkyGlobeTextureHeight);
    const float halfLine = 0.5f * kSkyGraticuleTexels;
    for (int y = 0; y < kSkyGlobeTextureHeight; ++y)
    {
        // Rows from the bottom: the south pole first.
        const float latitude = (static_cast<float>(y) + 0.5f) * 180.0f / kSkyGlobeTextureHeight - 90.0f;
        for (int x = 0; x < kSkyGlobeTextureWidth; ++x)
        {
            const float longitude = (static_cast<float>(x) + 0.5f) * 360.0f / kSkyGlobeTextureWidth - 180.0f;
            const int column = static_cast<int>(std::floor((longitude + 180.0f) / kSkyCellStep));
            const int row = static_cast<int>(std::floor((latitude + 90.0f) / kSkyCellStep));
            const uint8_t* colour = kSkyGlobeCells[(column % 2) + 2 * (row % 2)];
            const float alongLongitude =
                TexelsFromLine(longitude, kSkyGraticuleStep, 360.0f, kSkyGlobeTextureWidth);
            const float alongLatitude =
                TexelsFromLine(latitude, kSkyGraticuleStep, 180.0f, kSkyGlobeTextureHeight);
            if (alongLongitude < halfLine || alongLatitude < halfLine)
                colour = kSkyGlobeLine;
            if ((std::fabs(longitude) * kSkyGlobeTextureWidth / 360.0f < kSkyGraticuleTexels) ||
                (std::fabs(latitude) * kSkyGlobeTextureHeight / 180.0f < kSkyGraticuleTexels))
                colour = kSkyGlobeMainLine;
            texels[static_cast<size_t>(y) * kSkyGlobeTextureWidth + x] =
                ColorRGBA32(colour[0], colour[1], colour[2], 255);
        }
    }
    return texels;
}

// The point at a latitude and longitude (degrees) on a sphere of the
// radius, in the sky's frame: longitude in the place of the azimuth.
Vector3f GlobePoint(float latitude, float longitude, float radius)
{
    const float lat = latitude * 3.14159265f / 180.0f, lon = longitude * 3.14159265f / 180.0f;
    return Vector3f(-radius * std::cos(lat) * std::sin(lon), radius * std::sin(lat),
                    radius * std::cos(lat) * std::cos(lon));
}

Mesh& GlobeMesh(OwnedObjects& owned)
{
    std::vector<Vector3f> positions;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA> colours;
    for (int ring = 0; ring <= kSkyGlobeRings; ++ring)
        for (int segment = 0; segment <= kSkyGlobeSegments; ++segment)
        {
            const float u = static_cast<float>(segment) / kSkyGlobeSegments;
            const float v = static_cast<float>(ring) / kSkyGlobeRings;
            positions.push_back(GlobePoint(v * 180.0f - 90.0f, u * 360.0f - 180.0f, kSkyGlobeRadius));
            uvs.push_back(Vector2f(u, v));
            colours.push_back(ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f));
        }
    // Seen from outside, longitude runs to the right and latitude up: each
    // cell's two triangles wind clockwise there, as the front faces do.
    std::vector<uint16_t> indices;
    const int row = kSkyGlobeSegments + 1;
    for (int ring = 0; ring < kSkyGlobeRings; ++ring)
        for (int segment = 0; segment < kSkyGlobeSegments; ++segment)
        {
            const auto at = [&](int s, int r) { return static_cast<uint16_t>(r * row + s); };
            const uint16_t bottomLeft = at(segment, ring), bottomRight = at(segment + 1, ring),
                           topRight = at(segment + 1, ring + 1), topLeft = at(segment, ring + 1);
            indices.insert(indices.end(), {bottomLeft, topRight, bottomRight, bottomLeft, topLeft, topRight});
        }
    Mesh& mesh = static_cast<Mesh&>(*owned.Produce(Mesh::kClassID));
    mesh.SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
    mesh.SetUv(0, uvs.data(), static_cast<uint32_t>(uvs.size()));
    mesh.SetColors(colours.data(), static_cast<uint32_t>(colours.size()));
    mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles,
                    Mesh::kIndices16Bit);
    mesh.RecalculateBounds();
    mesh.SetName("Place Globe");
    return mesh;
}

// The globe's shader: its texture times "_Color" (which its fader drives),
// front faces only, no depth written.
ShaderFixture MakeGlobeShader()
{
    const auto program = [](bool es3)
    {
        const std::string in = es3 ? "in" : "attribute";
        const std::string out = es3 ? "out" : "varying";
        const std::string varyingIn = es3 ? "in" : "varying";
        const std::string texel =
            es3 ? "texture(_MainTex, xlv_TEXCOORD0)" : "texture2D(_MainTex, xlv_TEXCOORD0)";
        return std::string(es3 ? "#version 300 es\n" : "") + "#ifdef VERTEX\n" + in + " vec4 _glesVertex;\n" +
               in + " vec4 _glesColor;\n" + in +
               " vec4 _glesMultiTexCoord0;\nuniform highp mat4 glstate_matrix_mvp;\n" + out +
               " highp vec2 xlv_TEXCOORD0;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; "
               "xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }\n#endif\n"
               "#ifdef FRAGMENT\nprecision mediump float;\nuniform sampler2D _MainTex;\n" +
               "uniform lowp vec4 _Color;\n" + varyingIn + " highp vec2 xlv_TEXCOORD0;\n" +
               (es3 ? "out vec4 color;\n" : "") + "void main() { " + (es3 ? "color" : "gl_FragColor") +
               " = vec4(" + texel + ".rgb, 1.0) * _Color; }\n#endif\n";
    };
    return MakeShaderPass(kSkyGlobeShaderPathID, "Sky/Globe",
                          "_MainTex (\"Globe\", 2D) = \"white\" {}\n_Color (\"Color\", Color) = (1,1,1,1)",
                          program, true, "  Cull Back\n  ZWrite Off\n  Blend SrcAlpha OneMinusSrcAlpha\n");
}

GameObject& MeshOf(SkySceneContext& context, const char* name, GameObject& parent, Mesh& mesh,
                   Material& material)
{
    GameObject& object = context.scene.Object(name, &parent);
    AddComponentsByName(object, "MeshFilter", "MeshRenderer", nullptr);
    static_cast<MeshFilter&>(object.GetComponentAtIndex(1)).SetSharedMesh(&mesh);
    MeshRenderer& renderer = static_cast<MeshRenderer&>(object.GetComponentAtIndex(2));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(material.GetInstanceID(), 0);
    context.writer.Add(mesh);
    context.writer.Add(material);
    return object;
}

void BuildGlobe(SkySceneContext& context)
{
    OwnedObjects& owned = context.owned;
    Texture2D& texture = static_cast<Texture2D&>(*owned.Produce(Texture2D::kClassID));
    texture.SetName("Place Globe");
    texture.InitTexture(kSkyGlobeTextureWidth, kSkyGlobeTextureHeight, kTexFormatRGBA32, 0, 1, -1, nullptr);
    const std::vector<ColorRGBA32> texels = GlobeTexels();
    texture.SetPixels32(0, texels.data(), static_cast<int>(texels.size()));
    context.writer.Add(texture);
    Shader& shader = SkyShader(context, kSkyGlobeShaderPathID, MakeGlobeShader());
    Material& material = SkyMaterial(context, "Place Globe", shader);
    FastPropertyName mainTexture;
    mainTexture.index = FastPropertyName::LookupOrRegister("_MainTex");
    material.GetSavedProperties().m_TexEnvs[mainTexture].m_Texture = PPtr<Texture>(&texture);
    material.SetCustomRenderQueue(kSkyGlobeQueue);
    GameObject& globe = MeshOf(context, "Place Globe", *context.sky, GlobeMesh(owned), material);
    AppendFaderRenderer(*context.controller->skyPanel, globe, context.scene);
}

// The horizon's two bands: flat in the plane of elevation 0 and upright across it.
void BuildHorizon(SkySceneContext& context)
{
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA> colours;
    std::vector<uint16_t> indices;
    const ColorRGBA colour(kSkyHorizonColour[0], kSkyHorizonColour[1], kSkyHorizonColour[2],
                           kSkyHorizonColour[3]);
    const float w = kSkyHorizonHalfWidth;
    for (int band = 0; band < 2; ++band)
    {
        const uint16_t first = static_cast<uint16_t>(positions.size());
        for (int i = 0; i <= kSkyHorizonSegments; ++i)
        {
            const float azimuth = static_cast<float>(i) * 360.0f / kSkyHorizonSegments;
            if (band == 0)
            {
                positions.push_back(GlobePoint(0.0f, azimuth, kSkyHorizonRadius - w));
                positions.push_back(GlobePoint(0.0f, azimuth, kSkyHorizonRadius + w));
            }
            else
            {
                const Vector3f point = GlobePoint(0.0f, azimuth, kSkyHorizonRadius);
                positions.push_back(point - Vector3f(0, w, 0));
                positions.push_back(point + Vector3f(0, w, 0));
            }
            colours.insert(colours.end(), {colour, colour});
        }
        for (int i = 0; i < kSkyHorizonSegments; ++i)
        {
            // The line breaks under the direction marks, so they read on the
            // globe's dark, not on the line.
            const float middle = (static_cast<float>(i) + 0.5f) * 360.0f / kSkyHorizonSegments;
            const float fromMark = std::fabs(middle - 90.0f * std::round(middle / 90.0f));
            if (fromMark < kSkyHorizonGapHalfDegrees)
                continue;
            const uint16_t a = static_cast<uint16_t>(first + 2 * i);
            indices.insert(indices.end(), {a, static_cast<uint16_t>(a + 3), static_cast<uint16_t>(a + 1), a,
                                           static_cast<uint16_t>(a + 2), static_cast<uint16_t>(a + 3)});
        }
    }
    Mesh& mesh = static_cast<Mesh&>(*context.owned.Produce(Mesh::kClassID));
    mesh.SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
    mesh.SetColors(colours.data(), static_cast<uint32_t>(colours.size()));
    mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles,
                    Mesh::kIndices16Bit);
    mesh.RecalculateBounds();
    mesh.SetName("Horizon");
    Material& material = SkyMaterial(context, "Horizon", *context.tintShader);
    AppendFaderRenderer(*context.controller->skyPanel,
                        MeshOf(context, "Horizon", *context.sky, mesh, material), context.scene);
}

// The direction marks: the plain sky view's panel fades their texts.
void BuildDirections(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    app_scripts::FadeTweenEffect& skyPanel = *context.controller->skyPanel;
    GameObject& directions = scene.Object("Directions", context.sky);
    for (const SkyDirection& direction : kSkyDirections)
    {
        // The mark stands at its direction and turns to face the camera;
        // its text is centred on it.
        const std::string name = std::string("Direction ") + direction.text;
        GameObject& mark =
            scene.Object(name.c_str(), &directions,
                         Vector3f(direction.x * kSkyHorizonRadius, 0.0f, direction.z * kSkyHorizonRadius));
        FaceSkyCamera(context, mark);
        text_kit::TextKit3D& label = SkyLabel(scene, (name + " Text").c_str(), mark, Vector3f(0, 0, 0));
        label.m_sourceText = zembla::String::FromUtf8(direction.text);
        label.m_textSize = kSkyDirectionTextSize;
        const uint8_t* colour = direction.text[0] == 'N' ? kSkyNorthColour : kSkyDirectionColour;
        label.m_textColorBytes = OrvexEngine::Color32(colour[0], colour[1], colour[2], colour[3]);
        const int32_t count = skyPanel.texts->Length();
        auto texts = zembla::Array<zembla::Ref<text_kit::TextKitBase>>::New(count + 1);
        for (int32_t i = 0; i < count; ++i)
            (*texts)[i] = (*skyPanel.texts)[i];
        (*texts)[count] = &label;
        skyPanel.texts = texts;
    }
}
} // namespace

GameObject& SkyArtMark(SkySceneContext& context, const char* name, GameObject& parent,
                       const Vector3f& position, const char* entry, float size, const float colour[4],
                       int renderQueue, bool shown)
{
    if (context.artShader == nullptr)
    {
        context.artShader =
            &SkyShader(context, kSkyArtShaderPathID, MakeSkyArtShader(kSkyArtShaderPathID, "Sky/Art"));
        context.shownArtShader =
            &SkyShader(context, kSkyShownArtShaderPathID,
                       MakeSkyArtShader(kSkyShownArtShaderPathID, "Sky/ShownArt", "_ShowTint"));
    }
    // The entry's trimmed quad and its texture coordinates, as a sprite of
    // the entry would draw them.
    const sprite_kit::zorpSpriteEntry* part = nullptr;
    for (const zembla::Ref<sprite_kit::zorpSpriteEntry>& candidate : *context.spriteCollection->entries)
        if (candidate->spriteName->ToUtf8() == entry)
            part = candidate.Get();
    if (part == nullptr)
    {
        ErrorString((std::string("the sky scene's mark ") + name + " names the atlas entry " + entry +
                     ", which the art has not")
                        .c_str());
        context.missingArt = true;
        part = (*context.spriteCollection->entries)[0].Get();
    }
    Vector3f positions[4];
    Vector2f uvs[4];
    ColorRGBA colours[4];
    for (int i = 0; i < 4; ++i)
    {
        const OrvexEngine::Vector3 at = (*part->meshPositions)[i];
        const OrvexEngine::Vector2 uv = (*part->meshUVs)[i];
        positions[i] = Vector3f(at.x * size, at.y * size, 0.0f);
        uvs[i] = Vector2f(uv.x, uv.y);
        colours[i] = ColorRGBA(colour[0], colour[1], colour[2], colour[3]);
    }
    Mesh& mesh = static_cast<Mesh&>(*context.owned.Produce(Mesh::kClassID));
    mesh.SetVertices(positions, 4);
    mesh.SetUv(0, uvs, 4);
    mesh.SetColors(colours, 4);
    // The parts' corners run bottom left, bottom right, top left, top right.
    const uint16_t indices[6] = {0, 3, 1, 0, 2, 3};
    mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit);
    mesh.RecalculateBounds();
    mesh.SetName(name);
    Material& material = SkyMaterial(context, name, shown ? *context.shownArtShader : *context.artShader);
    FastPropertyName mainTexture;
    mainTexture.index = FastPropertyName::LookupOrRegister("_MainTex");
    material.GetSavedProperties().m_TexEnvs[mainTexture].m_Texture = PPtr<Texture>(context.spriteAtlas);
    material.SetCustomRenderQueue(renderQueue);
    GameObject& object = MeshOf(context, name, parent, mesh, material);
    object.GetTransform().SetLocalPosition(position);
    FaceSkyCamera(context, object);
    return object;
}

void FaceSkyCamera(SkySceneContext& context, GameObject& object)
{
    auto& copier = context.scene.Script<app_scripts::RotationCopier>(object);
    copier.source = context.scene.TransformOf(*context.skyCameraObject);
}

void BuildSkyGlobe(SkySceneContext& context)
{
    BuildGlobe(context);
    BuildHorizon(context);
    BuildDirections(context);
    // The location marker's icon, standing where the location service puts
    // the marker on the globe and facing the camera.
    GameObject& icon = SkyArtMark(context, "Location Marker Icon", *context.locationMarker, Vector3f(0, 0, 0),
                                  "location-marker", kSkyLocationMarkerSize, kSkyLocationMarkerColour);
    AppendFaderRenderer(*context.controller->skyPanel, icon, context.scene);
}
