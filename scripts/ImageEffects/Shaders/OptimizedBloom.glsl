#version 300 es
// "Hidden/Effects/OptimizedBloom": pass 0 adds _Bloom times _Parameter.w
// onto the image; pass 1 reduces over four bilinear taps and keeps what lies
// above the threshold _Parameter.z; passes 2 and 3 blur vertically and
// horizontally with seven Gaussian taps, passes 4 and 5 with seven tent
// taps, _Parameter.x texels apart. Passes 0 to 5.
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
uniform sampler2D _Bloom;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _Parameter;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

vec4 SevenTaps(vec2 uv, vec2 step, float w0, float w1, float w2, float w3)
{
    vec4 sum = texture(_MainTex, uv) * w0;
    sum += (texture(_MainTex, uv + step) + texture(_MainTex, uv - step)) * w1;
    sum += (texture(_MainTex, uv + 2.0 * step) + texture(_MainTex, uv - 2.0 * step)) * w2;
    sum += (texture(_MainTex, uv + 3.0 * step) + texture(_MainTex, uv - 3.0 * step)) * w3;
    return sum;
}

void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec2 d = _MainTex_TexelSize.xy;
#if PASS == 1
    vec2 h = d * 0.5;
    vec4 color = (texture(_MainTex, uv + vec2(-h.x, -h.y)) + texture(_MainTex, uv + vec2(h.x, -h.y)) +
                  texture(_MainTex, uv + vec2(-h.x, h.y)) + texture(_MainTex, uv + vec2(h.x, h.y))) * 0.25;
    fragColor = max(color - _Parameter.z, 0.0);
#elif PASS == 2
    fragColor = SevenTaps(uv, vec2(0.0, d.y * _Parameter.x), 0.324, 0.232, 0.0855, 0.0205);
#elif PASS == 3
    fragColor = SevenTaps(uv, vec2(d.x * _Parameter.x, 0.0), 0.324, 0.232, 0.0855, 0.0205);
#elif PASS == 4
    fragColor = SevenTaps(uv, vec2(0.0, d.y * _Parameter.x), 0.25, 0.1875, 0.125, 0.0625);
#elif PASS == 5
    fragColor = SevenTaps(uv, vec2(d.x * _Parameter.x, 0.0), 0.25, 0.1875, 0.125, 0.0625);
#else
    fragColor = texture(_MainTex, uv) + texture(_Bloom, uv) * _Parameter.w;
#endif
}
#endif
