#version 300 es
// "Hidden/Effects/FilmicGrainCompute": the film grain of devices with
// compute-class support. The tile quads are laid out as in FilmicGrain;
// the noise cell is further moved each frame by a hash of _FrameNumber, so
// the grain changes from frame to frame. Pass 0 blends colour noise in, pass
// 1 grey noise (the red noise channel for all three); passes 2 and 3 write
// colour and grey noise alone; pass 4 is the full-screen blit that blends a
// smaller _NoiseTex in. Passes 0 to 4.
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _NoiseTex_TexelSize;
uniform highp vec4 _NoiseTilingPerChannel;
uniform highp float _FrameNumber;
out highp vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
out highp vec2 xlv_TEXCOORD2;
out highp vec2 xlv_TEXCOORD3;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
#if PASS == 4
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD2 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD3 = _glesMultiTexCoord0.xy;
#else
    vec2 jitter = fract(vec2(0.7548776662, 0.5698402910) * _FrameNumber);
    vec2 cell = _glesMultiTexCoord0.xy + jitter;
    vec2 local = _glesMultiTexCoord1.xy * _NoiseTex_TexelSize.xy;
    xlv_TEXCOORD0 = _glesVertex.xy;
    xlv_TEXCOORD1 = cell + local * _NoiseTilingPerChannel.x;
    xlv_TEXCOORD2 = cell + local * _NoiseTilingPerChannel.y;
    xlv_TEXCOORD3 = cell + local * _NoiseTilingPerChannel.z;
#endif
}
#endif

#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D _NoiseTex;
uniform vec4 _NoisePerChannel;
uniform vec4 _MidGrey;
uniform vec4 _NoiseAmount;
in highp vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
in highp vec2 xlv_TEXCOORD2;
in highp vec2 xlv_TEXCOORD3;
out vec4 fragColor;

vec3 Noise()
{
#if PASS == 1 || PASS == 3
    return vec3(texture(_NoiseTex, xlv_TEXCOORD1).r);
#else
    return vec3(texture(_NoiseTex, xlv_TEXCOORD1).r, texture(_NoiseTex, xlv_TEXCOORD2).g,
                texture(_NoiseTex, xlv_TEXCOORD3).b);
#endif
}

vec4 Blend(vec4 color, vec3 noise)
{
    float luma = dot(color.rgb, vec3(0.22, 0.707, 0.071));
    float highlight = clamp((luma - _MidGrey.x) * _MidGrey.y, 0.0, 1.0);
    float shadow = clamp((luma - _MidGrey.x) * _MidGrey.z, 0.0, 1.0);
    float mid = 1.0 - highlight - shadow;
    float amount = dot(vec3(mid, shadow, highlight), _NoiseAmount.xyz);
    vec3 grain = (noise - 0.5) * 2.0 * _NoisePerChannel.rgb;
    return vec4(color.rgb + grain * amount * 0.5, color.a);
}

void main()
{
#if PASS == 2 || PASS == 3
    fragColor = vec4(Noise(), 1.0);
#elif PASS == 4
    fragColor = Blend(texture(_MainTex, xlv_TEXCOORD0), texture(_NoiseTex, xlv_TEXCOORD0).rgb);
#else
    fragColor = Blend(texture(_MainTex, xlv_TEXCOORD0), Noise());
#endif
}
#endif
