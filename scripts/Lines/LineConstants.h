#pragma once

// The literals of the line kit: object names, message texts, and the kit's
// built-in line shader (its text, and the GLSL ES 3 program that its "gles3 "
// sub-programs name by blob index).

namespace line_kit
{
// Game objects of lines are named this prefix followed by the line's name.
inline constexpr char kLineObjectPrefix[] = "Line ";
inline constexpr char kLineCameraName[] = "LineCamera";

// The operations that array-length errors quote (index 0 colours, 1 widths).
inline constexpr const char* kOperationNames[5] = {"ApplyColors", "ApplyWidths", "SetPoints", "SetRange",
                                                   "SetShape"};

inline constexpr char kErrFillJoinOnSegments[] = "LineObject: GapFill joins need a Strip line: ";
inline constexpr char kErrNoPoints[] = "LineObject: no point array for the line ";
inline constexpr char kErrNoColors[] = "LineObject: no colour array for the line ";
inline constexpr char kErrTooFewPoints[] = "LineObject: a line needs at least 2 points: ";
inline constexpr char kErrOddSegmentPoints[] = "LineObject: a Segments line needs an even number of points: ";
inline constexpr char kErrNoPointsForColours[] = "LineObject: a line of no points gets no colours";
inline constexpr char kWarnColourCount[] = "LineObject: the number of colours does not fit the segments of ";
inline constexpr char kWarnColourCountEnd[] = "; all segments are white";
inline constexpr char kErrTooManyVertices[] = "LineObject: more than 65534 vertices in the line ";
inline constexpr char kErrCapsTooManyVertices[] = "LineObject: no room for end caps in the line ";
inline constexpr char kErrPointCount[] =
    "LineObject: the point array no longer has the length it was built with: ";
inline constexpr char kErrNoGameObject[] = "LineObject: the game object of the line was destroyed: ";
inline constexpr char kErrNullColors[] = "LineObject: ApplyColors needs a colour array";
inline constexpr char kErrNullWidths[] = "LineObject: ApplyWidths needs a width array";
inline constexpr char kErrPointsArrayLength[] = ": the array needs one entry per point of the points object ";
inline constexpr char kErrStripArrayLength[] =
    ": the array needs one entry per segment (points - 1) of the line ";
inline constexpr char kErrSegmentsArrayLength[] =
    ": the array needs one entry per segment (points / 2) of the line ";
inline constexpr char kErrNoMainCamera[] = "LineObject: no camera is tagged as the main camera";
inline constexpr char kErrNoLineCameraStart[] = "LineObject: no line camera to draw the line ";
inline constexpr char kErrNoLineCameraEnd[] = " in screen space";
inline constexpr char kErrSingleWidthStart[] = "LineObject: the line ";
inline constexpr char kErrSingleWidthEnd[] = " interpolates widths but has only one width";
inline constexpr char kErrNoCamera3D[] = "LineObject: no 3D camera to project the line through";
inline constexpr char kErrNoMeshStart[] = "LineObject: the mesh of the line ";
inline constexpr char kErrNoMeshEnd[] = " was destroyed";

inline constexpr char kErrDefaultShaderStart[] = "LineObject: the line ";
inline constexpr char kErrDefaultShaderEnd[] =
    " has no material, and its default shader Lines/VertexColors cannot draw on this device";
inline constexpr char kErrNoDefaultShaderStart[] = "LineObject: the line ";
inline constexpr char kErrNoDefaultShaderEnd[] =
    " has no material, and the build carries no shader Lines/VertexColors to draw it with";

// The built-in line shader: vertex colours, blended by their alpha, no
// culling, no depth writes. Its passes run compiled programs 0 and 1
// (kLineProgramCode, OpenGL ES 3) or 2 and 3 (kLineProgramCodeES2, the
// OpenGL ES 2 level), which a shader made from this text alone lacks: lines
// without a material draw with the shader of this name that the build
// carries, found by name.
inline constexpr char kLineShaderName[] = "Lines/VertexColors";
inline constexpr char kLineShaderText[] =
    "Shader \"Lines/VertexColors\" {\nSubShader {\n Pass {\n  Cull Off\n  ZWrite Off\n"
    "  Blend SrcAlpha OneMinusSrcAlpha\n"
    "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } SubProgram \"gles \" { GpuProgramIndex 2 } }\n"
    "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } SubProgram \"gles \" { GpuProgramIndex 3 } }\n"
    " }\n}\n}\n";
inline constexpr char kLineProgramCode[] =
    "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesColor;\n"
    "uniform highp mat4 glstate_matrix_mvp;\nout lowp vec4 xlv_COLOR;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }\n#endif\n"
    "#ifdef FRAGMENT\nprecision mediump float;\nin lowp vec4 xlv_COLOR;\nout vec4 color;\n"
    "void main() { color = xlv_COLOR; }\n#endif\n";
inline constexpr char kLineProgramCodeES2[] =
    "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesColor;\n"
    "uniform highp mat4 glstate_matrix_mvp;\nvarying lowp vec4 xlv_COLOR;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }\n#endif\n"
    "#ifdef FRAGMENT\nvarying lowp vec4 xlv_COLOR;\nvoid main() { gl_FragColor = xlv_COLOR; }\n#endif\n";
} // namespace line_kit

namespace line_kit
{
inline constexpr char kManagerObjectName[] = "LineManager";
inline constexpr char kBrightnessCheckMethod[] = "CheckDistance";
inline constexpr char kBoundsMeshSuffix[] = " Bounds";
inline constexpr char kErrNoStaticLine[] = "LineRegistry: no static line has that index";
inline constexpr char kErrNoAnchoredLine[] = "LineRegistry: no anchored line has that index";
inline constexpr char kErrNoBrightnessEntry[] = "LineRegistry: no brightness control has that index";
inline constexpr char kErrBoundsOf2DLine[] = "LineRegistry: only a line of 3D points has bounds";
inline constexpr char kErrNoCamera3DStart[] = "LineObject: no 3D camera to draw the line ";
inline constexpr char kErrNoCamera3DEnd[] = " in world space";
inline constexpr char kErr2DInWorldStart[] = "LineObject: the line ";
inline constexpr char kErr2DInWorldEnd[] = " has 2D points and is drawn in screen space only";
inline constexpr char kWarnThinEveryFrame[] =
    "LineObject: a line of one-pixel lines is redrawn every frame; its width does not depend on the camera";
} // namespace line_kit
