#version 300 es
// "Hidden/Effects/DepthOfFieldBokeh": one bokeh sprite per texel of _Source,
// drawn over the screen quad meshes. Every vertex of a quad sits at its
// texel's place; the quad opens to _ArScale.xy times the texel's blur amount
// (alpha) around it when the texel holds bokeh colour, and stays closed
// (drawing nothing) otherwise. The sprite _MainTex is tinted by the texel's
// colour times _Intensity. Pass 0.
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform sampler2D _Source;
uniform highp vec4 _ArScale;
uniform float _Intensity;
out highp vec2 xlv_TEXCOORD0;
out lowp vec4 xlv_COLOR;
void main()
{
    ivec2 size = textureSize(_Source, 0);
    ivec2 texel = ivec2(_glesMultiTexCoord1.xy * vec2(size) + 0.5);
    vec4 bokeh = texelFetch(_Source, texel, 0);
    float lit = step(1e-3, dot(bokeh.rgb, vec3(1.0)));
    vec2 centre = (vec2(texel) + 0.5) / vec2(size) * 2.0 - 1.0;
    vec2 corner = (_glesMultiTexCoord0.xy - 0.5) * _ArScale.xy * max(bokeh.a, 0.25) * lit;
    gl_Position = glstate_matrix_mvp * vec4(centre + corner, _glesVertex.z, 1.0);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_COLOR = vec4(bokeh.rgb * _Intensity, 1.0);
}
#endif

#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
in highp vec2 xlv_TEXCOORD0;
in lowp vec4 xlv_COLOR;
out vec4 fragColor;

void main()
{
    fragColor = texture(_MainTex, xlv_TEXCOORD0) * xlv_COLOR;
}
#endif
