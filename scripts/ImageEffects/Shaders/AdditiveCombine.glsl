#version 300 es
// "Hidden/Effects/AdditiveCombine": the source scaled by _Intensity, added
// onto the target by the pass's additive blending. One pass.
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif

#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform float _Intensity;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    fragColor = texture(_MainTex, xlv_TEXCOORD0) * _Intensity;
}
#endif
