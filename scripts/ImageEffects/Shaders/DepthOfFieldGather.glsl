#version 300 es
// "Hidden/Effects/DepthOfFieldGather": the blurs of the older depth of
// field. Passes 0, 1, 2 and 4 take five taps along _Offsets.xy, each weighted
// by its blur amount (alpha) so that sharp texels do not bleed (pass 4, the
// medium blur, weights evenly); pass 3 mixes the medium taps _TapMedium with
// the low taps _TapLow by the low taps' amount. Passes 0 to 4.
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
uniform sampler2D _TapLow;
uniform sampler2D _TapMedium;
uniform highp vec4 _Offsets;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
#if PASS == 3
    vec4 medium = texture(_TapMedium, xlv_TEXCOORD0);
    vec4 low = texture(_TapLow, xlv_TEXCOORD0);
    fragColor = vec4(mix(medium.rgb, low.rgb, clamp(low.a * 2.0, 0.0, 1.0)), max(medium.a, low.a));
#else
    const float kWeights[5] = float[5](0.1, 0.2, 0.4, 0.2, 0.1);
    vec4 centre = texture(_MainTex, xlv_TEXCOORD0);
    vec3 sum = vec3(0.0);
    float total = 0.0;
    float amount = 0.0;
    for (int i = 0; i < 5; ++i)
    {
        vec4 tap = texture(_MainTex, xlv_TEXCOORD0 + _Offsets.xy * float(i - 2));
#if PASS == 4
        float weight = kWeights[i];
#else
        float weight = kWeights[i] * (i == 2 ? 1.0 : tap.a);
#endif
        sum += tap.rgb * weight;
        total += weight;
        amount += tap.a * kWeights[i];
    }
    fragColor = vec4(sum / max(total, 1e-4), max(centre.a, amount));
#endif
}
#endif
