#version 300 es
// "Hidden/Effects/BloomLensFlare": four ghosts, mirrored and scaled copies of
// the bright parts, each with its colour. One pass.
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
uniform vec4 _ColorA;
uniform vec4 _ColorB;
uniform vec4 _ColorC;
uniform vec4 _ColorD;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

vec4 Ghost(vec2 uv, float scale)
{
    return texture(_MainTex, (uv - 0.5) * scale + 0.5);
}

void main()
{
    vec2 uv = xlv_TEXCOORD0;
    fragColor = Ghost(uv, -0.85) * _ColorA + Ghost(uv, -1.45) * _ColorB + Ghost(uv, -2.55) * _ColorC +
                Ghost(uv, -4.15) * _ColorD;
}
#endif
