#version 300 es
// "Hidden/Effects/EdgeDetect": marks edges black over the image faded
// toward _BgColor by _BgFade, sampling neighbours _SampleDistance texels
// apart. Pass 0 compares depth and normals of the two diagonal pairs
// (_Sensitivity.x for normals, .y for depth) from _CameraDepthNormalsTexture,
// pass 1 the same over the four direct neighbours; pass 2 is a Sobel filter
// on linear depth raised to _Exponent, pass 3 compares linear depth of the
// diagonal pairs; pass 4 compares luminance of the direct neighbours with
// the threshold _Threshold. Passes 0 to 4.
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
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraDepthNormalsTexture;
uniform vec4 _ZBufferParams;
uniform vec4 _Sensitivity;
uniform float _BgFade;
uniform float _SampleDistance;
uniform vec4 _BgColor;
uniform float _Exponent;
uniform float _Threshold;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

float LinearDepth(vec2 uv)
{
    return 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
}

// 1 where the two depth-and-normals samples belong to the same surface.
float Same(vec4 a, vec4 b)
{
    vec2 normalDiff = abs(a.xy - b.xy) * _Sensitivity.x;
    float normalSame = (normalDiff.x + normalDiff.y) < 0.1 ? 1.0 : 0.0;
    float depthA = dot(a.zw, vec2(1.0, 1.0 / 255.0));
    float depthB = dot(b.zw, vec2(1.0, 1.0 / 255.0));
    float depthSame = abs(depthA - depthB) * _Sensitivity.y < 0.09 * depthA ? 1.0 : 0.0;
    return normalSame * depthSame;
}

float Luma(vec3 c)
{
    return dot(c, vec3(0.22, 0.707, 0.071));
}

void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec2 d = _MainTex_TexelSize.xy * _SampleDistance;
    vec4 color = texture(_MainTex, uv);
    vec4 base = mix(color, _BgColor, _BgFade);
    float edge = 0.0;
#if PASS == 0 || PASS == 1
#if PASS == 0
    vec2 o1 = vec2(d.x, d.y);
    vec2 o2 = vec2(-d.x, d.y);
#else
    vec2 o1 = vec2(d.x, 0.0);
    vec2 o2 = vec2(0.0, d.y);
#endif
    float same = Same(texture(_CameraDepthNormalsTexture, uv + o1), texture(_CameraDepthNormalsTexture, uv - o1)) *
                 Same(texture(_CameraDepthNormalsTexture, uv + o2), texture(_CameraDepthNormalsTexture, uv - o2));
    edge = 1.0 - same;
#elif PASS == 2
    float tl = LinearDepth(uv + vec2(-d.x, d.y));
    float t = LinearDepth(uv + vec2(0.0, d.y));
    float tr = LinearDepth(uv + vec2(d.x, d.y));
    float l = LinearDepth(uv + vec2(-d.x, 0.0));
    float r = LinearDepth(uv + vec2(d.x, 0.0));
    float bl = LinearDepth(uv + vec2(-d.x, -d.y));
    float b = LinearDepth(uv + vec2(0.0, -d.y));
    float br = LinearDepth(uv + vec2(d.x, -d.y));
    float gx = (tr + 2.0 * r + br) - (tl + 2.0 * l + bl);
    float gy = (tl + 2.0 * t + tr) - (bl + 2.0 * b + br);
    edge = clamp(pow(sqrt(gx * gx + gy * gy), _Exponent) * _Sensitivity.y, 0.0, 1.0);
#elif PASS == 3
    float centre = LinearDepth(uv);
    float a = abs(LinearDepth(uv + d) - LinearDepth(uv - d));
    float b = abs(LinearDepth(uv + vec2(-d.x, d.y)) - LinearDepth(uv + vec2(d.x, -d.y)));
    edge = (a + b) * _Sensitivity.y > 0.09 * centre ? 1.0 : 0.0;
#else
    float centre = Luma(color.rgb);
    float diff = max(max(abs(Luma(texture(_MainTex, uv + vec2(d.x, 0.0)).rgb) - centre),
                         abs(Luma(texture(_MainTex, uv - vec2(d.x, 0.0)).rgb) - centre)),
                     max(abs(Luma(texture(_MainTex, uv + vec2(0.0, d.y)).rgb) - centre),
                         abs(Luma(texture(_MainTex, uv - vec2(0.0, d.y)).rgb) - centre)));
    edge = diff > _Threshold ? 1.0 : 0.0;
#endif
    fragColor = vec4(base.rgb * (1.0 - edge), base.a);
}
#endif
