#version 300 es
// "Hidden/Effects/ContrastStretchReduction": the range of a 2 x 2 block: the
// smallest minimum (red) and the largest maximum (green). One pass.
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
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    vec2 d = _MainTex_TexelSize.xy * 0.5;
    vec2 uv = xlv_TEXCOORD0;
    vec2 a = texture(_MainTex, uv + vec2(-d.x, -d.y)).rg;
    vec2 b = texture(_MainTex, uv + vec2(d.x, -d.y)).rg;
    vec2 c = texture(_MainTex, uv + vec2(-d.x, d.y)).rg;
    vec2 e = texture(_MainTex, uv + vec2(d.x, d.y)).rg;
    float low = min(min(a.x, b.x), min(c.x, e.x));
    float high = max(max(a.y, b.y), max(c.y, e.y));
    fragColor = vec4(low, high, 0.0, 1.0);
}
#endif
