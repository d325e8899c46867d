#version 300 es
// "TextKit/Distance Field": the kit's glyphs from their distance-field atlas.
// The atlas (Alpha8) holds 0.5 on the outline, more inside; _Spread atlas
// pixels of distance lie on each side of it. The face is the vertex colour
// times _FaceColor; an outline of _OutlineWidth (a fraction of the spread)
// in _OutlineColor straddles the edge. The second texture coordinate's y is
// the glyph's scale, negative for bold, which thickens the face by
// _WeightBold instead of _WeightRegular (a quarter of the spread per unit)
// on top of _FaceDilate. The edge is antialiased over one screen pixel.
// One pass.
//
// The same source serves GLSL ES 3 (as it stands) and GLSL ES 1.00 for the
// OpenGL ES 2 level: there the font maker drops the version line and puts
// `#define TEXTKIT_GLSL_ES1` and the derivatives extension first. Without
// that extension the edge is antialiased over one atlas pixel instead.
//
// Masking: with TEXTKIT_MASK_SOFT, TEXTKIT_MASK_HARD or TEXTKIT_MASK_SPARE
// defined, the glyphs are clipped to _ClipRect (centre x, y and half width,
// height in the text's own units, the softness included). The soft mask
// fades the alpha to 0 over _MaskSoftnessX and _MaskSoftnessY inside the
// rectangle's edges; the other two cut at the edge.
#if defined(TEXTKIT_MASK_SOFT) || defined(TEXTKIT_MASK_HARD) || defined(TEXTKIT_MASK_SPARE)
#define TEXTKIT_MASKED
#endif
#ifdef TEXTKIT_GLSL_ES1
#define TEXTKIT_ATTRIBUTE attribute
#define TEXTKIT_VARYING_OUT varying
#define TEXTKIT_VARYING_IN varying
#else
#define TEXTKIT_ATTRIBUTE in
#define TEXTKIT_VARYING_OUT out
#define TEXTKIT_VARYING_IN in
#endif
#ifdef VERTEX
TEXTKIT_ATTRIBUTE vec4 _glesVertex;
TEXTKIT_ATTRIBUTE vec4 _glesColor;
TEXTKIT_ATTRIBUTE vec4 _glesMultiTexCoord0;
TEXTKIT_ATTRIBUTE vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _FaceColor;
TEXTKIT_VARYING_OUT lowp vec4 xlv_COLOR;
TEXTKIT_VARYING_OUT highp vec2 xlv_TEXCOORD0;
TEXTKIT_VARYING_OUT highp float xlv_WEIGHT;
#ifdef TEXTKIT_MASKED
TEXTKIT_VARYING_OUT highp vec2 xlv_MASKPOSITION;
#endif
uniform highp float _WeightRegular;
uniform highp float _WeightBold;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor * _FaceColor;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_WEIGHT = _glesMultiTexCoord1.y < 0.0 ? _WeightBold : _WeightRegular;
#ifdef TEXTKIT_MASKED
    xlv_MASKPOSITION = _glesVertex.xy;
#endif
}
#endif

#ifdef FRAGMENT
// GLSL ES 1.00 makes high precision in fragment programs optional: without
// it the fragment stage works in medium precision.
#if defined(TEXTKIT_GLSL_ES1) && !defined(GL_FRAGMENT_PRECISION_HIGH)
#define TEXTKIT_FRAGMENT_HIGHP mediump
#else
#define TEXTKIT_FRAGMENT_HIGHP highp
#endif
precision TEXTKIT_FRAGMENT_HIGHP float;
uniform sampler2D _MainTex;
uniform float _Spread;
uniform float _FaceDilate;
uniform float _OutlineWidth;
uniform lowp vec4 _OutlineColor;
TEXTKIT_VARYING_IN lowp vec4 xlv_COLOR;
TEXTKIT_VARYING_IN TEXTKIT_FRAGMENT_HIGHP vec2 xlv_TEXCOORD0;
TEXTKIT_VARYING_IN TEXTKIT_FRAGMENT_HIGHP float xlv_WEIGHT;
#ifdef TEXTKIT_MASKED
uniform TEXTKIT_FRAGMENT_HIGHP vec4 _ClipRect;
uniform float _MaskSoftnessX;
uniform float _MaskSoftnessY;
TEXTKIT_VARYING_IN TEXTKIT_FRAGMENT_HIGHP vec2 xlv_MASKPOSITION;
#endif
#ifdef TEXTKIT_GLSL_ES1
// The atlas's size in pixels (z, w), which the engine sets with the texture.
uniform TEXTKIT_FRAGMENT_HIGHP vec4 _MainTex_TexelSize;
#define TEXTKIT_FIELD(uv) texture2D(_MainTex, uv).a
#define TEXTKIT_ATLAS_SIZE _MainTex_TexelSize.zw
#define fragColor gl_FragColor
#else
#define TEXTKIT_FIELD(uv) texture(_MainTex, uv).a
#define TEXTKIT_ATLAS_SIZE vec2(textureSize(_MainTex, 0))
out vec4 fragColor;
#endif

void main()
{
    float spread = max(_Spread, 1.0);
    // Signed distance to the outline in atlas pixels, inside positive,
    // moved out by the dilation and the weight.
    float field = TEXTKIT_FIELD(xlv_TEXCOORD0);
    float distance = (field - 0.5) * 2.0 * spread + (_FaceDilate + xlv_WEIGHT * 0.25) * spread;
    // Screen pixels per atlas pixel along the text.
#if defined(TEXTKIT_GLSL_ES1) && !defined(GL_OES_standard_derivatives)
    float texelsPerPixel = 1.0;
#else
    vec2 atlasPixels = xlv_TEXCOORD0 * TEXTKIT_ATLAS_SIZE;
    float texelsPerPixel = max(length(fwidth(atlasPixels)) * 0.70710678, 1e-4);
#endif
    float halfOutline = clamp(_OutlineWidth, 0.0, 1.0) * spread * 0.5;
    float outer = clamp((distance + halfOutline) / texelsPerPixel + 0.5, 0.0, 1.0);
    float inner = clamp((distance - halfOutline) / texelsPerPixel + 0.5, 0.0, 1.0);
    vec4 face = xlv_COLOR;
    vec4 outline = vec4(_OutlineColor.rgb, _OutlineColor.a * xlv_COLOR.a);
    vec4 colour = halfOutline > 0.0 ? mix(outline, face, inner) : face;
    float alpha = colour.a * outer;
#ifdef TEXTKIT_MASKED
    // How far inside the rectangle's edge, on each axis.
    vec2 inside = _ClipRect.zw - abs(xlv_MASKPOSITION - _ClipRect.xy);
#ifdef TEXTKIT_MASK_SOFT
    vec2 softness = max(vec2(_MaskSoftnessX, _MaskSoftnessY), vec2(1e-4));
    vec2 mask = clamp(inside / softness, 0.0, 1.0);
#else
    vec2 mask = step(0.0, inside);
#endif
    alpha *= mask.x * mask.y;
#endif
    fragColor = vec4(colour.rgb, alpha);
}
#endif
