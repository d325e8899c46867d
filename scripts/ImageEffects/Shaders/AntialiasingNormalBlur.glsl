#version 300 es
// "Hidden/Effects/AntialiasingNormalBlur": the luma differences of the
// neighbours _OffsetScale texels away form a normal of the edge; pass 0
// blurs the pixel along the edge over that normal scaled by _BlurRadius
// (limited to four texels), pass 1 shows the normal as a colour. Passes 0
// and 1.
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
uniform float _OffsetScale;
uniform float _BlurRadius;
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
    vec2 o = t * _OffsetScale;
    float n = Luma(texture(_MainTex, uv + vec2(0.0, o.y)));
    float s = Luma(texture(_MainTex, uv - vec2(0.0, o.y)));
    float e = Luma(texture(_MainTex, uv + vec2(o.x, 0.0)));
    float w = Luma(texture(_MainTex, uv - vec2(o.x, 0.0)));
    vec2 normal = vec2(n - s, w - e);
#if PASS == 1
    fragColor = vec4(normal * 0.5 + 0.5, 1.0, 1.0);
#else
    vec2 span = normal * _BlurRadius;
    float size = length(span);
    span = (size > 4.0 ? span * (4.0 / size) : span) * t;
    vec4 centre = texture(_MainTex, uv);
    fragColor = (centre + texture(_MainTex, uv + span) + texture(_MainTex, uv - span) +
                 texture(_MainTex, uv + span * 0.5) + texture(_MainTex, uv - span * 0.5)) * 0.2;
    fragColor.a = centre.a;
#endif
}
#endif
