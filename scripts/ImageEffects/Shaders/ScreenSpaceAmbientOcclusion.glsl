#version 300 es
// "Hidden/Effects/ScreenSpaceAmbientOcclusion": passes 0, 1 and 2 the
// occlusion from the depth-and-normals texture with 8, 14 and 26 samples
// reflected about the random-rotation texture; pass 3 a five-tap blur along
// _BlurTexelOffset that keeps depth edges; pass 4 the occlusion over the
// image.
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform vec4 _FarCorner;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    // The ray to the far plane through this corner, in view space.
    xlv_TEXCOORD1 = vec3((_glesMultiTexCoord0.xy * 2.0 - 1.0) * _FarCorner.xy, _FarCorner.z);
}
#endif

#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D _CameraDepthNormalsTexture;
uniform sampler2D _RandomTex;
uniform sampler2D _OcclusionTex;
uniform vec4 _NoiseScale;
uniform vec4 _OcclusionParams;
uniform vec4 _BlurTexelOffset;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_TEXCOORD1;
out vec4 fragColor;

// Depth (0 .. 1 of the far plane) and view-space normal of the encoded texel.
void DecodeDepthNormal(vec4 encoded, out float depth, out vec3 normal)
{
    depth = dot(encoded.zw, vec2(1.0, 1.0 / 255.0));
    vec3 n = vec3(encoded.xy * 3.5554 - 1.7777, 1.0);
    float g = 2.0 / dot(n, n);
    normal = vec3(g * n.xy, g - 1.0);
}

#if PASS <= 2
#if PASS == 0
const int kSamples = 8;
#elif PASS == 1
const int kSamples = 14;
#else
const int kSamples = 26;
#endif

vec3 SampleDirection(int index)
{
    // Directions spread over the sphere, shorter ones first.
    float i = float(index) + 0.5;
    float z = 1.0 - 2.0 * i / float(kSamples);
    float r = sqrt(max(0.0, 1.0 - z * z));
    float phi = i * 2.39996323;
    return vec3(r * cos(phi), r * sin(phi), z) * mix(0.3, 1.0, i / float(kSamples));
}

void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec3 random = texture(_RandomTex, uv * _NoiseScale.xy).xyz * 2.0 - 1.0;
    float depth;
    vec3 normal;
    DecodeDepthNormal(texture(_CameraDepthNormalsTexture, uv), depth, normal);
    float radius = _OcclusionParams.x / (depth * 100.0 + 0.0001);
    float occlusion = 0.0;
    for (int s = 0; s < kSamples; ++s)
    {
        vec3 direction = reflect(SampleDirection(s), random);
        direction *= sign(dot(normal, direction));
        vec2 at = uv + radius * direction.xy;
        float sampleDepth;
        vec3 sampleNormal;
        DecodeDepthNormal(texture(_CameraDepthNormalsTexture, at), sampleDepth, sampleNormal);
        float delta = (depth - sampleDepth * 0.999) * 100.0;
        if (delta > _OcclusionParams.y)
            occlusion += pow(1.0 / (1.0 + delta * delta), _OcclusionParams.z) * (1.0 - dot(sampleNormal, normal));
    }
    fragColor = vec4(1.0 - occlusion / float(kSamples));
}
#elif PASS == 3
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    float depth;
    vec3 normal;
    DecodeDepthNormal(texture(_CameraDepthNormalsTexture, uv), depth, normal);
    float sum = texture(_OcclusionTex, uv).r;
    float weight = 1.0;
    for (int tap = -2; tap <= 2; ++tap)
    {
        if (tap == 0)
            continue;
        vec2 at = uv + float(tap) * _BlurTexelOffset.xy;
        float tapDepth;
        vec3 tapNormal;
        DecodeDepthNormal(texture(_CameraDepthNormalsTexture, at), tapDepth, tapNormal);
        float w = clamp(dot(tapNormal, normal), 0.0, 1.0) * step(abs(tapDepth - depth), 0.002);
        sum += texture(_OcclusionTex, at).r * w;
        weight += w;
    }
    fragColor = vec4(sum / weight);
}
#else
void main()
{
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
    float occlusion = texture(_OcclusionTex, xlv_TEXCOORD0).r;
    fragColor = vec4(color.rgb * pow(occlusion, _OcclusionParams.w), color.a);
}
#endif
#endif
