#version 300 es
// "Hidden/Effects/AntialiasingEdgeSearch": on an edge (a luma step of more
// than 1/8 against a neighbour) walks up to eight texels along the edge
// either way to find where it ends, and blends the pixel with its neighbour
// across the edge by how near it is to the nearer end. One pass.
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
    float m = Luma(centre);
    float n = Luma(texture(_MainTex, uv + vec2(0.0, t.y)));
    float s = Luma(texture(_MainTex, uv - vec2(0.0, t.y)));
    float e = Luma(texture(_MainTex, uv + vec2(t.x, 0.0)));
    float w = Luma(texture(_MainTex, uv - vec2(t.x, 0.0)));
    float vertical = max(abs(n - m), abs(s - m));
    float horizontal = max(abs(e - m), abs(w - m));
    if (max(vertical, horizontal) < 0.125)
    {
        fragColor = centre;
        return;
    }
    // Across the edge: towards the neighbour with the larger step.
    bool acrossY = vertical >= horizontal;
    vec2 across = acrossY ? vec2(0.0, abs(n - m) >= abs(s - m) ? t.y : -t.y)
                          : vec2(abs(e - m) >= abs(w - m) ? t.x : -t.x, 0.0);
    vec2 along = acrossY ? vec2(t.x, 0.0) : vec2(0.0, t.y);
    float other = Luma(texture(_MainTex, uv + across));
    float step0 = other - m;
    float forward = 8.0;
    float backward = 8.0;
    for (int i = 1; i <= 8; ++i)
    {
        float f = float(i);
        if (forward == 8.0 &&
            abs(Luma(texture(_MainTex, uv + across + along * f)) - Luma(texture(_MainTex, uv + along * f)) - step0) > 0.0625)
            forward = f;
        if (backward == 8.0 &&
            abs(Luma(texture(_MainTex, uv + across - along * f)) - Luma(texture(_MainTex, uv - along * f)) - step0) > 0.0625)
            backward = f;
    }
    float nearest = min(forward, backward);
    float weight = 0.5 - nearest / (forward + backward);
    fragColor = mix(centre, texture(_MainTex, uv + across), max(weight, 0.0) + 0.125);
}
#endif
