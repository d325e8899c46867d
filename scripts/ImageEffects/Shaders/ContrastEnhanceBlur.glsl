#version 300 es
// "Hidden/Effects/ContrastEnhanceBlur": a seven-tap Gaussian blur along
// _Offsets.xy (in texture coordinates). One pass.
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
uniform vec4 _Offsets;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec2 step = _Offsets.xy;
    vec4 sum = texture(_MainTex, uv) * 0.324;
    sum += (texture(_MainTex, uv + step) + texture(_MainTex, uv - step)) * 0.232;
    sum += (texture(_MainTex, uv + 2.0 * step) + texture(_MainTex, uv - 2.0 * step)) * 0.0855;
    sum += (texture(_MainTex, uv + 3.0 * step) + texture(_MainTex, uv - 3.0 * step)) * 0.0205;
    fragColor = sum;
}
#endif
