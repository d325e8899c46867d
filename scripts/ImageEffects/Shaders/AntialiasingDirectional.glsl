#version 300 es
// "Hidden/Effects/AntialiasingDirectional": pass 0 keeps the colour and puts
// the strength of the pixel's edge (its luma against the four neighbours)
// in alpha; pass 1 blends each edge pixel with its neighbours along the
// stronger axis of the edge, 1.5 texels out; pass 2 does the same 1 texel
// out and by half as much, which keeps the image sharper. Passes 1 and 2
// read the output of pass 0 and write alpha 1. Passes 0 to 2.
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
#if PASS == 0
    float m = Luma(centre);
    float edge = abs(4.0 * m - Luma(texture(_MainTex, uv + vec2(t.x, 0.0))) - Luma(texture(_MainTex, uv - vec2(t.x, 0.0))) -
                 Luma(texture(_MainTex, uv + vec2(0.0, t.y))) - Luma(texture(_MainTex, uv - vec2(0.0, t.y))));
    fragColor = vec4(centre.rgb, clamp(edge * 2.0, 0.0, 1.0));
#else
    #if PASS == 2
    float reach = 1.0;
    float amount = 0.5;
    #else
    float reach = 1.5;
    float amount = 1.0;
    #endif
    vec4 e = texture(_MainTex, uv + vec2(t.x, 0.0));
    vec4 w = texture(_MainTex, uv - vec2(t.x, 0.0));
    vec4 n = texture(_MainTex, uv + vec2(0.0, t.y));
    vec4 s = texture(_MainTex, uv - vec2(0.0, t.y));
    float acrossX = abs(Luma(e) - Luma(w));
    float acrossY = abs(Luma(n) - Luma(s));
    // Blur along the edge: across x means the edge runs along y.
    vec2 along = acrossX >= acrossY ? vec2(0.0, t.y) : vec2(t.x, 0.0);
    vec4 blurred = 0.25 * (texture(_MainTex, uv + along * reach) + texture(_MainTex, uv - along * reach)) + 0.5 * centre;
    fragColor = vec4(mix(centre.rgb, blurred.rgb, centre.a * amount), 1.0);
#endif
}
#endif
