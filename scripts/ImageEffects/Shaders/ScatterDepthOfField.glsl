#version 300 es
// "Hidden/Effects/ScatterDepthOfField": the passes of the scattering depth
// of field. The circle of confusion of a texel goes in alpha: pass 0 writes
// it from the depth texture (zero within _CurveParams.y of the focal
// fraction _CurveParams.w, scaled by the aperture _CurveParams.z), pass 4
// writes the foreground's alone, pass 13 keeps the larger of a texel's own
// and the dilated foreground's _FgOverlap. Passes 11 and 17 blur over a disc
// of the texel's amount times _Offsets.y (w) texels, with 8 and 16 taps;
// passes 12 and 18 mix the image with the low-resolution blur _LowRez by its
// amount (18 with four filtered taps _Offsets.x apart); pass 9 does the same
// and then lays the foreground _FgOverlap over it. Passes 2, 5 and 19 are
// weighted blurs along _Offsets.xy, pass 3 merges the foreground, passes 6
// and 15 downsample, pass 16 shows the amounts, passes 20 and 21 copy and
// add. Passes 0 to 21.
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
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _FgOverlap;
uniform sampler2D _LowRez;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _CurveParams;
uniform highp vec4 _Offsets;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

float LinearDepth(vec2 uv)
{
    float z = texture(_CameraDepthTexture, uv).x;
    return 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
}

float Confusion(float d)
{
    float away = max(abs(d - _CurveParams.w) - _CurveParams.y, 0.0);
    return clamp(away * _CurveParams.z / max(d, 1e-4), 0.0, 1.0);
}

vec4 Disc(vec2 uv, int taps)
{
    vec4 centre = texture(_MainTex, uv);
    vec2 radius = _MainTex_TexelSize.xy * centre.a * _Offsets.w;
    vec3 sum = centre.rgb;
    float total = 1.0;
    for (int i = 0; i < taps; ++i)
    {
        float t = (float(i) + 1.0) / float(taps);
        float angle = float(i) * 2.39996323;
        vec4 tap = texture(_MainTex, uv + vec2(cos(angle), sin(angle)) * radius * sqrt(t));
        float weight = tap.a >= centre.a * t ? 1.0 : tap.a;
        sum += tap.rgb * weight;
        total += weight;
    }
    return vec4(sum / total, centre.a);
}

vec4 Along(vec2 uv)
{
    const float kWeights[5] = float[5](0.1, 0.2, 0.4, 0.2, 0.1);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 5; ++i)
        sum += texture(_MainTex, uv + _MainTex_TexelSize.xy * _Offsets.xy * float(i - 2)) * kWeights[i];
    return sum;
}

void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 color = texture(_MainTex, uv);
#if PASS == 0
    fragColor = vec4(color.rgb, Confusion(LinearDepth(uv)));
#elif PASS == 4
    float d = LinearDepth(uv);
    fragColor = vec4(color.rgb, d < _CurveParams.w ? Confusion(d) : 0.0);
#elif PASS == 13
    fragColor = vec4(color.rgb, max(color.a, texture(_FgOverlap, uv).a));
#elif PASS == 11
    fragColor = Disc(uv, 8);
#elif PASS == 17
    fragColor = Disc(uv, 16);
#elif PASS == 12 || PASS == 9
    vec4 low = texture(_LowRez, uv);
    fragColor = vec4(mix(color.rgb, low.rgb, color.a), color.a);
#if PASS == 9
    vec4 fg = texture(_FgOverlap, uv);
    fragColor.rgb = mix(fragColor.rgb, fg.rgb, fg.a);
#endif
#elif PASS == 18
    vec2 h = _MainTex_TexelSize.xy * 0.5 * _Offsets.x;
    vec4 low = 0.25 * (texture(_LowRez, uv + vec2(-h.x, -h.y)) + texture(_LowRez, uv + vec2(h.x, -h.y)) +
                       texture(_LowRez, uv + vec2(-h.x, h.y)) + texture(_LowRez, uv + h));
    fragColor = vec4(mix(color.rgb, low.rgb, color.a), color.a);
#elif PASS == 2 || PASS == 5 || PASS == 19
    fragColor = Along(uv);
#elif PASS == 3
    fragColor = vec4(color.rgb, color.a);
#elif PASS == 6 || PASS == 15
    vec2 h = _MainTex_TexelSize.xy * 0.5;
    fragColor = 0.25 * (texture(_MainTex, uv + vec2(-h.x, -h.y)) + texture(_MainTex, uv + vec2(h.x, -h.y)) +
                        texture(_MainTex, uv + vec2(-h.x, h.y)) + texture(_MainTex, uv + h));
#elif PASS == 16
    fragColor = vec4(mix(color.rgb, vec3(color.a, 0.0, 0.0), 0.5), 1.0);
#else
    fragColor = color;
#endif
}
#endif
