#version 310 es
// "Hidden/Effects/ScatterBokeh": the scattering depth of field's bokeh
// sprites, for devices with compute-class support. Pass 0 is a blit that
// appends a point to pointBuffer for every texel brighter than
// _BokehParams.z (luminance) whose circle of confusion (alpha) is above
// _SpawnHeuristic and not below the foreground's in _FgCocMask; such a
// texel is written as the blurred image _BlurredColor there, so its light
// is left to the sprite. Passes 1 (half-size target) and 2 (full-size
// target) draw the points as sprites of _MainTex, tinted by the point's
// colour times _BokehParams.y and added to the target; a sprite is the
// point's confusion times the blur width _Screen.z times the scale
// _BokehParams.x texels wide (at least one). A point is 28 bytes: its
// position in the target's texture coordinates, its colour and its
// confusion, and the luminance it was taken for. Passes 0 to 2.
struct BokehPoint
{
    highp float x;
    highp float y;
    highp float r;
    highp float g;
    highp float b;
    highp float confusion;
    highp float luminance;
};

#ifdef VERTEX
#if PASS == 0
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#else
layout(std430, binding = 1) readonly buffer pointBuffer
{
    BokehPoint points[];
};
uniform highp vec4 _BokehParams;
uniform highp vec4 _Screen;
out highp vec4 xlv_COLOR;
void main()
{
    BokehPoint point = points[gl_VertexID];
    gl_Position = vec4(point.x * 2.0 - 1.0, point.y * 2.0 - 1.0, 0.0, 1.0);
#if PASS == 1
    float texels = point.confusion * _Screen.z * _BokehParams.x;
#else
    float texels = point.confusion * _Screen.z * _BokehParams.x * 2.0;
#endif
    gl_PointSize = max(texels, 1.0);
    // The sprite spreads the texel's light over its area.
    float area = gl_PointSize * gl_PointSize;
    xlv_COLOR = vec4(vec3(point.r, point.g, point.b) * _BokehParams.y / area, 1.0);
}
#endif
#endif

#ifdef FRAGMENT
precision highp float;
#if PASS == 0
layout(binding = 0, offset = 0) uniform atomic_uint pointBuffer_counter;
layout(std430, binding = 1) writeonly buffer pointBuffer
{
    BokehPoint points[];
};
uniform sampler2D _MainTex;
uniform sampler2D _BlurredColor;
uniform sampler2D _FgCocMask;
uniform highp vec4 _BokehParams;
uniform highp float _SpawnHeuristic;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 colour = texture(_MainTex, uv);
    vec4 blurred = texture(_BlurredColor, uv);
    float luminance = dot(colour.rgb, vec3(0.3, 0.59, 0.11));
    // A texel the foreground's confusion covers spawns nothing. An unset
    // mask reads as opaque black: only a mask texel with colour counts.
    vec4 mask = texture(_FgCocMask, uv);
    float foreground = max(mask.r, max(mask.g, mask.b)) > 0.0 ? mask.a : 0.0;
    bool spawn = luminance > _BokehParams.z && colour.a > _SpawnHeuristic && foreground <= colour.a;
    if (spawn)
    {
        uint index = atomicCounterIncrement(pointBuffer_counter);
        if (index < uint(points.length()))
            points[index] = BokehPoint(uv.x, uv.y, colour.r, colour.g, colour.b, colour.a, luminance);
        fragColor = vec4(blurred.rgb, colour.a);
    }
    else
    {
        fragColor = colour;
    }
}
#else
uniform sampler2D _MainTex;
in highp vec4 xlv_COLOR;
out vec4 fragColor;
void main()
{
    fragColor = texture(_MainTex, gl_PointCoord) * xlv_COLOR;
}
#endif
#endif
