#version 300 es
// "Hidden/Effects/FilmicGrain": film grain. The tile passes draw screen
// quads whose first texture set is the corner of a noise cell, the second
// the quad's own corner, and whose position is the screen position: the
// noise is read at the cell plus the quad corner scaled by
// _NoiseTilingPerChannel texels. Pass 0 blends the noise into the image
// directly; pass 2 writes the noise alone (for a smaller texture); pass 1 is
// a full-screen blit blending that smaller _NoiseTex in. The blend weighs
// _NoisePerChannel noise by _NoiseAmount for mid tones, shadows (below the
// split _MidGrey.x) and highlights. Passes 0 to 2.
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _NoiseTex_TexelSize;
uniform highp vec4 _NoiseTilingPerChannel;
out highp vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
out highp vec2 xlv_TEXCOORD2;
out highp vec2 xlv_TEXCOORD3;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
#if PASS == 1
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD2 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD3 = _glesMultiTexCoord0.xy;
#else
    vec2 cell = _glesMultiTexCoord0.xy;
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
    return vec3(texture(_NoiseTex, xlv_TEXCOORD1).r, texture(_NoiseTex, xlv_TEXCOORD2).g,
                texture(_NoiseTex, xlv_TEXCOORD3).b);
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
#if PASS == 2
    fragColor = vec4(Noise(), 1.0);
#elif PASS == 1
    fragColor = Blend(texture(_MainTex, xlv_TEXCOORD0), texture(_NoiseTex, xlv_TEXCOORD0).rgb);
#else
    fragColor = Blend(texture(_MainTex, xlv_TEXCOORD0), Noise());
#endif
}
#endif
