#version 300 es
// "Hidden/Effects/SeparableBlur": seven taps along _Offsets.xy (texture
// coordinates between taps) with binomial weights. Pass 0.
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
    vec2 d = _Offsets.xy;
    vec4 sum = texture(_MainTex, uv) * 0.3125;
    sum += (texture(_MainTex, uv + d) + texture(_MainTex, uv - d)) * 0.234375;
    sum += (texture(_MainTex, uv + 2.0 * d) + texture(_MainTex, uv - 2.0 * d)) * 0.09375;
    sum += (texture(_MainTex, uv + 3.0 * d) + texture(_MainTex, uv - 3.0 * d)) * 0.015625;
    fragColor = sum;
}
#endif
