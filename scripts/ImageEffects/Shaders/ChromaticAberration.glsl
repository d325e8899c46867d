#version 300 es
// "Hidden/Effects/ChromaticAberration": pass 0 halves the image with four
// bilinear taps; pass 1 moves red and blue apart toward the borders by
// _ChromaticAberration texels times the squared distance from the centre;
// pass 2 also smears the channels along the border direction between
// _BlurDistance.x and .y texels, by _AxialAberration, weighting each tap by
// its luminance difference from the centre tap times _Luminance. Passes 0
// to 2.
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
uniform float _ChromaticAberration;
uniform float _AxialAberration;
uniform vec4 _BlurDistance;
uniform float _Luminance;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

float Luma(vec3 c)
{
    return dot(c, vec3(0.22, 0.707, 0.071));
}

void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec2 d = _MainTex_TexelSize.xy;
#if PASS == 0
    vec2 h = d * 0.5;
    fragColor = (texture(_MainTex, uv + vec2(-h.x, -h.y)) + texture(_MainTex, uv + vec2(h.x, -h.y)) +
                 texture(_MainTex, uv + vec2(-h.x, h.y)) + texture(_MainTex, uv + vec2(h.x, h.y))) * 0.25;
#else
    vec2 coords = (uv - 0.5) * 2.0;
    float coordDot = dot(coords, coords);
    vec2 shift = coords * coordDot * _ChromaticAberration * d;
    vec4 color = texture(_MainTex, uv);
    color.r = texture(_MainTex, uv - shift).r;
    color.b = texture(_MainTex, uv + shift).b;
#if PASS == 2
    vec2 axis = coords * coordDot * _AxialAberration * d;
    vec3 sum = color.rgb;
    float weight = 1.0;
    float centre = Luma(color.rgb);
    for (int i = 0; i < 6; ++i)
    {
        float t = mix(_BlurDistance.x, _BlurDistance.y, float(i) / 5.0);
        vec3 tap = texture(_MainTex, uv + axis * t).rgb;
        float w = clamp(1.0 - abs(Luma(tap) - centre) * _Luminance, 0.0, 1.0) * (length(axis) > 0.0 ? 1.0 : 0.0);
        sum += tap * w;
        weight += w;
    }
    color.rgb = sum / weight;
#endif
    fragColor = color;
#endif
}
#endif
