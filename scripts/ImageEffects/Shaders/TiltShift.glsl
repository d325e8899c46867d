#version 300 es
// "Hidden/Effects/TiltShift": the lens blur. Each texel's blur amount is its
// distance from the sharp zone (the band across the middle for the even
// passes, the centre for the odd ones, the iris) times _BlurArea, at most 1;
// the blur spreads taps over a disc of that amount times _BlurSize texels.
// Passes 0 and 1 take 8 taps, 2 and 3 take 16, 4 and 5 take 24; pass 6
// mixes the image with the reduced blur in _MainTexBlurred by the amount.
// Passes 0 to 6.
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
uniform sampler2D _MainTexBlurred;
uniform highp vec4 _MainTex_TexelSize;
uniform float _BlurSize;
uniform float _BlurArea;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

float BlurAmount(vec2 uv, bool iris)
{
    vec2 centred = uv * 2.0 - 1.0;
    float distance = iris ? length(centred) : abs(centred.y);
    return clamp(distance * _BlurArea, 0.0, 1.0);
}

#if PASS == 6
void main()
{
    vec4 sharp = texture(_MainTex, xlv_TEXCOORD0);
    vec4 blurred = texture(_MainTexBlurred, xlv_TEXCOORD0);
    fragColor = mix(sharp, blurred, BlurAmount(xlv_TEXCOORD0, false));
}
#else
#if PASS < 2
const int kTaps = 8;
#elif PASS < 4
const int kTaps = 16;
#else
const int kTaps = 24;
#endif
const bool kIris = (PASS - (PASS / 2) * 2) == 1;

void main()
{
    float amount = BlurAmount(xlv_TEXCOORD0, kIris);
    vec2 radius = _MainTex_TexelSize.xy * (amount * _BlurSize);
    vec4 sum = texture(_MainTex, xlv_TEXCOORD0);
    for (int i = 0; i < kTaps; ++i)
    {
        // Taps on a spiral out to the disc's edge, evenly around it.
        float t = (float(i) + 1.0) / float(kTaps);
        float angle = float(i) * 2.39996323;
        sum += texture(_MainTex, xlv_TEXCOORD0 + vec2(cos(angle), sin(angle)) * radius * sqrt(t));
    }
    fragColor = sum / float(kTaps + 1);
}
#endif
#endif
