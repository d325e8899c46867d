#version 300 es
// "Hidden/Effects/CameraMotionBlur": the camera motion blur. Velocities are
// screen motions in source pixels, signed, in the red and green channels.
// Pass 0 reconstructs each texel's velocity from _CameraDepthTexture and the
// matrices (_InvViewProj back to the world, _PrevViewProj onto the previous
// frame), scaled by _VelocityScale and at most _MaxVelocity long; pass 1
// shows velocities (absolute, times _DisplayVelocityScale / _MaxVelocity);
// pass 2 keeps the longest velocity of each _MaxRadius-sized tile of
// _MainTex; pass 3 the longest of each tile's 3 x 3 neighbourhood; pass 4
// reconstructs the blur along the neighbourhood's velocity, each sample
// weighted by how far it and the centre reach and which lies in front
// (soft depth _SoftZDistance); pass 7 does so on a disc around that line;
// pass 5 blurs along the texel's own velocity; pass 6 along the camera's
// motion _BlurDirection (x vertical, y horizontal, z turning about the
// centre, w toward or away from it). Velocities below _MinVelocity do not
// blur; _Jitter scales the _NoiseTex offset of the samples.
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
uniform mat4 _InvViewProj;
uniform mat4 _PrevViewProj;
uniform float _MaxVelocity;
uniform float _MaxRadius;
uniform float _MinVelocity;
uniform float _VelocityScale;
uniform float _Jitter;
uniform float _SoftZDistance;
uniform float _DisplayVelocityScale;
uniform vec4 _BlurDirection;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

const int kSamples = 10;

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
float SampleWeight(vec2 uv, vec2 sampleUv, float centreLength, float distance)
{
    float centreDepth = texture(_CameraDepthTexture, uv).r;
    float sampleDepth = texture(_CameraDepthTexture, sampleUv).r;
    float sampleLength = length(texture(_VelTex, sampleUv).xy);
    float front = clamp(1.0 - (sampleDepth - centreDepth) / _SoftZDistance, 0.0, 1.0);
    float back = clamp(1.0 + (sampleDepth - centreDepth) / _SoftZDistance, 0.0, 1.0);
    float reachesCentre = clamp(1.0 - distance / max(sampleLength, 1e-4), 0.0, 1.0);
    float reachedByCentre = clamp(1.0 - distance / max(centreLength, 1e-4), 0.0, 1.0);
    float alike = clamp(1.0 - abs(distance - sampleLength), 0.0, 1.0) * clamp(1.0 - abs(distance - centreLength), 0.0, 1.0);
    return front * reachesCentre + back * reachedByCentre + 2.0 * alike;
}

vec4 Reconstruct(vec2 uv, bool disc)
{
    vec2 neighbourMax = texture(_NeighbourMaxTex, uv).xy;
    vec4 centre = texture(_MainTex, uv);
    if (length(neighbourMax) <= max(_MinVelocity, 0.5))
        return centre;
    float centreLength = max(length(texture(_VelTex, uv).xy), 0.5);
    float total = 1.0 / centreLength;
    vec4 sum = centre * total;
    float jitter = Jitter(uv);
    vec2 side = vec2(-neighbourMax.y, neighbourMax.x) * 0.25;
    for (int i = 0; i < kSamples; ++i)
    {
        if (i == kSamples / 2)
            continue;
        float t = mix(-1.0, 1.0, (float(i) + jitter + 1.0) / float(kSamples + 1));
        vec2 offset = neighbourMax * t;
        if (disc)
            offset += side * (float(i % 3) - 1.0);
        vec2 sampleUv = uv + offset * _MainTex_TexelSize.xy;
        float weight = SampleWeight(uv, sampleUv, centreLength, length(offset));
        sum += texture(_MainTex, sampleUv) * weight;
        total += weight;
    }
    return sum / total;
}

vec4 BlurAlong(vec2 uv, vec2 velocity)
{
    if (length(velocity) < _MinVelocity)
        return texture(_MainTex, uv);
    vec4 sum = vec4(0.0);
    float jitter = Jitter(uv);
    for (int i = 0; i < kSamples; ++i)
    {
        float t = (float(i) + jitter) / float(kSamples - 1) - 0.5;
        sum += texture(_MainTex, uv + velocity * t * _MainTex_TexelSize.xy);
    }
    return sum / float(kSamples);
}

void main()
{
    vec2 uv = xlv_TEXCOORD0;
#if PASS == 0
    float depth = texture(_CameraDepthTexture, uv).r;
    vec4 world = _InvViewProj * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    world /= world.w;
    vec4 previous = _PrevViewProj * world;
    vec2 previousUv = previous.xy / previous.w * 0.5 + 0.5;
    vec2 velocity = (uv - previousUv) * _MainTex_TexelSize.zw * _VelocityScale;
    float speed = length(velocity);
    if (speed > _MaxVelocity)
        velocity *= _MaxVelocity / speed;
    fragColor = vec4(velocity, 0.0, 0.0);
#elif PASS == 1
    vec2 velocity = texture(_MainTex, uv).xy;
    fragColor = vec4(abs(velocity) * _DisplayVelocityScale / max(_MaxVelocity, 1.0), 0.0, 1.0);
#elif PASS == 2
    ivec2 size = textureSize(_MainTex, 0);
    int tile = max(int(_MaxRadius), 1);
    ivec2 origin = ivec2(gl_FragCoord.xy) * tile;
    vec2 longest = vec2(0.0);
    for (int y = 0; y < tile; ++y)
        for (int x = 0; x < tile; ++x)
            longest = Longest(longest, texelFetch(_MainTex, min(origin + ivec2(x, y), size - 1), 0).xy);
    fragColor = vec4(longest, 0.0, 0.0);
#elif PASS == 3
    ivec2 size = textureSize(_MainTex, 0);
    ivec2 at = ivec2(gl_FragCoord.xy);
    vec2 longest = vec2(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            longest = Longest(longest, texelFetch(_MainTex, clamp(at + ivec2(x, y), ivec2(0), size - 1), 0).xy);
    fragColor = vec4(longest, 0.0, 0.0);
#elif PASS == 4
    fragColor = Reconstruct(uv, false);
#elif PASS == 5
    fragColor = BlurAlong(uv, texture(_VelTex, uv).xy * _VelocityScale);
#elif PASS == 6
    vec2 fromCentre = (uv - 0.5) * 2.0;
    vec2 velocity = vec2(_BlurDirection.y, _BlurDirection.x) + _BlurDirection.z * vec2(-fromCentre.y, fromCentre.x) +
                    _BlurDirection.w * fromCentre;
    fragColor = BlurAlong(uv, velocity * _VelocityScale);
#else
    fragColor = Reconstruct(uv, true);
#endif
}
#endif
