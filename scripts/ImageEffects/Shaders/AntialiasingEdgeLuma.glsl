#version 300 es
// "Hidden/Effects/AntialiasingEdgeLuma": a pixel whose local luma contrast
// is below max(_EdgeThresholdMin, brightest luma x _EdgeThreshold) is left
// as it is; on an edge it is blended along the edge over a span that grows
// as the edge is more nearly axis-aligned, limited by _EdgeSharpness
// texels. One pass.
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
uniform float _EdgeThresholdMin;
uniform float _EdgeThreshold;
uniform float _EdgeSharpness;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

float Luma(vec4 c)
{
    return dot(c.rgb, vec3(0.299, 0.587, 0.114));
}

void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec2 t = _MainTex_TexelSize.xy;
    vec4 centre = texture(_MainTex, uv);
    float m = Luma(centre);
    float n = Luma(texture(_MainTex, uv + vec2(0.0, t.y)));
    float s = Luma(texture(_MainTex, uv - vec2(0.0, t.y)));
    float e = Luma(texture(_MainTex, uv + vec2(t.x, 0.0)));
    float w = Luma(texture(_MainTex, uv - vec2(t.x, 0.0)));
    float highest = max(max(max(n, s), max(e, w)), m);
    float lowest = min(min(min(n, s), min(e, w)), m);
    if (highest - lowest < max(_EdgeThresholdMin, highest * _EdgeThreshold))
    {
        fragColor = centre;
        return;
    }
    vec2 dir = vec2(s - n, w - e);
    float shortest = min(abs(dir.x), abs(dir.y)) + 1.0 / 128.0;
    dir = clamp(dir / shortest, vec2(-_EdgeSharpness), vec2(_EdgeSharpness)) * t;
    vec4 near = 0.5 * (texture(_MainTex, uv + dir * (1.0 / 6.0)) + texture(_MainTex, uv - dir * (1.0 / 6.0)));
    vec4 far = 0.5 * near + 0.25 * (texture(_MainTex, uv + dir * 0.5) + texture(_MainTex, uv - dir * 0.5));
    float farLuma = Luma(far);
    fragColor = (farLuma < lowest || farLuma > highest) ? near : far;
}
#endif
