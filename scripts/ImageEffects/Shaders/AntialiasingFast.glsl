#version 300 es
// "Hidden/Effects/AntialiasingFast": the cheapest filter: bilinear taps at
// the four pixel corners give the edge's direction, two taps along it the
// blend; the blend is kept only where it stays within the corners' luma
// range. One pass.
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
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

float Luma(vec4 c)
{
    return dot(c.rgb, vec3(0.299, 0.587, 0.114));
}

void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec2 h = _MainTex_TexelSize.xy * 0.5;
    vec4 centre = texture(_MainTex, uv);
    float nw = Luma(texture(_MainTex, uv + vec2(-h.x, h.y)));
    float ne = Luma(texture(_MainTex, uv + vec2(h.x, h.y)));
    float sw = Luma(texture(_MainTex, uv + vec2(-h.x, -h.y)));
    float se = Luma(texture(_MainTex, uv + vec2(h.x, -h.y)));
    vec2 dir = vec2((sw + se) - (nw + ne), (nw + sw) - (ne + se));
    float size = max(abs(dir.x), abs(dir.y));
    if (size < 1.0 / 256.0)
    {
        fragColor = centre;
        return;
    }
    dir = clamp(dir / size, vec2(-1.0), vec2(1.0)) * h * 2.0;
    vec4 blend = 0.5 * (texture(_MainTex, uv + dir) + texture(_MainTex, uv - dir));
    float luma = Luma(blend);
    float lowest = min(min(nw, ne), min(sw, se));
    float highest = max(max(nw, ne), max(sw, se));
    fragColor = (luma < lowest || luma > highest) ? centre : blend;
}
#endif
