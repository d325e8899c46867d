#version 300 es
// "Hidden/Effects/MaskedBrightPass": the brightness above _Threshold.x,
// scaled by _Threshold.y, and weighted by the source's alpha as far as
// _AlphaMaskWeight asks (0 ignores the alpha, 1 uses it fully). One pass.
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
uniform vec4 _Threshold;
uniform float _AlphaMaskWeight;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
    float mask = mix(1.0, color.a, clamp(_AlphaMaskWeight, 0.0, 1.0));
    fragColor = max(color - _Threshold.x, 0.0) * _Threshold.y * mask;
}
#endif
