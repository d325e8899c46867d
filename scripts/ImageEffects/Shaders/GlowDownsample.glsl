#version 300 es
// "Hidden/Effects/GlowDownsample": a quarter-size reduction over four
// neighbouring texels, tinted by the main colour's rgb. How much of a texel
// glows is its own alpha (the image marks what glows) plus four times the
// main colour's alpha (a glow everywhere). One pass.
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
uniform vec4 _MainTex_TexelSize;
uniform vec4 _Color;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    vec2 d = _MainTex_TexelSize.xy;
    vec2 uv = xlv_TEXCOORD0;
    vec4 sum = texture(_MainTex, uv + vec2(-d.x, -d.y)) + texture(_MainTex, uv + vec2(-d.x, d.y)) +
               texture(_MainTex, uv + vec2(d.x, d.y)) + texture(_MainTex, uv + vec2(d.x, -d.y));
    vec4 color = sum * 0.25;
    fragColor = vec4(color.rgb * _Color.rgb * (color.a + _Color.a * 4.0), color.a);
}
#endif
