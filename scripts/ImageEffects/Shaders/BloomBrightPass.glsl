#version 300 es
// "Hidden/Effects/BloomBrightPass": what lies above the threshold, by one
// value (pass 0) or per channel (pass 1).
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
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
#if PASS == 0
    fragColor = max(color - _Threshold.x, 0.0);
#else
    fragColor = max(color - _Threshold, 0.0);
#endif
}
#endif
