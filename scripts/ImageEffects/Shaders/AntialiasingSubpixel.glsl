#version 300 es
// "Hidden/Effects/AntialiasingSubpixel": the luma of the four diagonal
// neighbours gives the edge's direction; the pixel becomes the mean of two
// taps half a texel either way along the edge. Where there is no edge the
// pixel is left as it is. One pass.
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
    vec2 t = _MainTex_TexelSize.xy;
    vec4 centre = texture(_MainTex, uv);
    float nw = Luma(texture(_MainTex, uv + vec2(-t.x, t.y)));
    float ne = Luma(texture(_MainTex, uv + vec2(t.x, t.y)));
    float sw = Luma(texture(_MainTex, uv + vec2(-t.x, -t.y)));
    float se = Luma(texture(_MainTex, uv + vec2(t.x, -t.y)));
    vec2 dir = vec2((sw + se) - (nw + ne), (nw + sw) - (ne + se));
    float size = max(abs(dir.x), abs(dir.y));
    if (size < 1.0 / 256.0)
    {
        fragColor = centre;
        return;
    }
    dir = dir / size * t * 0.5;
    fragColor = 0.5 * (texture(_MainTex, uv + dir) + texture(_MainTex, uv - dir));
}
#endif
