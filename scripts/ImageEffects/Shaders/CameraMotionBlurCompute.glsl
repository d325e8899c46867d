#version 300 es
// "Hidden/Effects/CameraMotionBlurCompute": the camera motion blur's
// reconstruction for devices with compute-class support, over the same
// velocity buffer as "Hidden/Effects/CameraMotionBlur" (screen motions in
// source pixels, signed, in the red and green channels). Pass 0 keeps the
// longest velocity of each _MaxRadius-sized tile of _MainTex; pass 1 the
// longest of each tile's 3 x 3 neighbourhood; pass 2 reconstructs the blur
// along the neighbourhood's velocity with a sample count that grows with its
// length (half its length in pixels, from 8 up to 32), each sample weighted
// by how far it and the centre reach and which lies in front (soft depth
// _SoftZDistance). Neighbourhoods below _MinVelocity (at least half a pixel)
// do not blur; _Jitter scales the _NoiseTex offset of the samples.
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
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _VelTex;
uniform sampler2D _NeighbourMaxTex;
uniform sampler2D _NoiseTex;
uniform float _MaxRadius;
uniform float _MinVelocity;
uniform float _Jitter;
uniform float _SoftZDistance;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

const int kFewestSamples = 8;
const int kMostSamples = 32;

vec2 Longest(vec2 a, vec2 b)
{
    return dot(b, b) > dot(a, a) ? b : a;
}

float Jitter(vec2 uv)
{
    return (texture(_NoiseTex, uv * 11.0).r - 0.5) * _Jitter;
}

// The weight of a sample a distance along the blur: a texel in front that
// reaches the centre, the centre reaching back over the sample, or both
// blurred alike.
float SampleWeight(float centreDepth, vec2 sampleUv, float centreLength, float distance)
{
    float sampleDepth = texture(_CameraDepthTexture, sampleUv).r;
    float sampleLength = length(texture(_VelTex, sampleUv).xy);
    float front = clamp(1.0 - (sampleDepth - centreDepth) / _SoftZDistance, 0.0, 1.0);
    float back = clamp(1.0 + (sampleDepth - centreDepth) / _SoftZDistance, 0.0, 1.0);
    float reachesCentre = clamp(1.0 - distance / max(sampleLength, 1e-4), 0.0, 1.0);
    float reachedByCentre = clamp(1.0 - distance / max(centreLength, 1e-4), 0.0, 1.0);
    float alike = clamp(1.0 - abs(distance - sampleLength), 0.0, 1.0) * clamp(1.0 - abs(distance - centreLength), 0.0, 1.0);
    return front * reachesCentre + back * reachedByCentre + 2.0 * alike;
}

vec4 Reconstruct(vec2 uv)
{
    vec2 neighbourMax = texture(_NeighbourMaxTex, uv).xy;
    vec4 centre = texture(_MainTex, uv);
    float reach = length(neighbourMax);
    if (reach <= max(_MinVelocity, 0.5))
        return centre;
    float centreDepth = texture(_CameraDepthTexture, uv).r;
    float centreLength = max(length(texture(_VelTex, uv).xy), 0.5);
    float total = 1.0 / centreLength;
    vec4 sum = centre * total;
    float jitter = Jitter(uv);
    int samples = clamp(int(ceil(reach * 0.5)), kFewestSamples, kMostSamples);
    for (int i = 0; i < samples; ++i)
    {
        float t = mix(-1.0, 1.0, (float(i) + jitter + 1.0) / float(samples + 1));
        vec2 offset = neighbourMax * t;
        vec2 sampleUv = uv + offset * _MainTex_TexelSize.xy;
        float weight = SampleWeight(centreDepth, sampleUv, centreLength, length(offset));
        sum += texture(_MainTex, sampleUv) * weight;
        total += weight;
    }
    return sum / total;
}

void main()
{
    vec2 uv = xlv_TEXCOORD0;
#if PASS == 0
    ivec2 size = textureSize(_MainTex, 0);
    int tile = max(int(_MaxRadius), 1);
    ivec2 origin = ivec2(gl_FragCoord.xy) * tile;
    vec2 longest = vec2(0.0);
    for (int y = 0; y < tile; ++y)
        for (int x = 0; x < tile; ++x)
            longest = Longest(longest, texelFetch(_MainTex, min(origin + ivec2(x, y), size - 1), 0).xy);
    fragColor = vec4(longest, 0.0, 0.0);
#elif PASS == 1
    ivec2 size = textureSize(_MainTex, 0);
    ivec2 at = ivec2(gl_FragCoord.xy);
    vec2 longest = vec2(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            longest = Longest(longest, texelFetch(_MainTex, clamp(at + ivec2(x, y), ivec2(0), size - 1), 0).xy);
    fragColor = vec4(longest, 0.0, 0.0);
#else
    fragColor = Reconstruct(uv);
#endif
}
#endif
