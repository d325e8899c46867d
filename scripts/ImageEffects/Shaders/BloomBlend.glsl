#version 300 es
// "Hidden/Effects/BloomBlend": reductions, accumulation, the vignette and the
// final composite of the bloom. Passes 0 to 10, chosen by PASS.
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
uniform sampler2D _ColorBuffer;
uniform vec4 _MainTex_TexelSize;
uniform float _Intensity;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

// Four bilinear taps half a texel out: a 2 x 2 box on an even reduction, and
// on an odd one windows that still cover every source texel (taps a whole
// texel out land on texel centres there and skip the texels between).
vec4 FourTaps(vec2 uv)
{
    vec2 d = _MainTex_TexelSize.xy * 0.5;
    return 0.25 * (texture(_MainTex, uv + vec2(-d.x, -d.y)) + texture(_MainTex, uv + vec2(d.x, -d.y)) +
                   texture(_MainTex, uv + vec2(-d.x, d.y)) + texture(_MainTex, uv + vec2(d.x, d.y)));
}

void main()
{
    vec2 uv = xlv_TEXCOORD0;
#if PASS == 0
    // Screen blend of the bloom over the image.
    vec4 image = texture(_ColorBuffer, uv);
    vec4 bloom = clamp(texture(_MainTex, uv) * _Intensity, 0.0, 1.0);
    fragColor = 1.0 - (1.0 - image) * (1.0 - bloom);
#elif PASS == 1
    // Additive composite (high dynamic range).
    fragColor = texture(_ColorBuffer, uv) + texture(_MainTex, uv) * _Intensity;
#elif PASS == 2 || PASS == 6 || PASS == 9
    // 2 and 6: box reductions; 9: the flares added (additive blending state).
    #if PASS == 9
    fragColor = texture(_MainTex, uv) * _Intensity;
    #else
    fragColor = FourTaps(uv);
    #endif
#elif PASS == 3
    // The flares shaped by the vignette mask.
    fragColor = texture(_MainTex, uv) * texture(_ColorBuffer, uv).a;
#elif PASS == 7
    // The mask alone, multiplied over the target by the pass's blending.
    fragColor = texture(_ColorBuffer, uv).aaaa;
#elif PASS == 10
    // A blur iteration added to the accumulation by the pass's blending.
    fragColor = texture(_MainTex, uv);
#else
    fragColor = texture(_MainTex, uv);
#endif
}
#endif
