#version 300 es
// "Hidden/Effects/AntialiasingAnisotropic": reads the source with gradients
// stretched along the local edge, so that the source's anisotropic filtering
// (the script sets level 4 for this blit) averages along the edge and not
// across it. A pixel off any edge is read plainly. One pass.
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
    float n = Luma(texture(_MainTex, uv + vec2(0.0, t.y)));
    float s = Luma(texture(_MainTex, uv - vec2(0.0, t.y)));
    float e = Luma(texture(_MainTex, uv + vec2(t.x, 0.0)));
    float w = Luma(texture(_MainTex, uv - vec2(t.x, 0.0)));
    vec2 gradient = vec2(e - w, n - s);
    float size = length(gradient);
    if (size < 1.0 / 256.0)
    {
        fragColor = texture(_MainTex, uv);
        return;
    }
    vec2 along = vec2(-gradient.y, gradient.x) / size;
    vec2 major = along * t * 2.0;
    vec2 minor = vec2(-along.y, along.x) * t * 0.5;
    fragColor = 0.5 * (textureGrad(_MainTex, uv + major * 0.25, major, minor) +
                       textureGrad(_MainTex, uv - major * 0.25, major, minor));
}
#endif
