#pragma once

// LineObject: one vector line (or one points object, a cloud of square dots)
// drawn as a mesh of quads on a game object of its own. A line is either
// screen-space (2D points in pixels, drawn by the kit's line camera) or 3D
// (world points projected through the 3D camera into the line camera's screen
// space). The statics are the kit's shared settings and state.
//
// Quad layout: four vertices per segment or point, in the order start side A,
// start side B, end side A, end side B; end caps add eight vertices after the
// line's own and a second sub-mesh.
//
// Every error goes through ReportError, which logs it and sets errorRaised;
// from then on no line draws for the rest of the run. Main thread only.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/Dictionary.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "managed/OrvexEngine/Mesh.h"

namespace line_kit
{
enum class LineKind : int32_t
{
    Strip = 0,
    Segments = 1,
};
ZEMBLA_ENUM(LineKind);

enum class LineJoin : int32_t
{
    GapFill = 0,
    Miter = 1,
    Unjoined = 2,
};
ZEMBLA_ENUM(LineJoin);

enum class EndCapKind : int32_t
{
    AtStart = 0,
    AtBothEnds = 1,
    AtBothEndsMirrored = 2,
    AtEnd = 3,
    NoCaps = 4,
};
ZEMBLA_ENUM(EndCapKind);

// The hard limit of vertices per line; end caps take 8 of them.
constexpr int32_t kMaxLineVertices = 65534;
constexpr int32_t kCapVertexCount = 8;

class LineManager;
class CameraProjection;

// An end cap registered in LineObject::endCaps under its name.
class EndCapRecord : public zembla::Object
{
    ZEMBLA_CLASS(EndCapRecord, zembla::Object)
public:
    int32_t kind; // EndCapKind; 2 mirrors the back cap's texture
    zembla::Ref<OrvexEngine::Material> material;
    // Cap length as a multiple of the line's full width at that end.
    float frontLengthRatio;
    float backLengthRatio;
    // How far, as a multiple of the cap length, the cap and the line's end
    // corners are shifted outwards.
    float offsetRatio;
};

class LineObject : public zembla::Object
{
    ZEMBLA_CLASS(LineObject, zembla::Object)
public:
    using Vector2 = OrvexEngine::Vector2;
    using Vector3 = OrvexEngine::Vector3;
    using Color = OrvexEngine::Color;
    using Color32 = OrvexEngine::Color32;
    template <class E> using ArrayRef = zembla::Ref<zembla::Array<E>>;

    // ---- construction (LineObject.cpp) ----
    // A 3D line with one white colour per segment, unjoined, not a points object.
    void Ctor(zembla::Ref<zembla::String> name, ArrayRef<Vector3> points,
              zembla::Ref<OrvexEngine::Material> material, float width, LineKind kind);
    // A line or points object of any kind: 3D points, or screen-space points
    // (pixels), with one colour per segment (per point for points objects).
    void Ctor(zembla::Ref<zembla::String> name, ArrayRef<Vector3> points, ArrayRef<Color> colors,
              zembla::Ref<OrvexEngine::Material> material, float width, LineKind kind, LineJoin join,
              bool pointsObject);
    void Ctor(zembla::Ref<zembla::String> name, ArrayRef<Vector2> points, ArrayRef<Color> colors,
              zembla::Ref<OrvexEngine::Material> material, float width, LineKind kind, LineJoin join,
              bool pointsObject);
    void Rename(zembla::Ref<zembla::String> newName);
    void SetVisible(bool value);
    void SetLayer(int32_t value);
    void SetUpdateFrom(int32_t i);
    void SetUpdateTo(int32_t i);
    void SetVisibleFrom(int32_t i);
    void SetVisibleTo(int32_t i);
    zembla::Ref<zembla::String> get_name() { return name; }
    bool get_visible() const { return visible; }
    bool get_interpolateWidths() const { return interpolateWidths; }
    bool get_interpolateColors() const { return interpolateColors; }
    int32_t get_layer() const { return layer; }
    bool get_autoDrawing() const { return autoDrawing; }
    bool get_pointsInViewport() const { return pointsInViewport; }
    void set_anchorTransform(zembla::Ref<OrvexEngine::Transform> value) { anchorTransform = value; }
    static int32_t get_lineLayer() { return lineLayer; }
    // The game object when alive; otherwise an error and null.
    zembla::Ref<OrvexEngine::GameObject> GetLineGameObject();
    // pointCount while the point array still has that length; else an error and 0.
    int32_t CheckPointCount();
    static void ReportError(zembla::Ref<zembla::String> message);
    static void ReportError(const char* message);

    // ---- the mesh (LineMesh.cpp) ----
    void BuildMeshArrays(ArrayRef<Color> colors);
    void BuildTriangles();
    void RebuildTriangles();
    void AttachCapQuads();
    void DetachCapQuads();
    void ComputeTangents();
    void ApplyColor(Color color);
    void ApplyColorRange(int32_t from, int32_t to, Color color);
    void ApplyColors(ArrayRef<Color> colors);
    void ApplyWidths(ArrayRef<float> widths);
    void SwitchThinLines(bool value);
    // True (after reporting an error) when a per-segment array has the wrong length.
    bool CheckArrayLength(int32_t length, int32_t operation);
    // The segments first .. end - 1 that ApplyColors writes from an array of that length.
    void GetColorRange(int32_t length, int32_t& first, int32_t& end);
    void CopyCapColors();
    // Segments (points for points objects) of the line as built.
    int32_t SegmentCount(int32_t points) const;

    // ---- the line cameras (LineCameras.cpp) ----
    static int32_t GetScreenWidth();
    static int32_t GetScreenHeight();
    static zembla::Ref<OrvexEngine::Camera> SetUpLineCamera();
    static zembla::Ref<OrvexEngine::Camera> SetUpLineCamera(OrvexEngine::CameraClearFlags clearFlags,
                                                            bool ortho);
    static zembla::Ref<OrvexEngine::Camera> SetUpLineCamera(zembla::Ref<OrvexEngine::Camera> camera,
                                                            OrvexEngine::CameraClearFlags clearFlags,
                                                            bool ortho);
    static void SelectCamera3D();
    static void SelectCamera3D(zembla::Ref<OrvexEngine::Camera> camera);
    static Vector3 GetCamera3DPosition();

    // ---- joins, caps and texture coordinates (LineJoins.cpp) ----
    bool FinishMesh(bool worldSpace);
    void MiterScreen(int32_t a, int32_t b, int32_t c, int32_t d);
    void MiterWorld(int32_t a, int32_t b, int32_t c, int32_t d);
    void MiterPassContinuous(int32_t first, int32_t end, bool closed);
    void MiterPassSegments(int32_t first, int32_t end, bool closed);
    void MiterPassContinuous3D(int32_t first, int32_t end, bool closed);
    void MiterPassSegments3D(int32_t first, int32_t end, bool closed);
    static bool ApproximatelyEqual(float a, float b);
    static bool PointsMatch2D(float x1, float y1, float x2, float y2);
    static bool PointsMatch3D(float x1, float y1, float z1, float x2, float y2, float z2);
    void ComputeCumulativeLengths();
    void SetUVsByLength();

    // ---- screen-space drawing (LineScreenDraw.cpp) ----
    void DrawInScreenSpace();
    void DrawPointsInScreenSpace();
    void GetDrawRange(int32_t& start, int32_t& end);
    void CollapseVertices(int32_t from, int32_t to);
    bool GetDrawMatrix(OrvexEngine::Matrix4x4& result);
    void BuildQuads2D(int32_t start, int32_t end, const OrvexEngine::Matrix4x4& drawMatrix,
                      bool useDrawMatrix);
    void BuildProjectedQuads(int32_t start, int32_t end, const OrvexEngine::Matrix4x4& drawMatrix,
                             bool useDrawMatrix);
    void BuildProjectedSegmentQuads(int32_t start, int32_t end, const OrvexEngine::Matrix4x4& drawMatrix,
                                    bool useDrawMatrix);
    void CollapseQuad(int32_t& vertexIndex, int32_t& widthIndex, Vector3 point, int32_t widthStep);
    void UpdateNormalsAndTangents();
    void SetScreenBounds();

    // ---- world-space drawing (LineWorldDraw.cpp) ----
    void DrawInWorldSpace();
    void DrawPointsInWorldSpace();
    // Hands the line to the line manager, which redraws it every frame and,
    // with a time above 0, destroys it after that many seconds; draws it now.
    void DrawEveryFrame(float time = 0.0f);
    void StopDrawingEveryFrame();

    // ---- the line manager and line operations (LineManager.cpp) ----
    // The manager singleton, made (disabled, kept across scene loads) on first use.
    static LineManager* GetManager();
    static void StartDistanceChecks();
    static void EnableManagerIfNeeded();
    static void DisableManagerIfIdle();
    // Destroys the line's mesh, filter and game object (not its material: lines
    // built without one share the kit's default material), takes it off the
    // manager, and clears the caller's reference.
    static void DestroyLine(zembla::Ref<LineObject>& line);

    // ---- fields, in declaration order ----
    zembla::Ref<OrvexEngine::GameObject> lineGameObject;
    zembla::Ref<OrvexEngine::MeshFilter> meshFilter;
    zembla::Ref<OrvexEngine::Mesh> mesh;
    ArrayRef<Vector3> vertices;
    ArrayRef<Vector2> uvs;
    ArrayRef<Color32> vertexColors;
    ArrayRef<Vector2> points2D;
    ArrayRef<Vector3> points3D;
    int32_t pointCount;
    bool is2D;
    ArrayRef<Vector3> projectedCorners;
    ArrayRef<float> halfWidths;
    float joinDistanceSq;
    ArrayRef<float> cumulativeLengths;
    zembla::Ref<zembla::String> name;
    zembla::Ref<OrvexEngine::Material> material;
    bool visible;
    float endExtension;
    int32_t screenDepth;
    bool interpolateWidths;
    bool interpolateColors;
    int32_t layer;
    bool continuous;
    int32_t joinMode; // LineJoin
    bool isPoints;
    bool autoDrawing;
    int32_t updateFrom;
    int32_t updateTo;
    int32_t visibleFrom;
    int32_t visibleTo;
    bool wantNormals;
    bool wantTangents;
    bool normalsDone;
    bool tangentsDone;
    int32_t triangleIndexCount;
    int32_t vertexCount;
    int32_t capKind; // EndCapKind
    zembla::Ref<zembla::String> capName;
    bool textureAlongLength;
    bool thinLines;
    zembla::Ref<OrvexEngine::Transform> anchorTransform;
    bool pointsInViewport;
    float uvScale;
    bool uvByLength;
    float uvOffset;
    bool useMatrix;
    OrvexEngine::Matrix4x4 matrix;

    // ---- statics ----
    static bool thinWhenWidthOne;
    static bool thinPointsWhenWidthOne;
    static bool anyLineBuilt;
    static zembla::Ref<OrvexEngine::Material> defaultMaterial;
    static zembla::Ref<OrvexEngine::Camera> lineCamera;
    static zembla::Ref<OrvexEngine::Transform> camera3DTransform;
    static zembla::Ref<OrvexEngine::Camera> camera3D;
    static Vector3 lastCameraPosition;
    static Vector3 lastCameraAngles;
    static int32_t lineLayer;
    static int32_t layer3D;
    static float currentZ;
    static bool orthographic;
    static bool errorRaised;
    static bool managerCreated;
    // The line manager singleton; it is a component of its own (its redraw
    // loop lives with the manager).
    static zembla::Ref<LineManager> manager;
    static int32_t screenWidthOverride;
    static int32_t screenHeightOverride;
    static zembla::Ref<zembla::Dictionary<zembla::Ref<zembla::String>, zembla::Ref<EndCapRecord>>> endCaps;
    static ArrayRef<zembla::Ref<zembla::String>> operationNames;

private:
    // The common build every constructor ends in.
    void Build(zembla::Ref<zembla::String> lineName, zembla::Ref<OrvexEngine::Material> lineMaterial,
               ArrayRef<Color> colors, float width, LineKind kind, LineJoin lineJoin, bool lineIs2D,
               bool lineIsPoints);
    // The initial values of the fields that do not start at zero.
    void SetInitialValues();
    static zembla::Ref<OrvexEngine::Material> MakeDefaultMaterial(zembla::Ref<zembla::String> lineName);
    int32_t HalfWidthIndexStep() const { return halfWidths->Length() > 1 ? 1 : 0; }
    bool IsClosedByEquality();
    bool IsClosedForMiter(int32_t pointsLength);
    Vector3 TransformPoint2D(Vector2 point, const OrvexEngine::Matrix4x4& drawMatrix,
                             bool useDrawMatrix) const;
    static Vector3 ProjectPoint3D(const CameraProjection& projection, Vector3 point,
                                  const OrvexEngine::Matrix4x4& drawMatrix, bool useDrawMatrix);
    void MiterEdges(zembla::Array<Vector3>& corners, int32_t a, int32_t b, int32_t c, int32_t d,
                    bool unproject);
    void PlaceCaps(bool worldSpace);
};
} // namespace line_kit
