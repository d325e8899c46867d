#version 300 es
// "Hidden/Effects/ConeBlur": the average of the four taps of a multi-tap
// blit (reduction and cone passes alike). One pass.
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
in vec4 _glesMultiTexCoord2;
in vec4 _glesMultiTexCoord3;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
out highp vec2 xlv_TEXCOORD2;
out highp vec2 xlv_TEXCOORD3;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = _glesMultiTexCoord1.xy;
    xlv_TEXCOORD2 = _glesMultiTexCoord2.xy;
    xlv_TEXCOORD3 = _glesMultiTexCoord3.xy;
}
#endif

#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
in highp vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
in highp vec2 xlv_TEXCOORD2;
in highp vec2 xlv_TEXCOORD3;
out vec4 fragColor;

void main()
{
    vec4 sum = texture(_MainTex, xlv_TEXCOORD0) + texture(_MainTex, xlv_TEXCOORD1) +
               texture(_MainTex, xlv_TEXCOORD2) + texture(_MainTex, xlv_TEXCOORD3);
    fragColor = sum * 0.25;
}
#endif
