#version 300 es
// "Hidden/Effects/ColorCorrectionRamp": each channel looked up in the
// ramp texture (red in its red, green in its green, blue in its blue). One
// pass.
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
uniform sampler2D _RampTex;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
    float red = texture(_RampTex, vec2(color.r, 0.5)).r;
    float green = texture(_RampTex, vec2(color.g, 0.5)).g;
    float blue = texture(_RampTex, vec2(color.b, 0.5)).b;
    fragColor = vec4(red, green, blue, color.a);
}
#endif
