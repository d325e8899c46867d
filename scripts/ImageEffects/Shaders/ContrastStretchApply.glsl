#version 300 es
// "Hidden/Effects/ContrastStretchApply": the image's luminance stretched
// from the adapted range (_AdaptTex: minimum in red, maximum in green) to
// 0 .. 1, the colour scaled with it. One pass.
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
uniform sampler2D _AdaptTex;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

float Luminance(vec3 c)
{
    return dot(c, vec3(0.22, 0.707, 0.071));
}

void main()
{
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
    vec2 range = texture(_AdaptTex, vec2(0.5)).rg;
    float lum = max(Luminance(color.rgb), 0.0001);
    float stretched = clamp((lum - range.x) / max(range.y - range.x, 0.0001), 0.0, 1.0);
    fragColor = vec4(color.rgb * (stretched / lum), color.a);
}
#endif
