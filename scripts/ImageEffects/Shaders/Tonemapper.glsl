#version 300 es
// "Hidden/Effects/Tonemapper": the tonemapping operators and the adaptive
// luminance chain. Passes 0 to 10.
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
uniform sampler2D _Curve;
uniform sampler2D _SmallTex;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _HdrParams;
uniform float _ExposureAdjustment;
uniform float _RangeScale;
uniform float _AdaptionSpeed;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

float Luminance(vec3 c)
{
    return dot(c, vec3(0.2126, 0.7152, 0.0722));
}

vec3 Filmic(vec3 x)
{
    const float A = 0.15, B = 0.50, C = 0.10, D = 0.20, E = 0.02, F = 0.30;
    return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}

void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 color = texture(_MainTex, uv);
#if PASS == 0 || PASS == 10
    // Adaptive operators: the key over the adapted average luminance.
    float average = max(texture(_SmallTex, vec2(0.5)).r, 0.001);
    float lum = max(Luminance(color.rgb), 0.0001);
    float scaled = _HdrParams.x * lum / average;
    #if PASS == 0
    float mapped = scaled / (1.0 + scaled);
    #else
    float mapped = scaled * (1.0 + scaled / _HdrParams.w) / (1.0 + scaled);
    #endif
    fragColor = vec4(color.rgb * (mapped / lum), color.a);
#elif PASS == 1
    // Log luminance for the chain's average.
    fragColor = vec4(log(max(Luminance(color.rgb), 0.0001)));
#elif PASS == 2 || PASS == 3
    // The adapted luminance: the first frame takes the average, later frames
    // move towards it through the pass's blending (alpha is the step).
    float average = exp(color.r);
    #if PASS == 3
    fragColor = vec4(average, average, average, 1.0);
    #else
    fragColor = vec4(average, average, average, clamp(_AdaptionSpeed * 0.0125, 0.0, 1.0));
    #endif
#elif PASS == 4
    // The baked user curve over the luminance.
    float lum = max(Luminance(color.rgb), 0.0001);
    float mapped = texture(_Curve, vec2(clamp(lum * _RangeScale, 0.0, 1.0), 0.5)).r;
    fragColor = vec4(color.rgb * (mapped / lum), color.a);
#elif PASS == 5
    vec3 white = Filmic(vec3(11.2));
    fragColor = vec4(Filmic(color.rgb * _ExposureAdjustment) / white, color.a);
#elif PASS == 6
    vec3 c = color.rgb * _ExposureAdjustment;
    fragColor = vec4(c / (1.0 + c), color.a);
#elif PASS == 7
    vec3 x = max(vec3(0.0), color.rgb * _ExposureAdjustment - 0.004);
    fragColor = vec4((x * (6.2 * x + 0.5)) / (x * (6.2 * x + 1.7) + 0.06), color.a);
#elif PASS == 8
    fragColor = vec4(1.0 - exp2(-_ExposureAdjustment * color.rgb), color.a);
#elif PASS == 9
    // A box step down the luminance chain.
    vec2 d = _MainTex_TexelSize.xy;
    fragColor = 0.25 * (texture(_MainTex, uv + vec2(-d.x, -d.y)) + texture(_MainTex, uv + vec2(d.x, -d.y)) +
                        texture(_MainTex, uv + vec2(-d.x, d.y)) + texture(_MainTex, uv + vec2(d.x, d.y)));
#else
    fragColor = color;
#endif
}
#endif
