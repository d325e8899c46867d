#version 300 es
// "Hidden/Effects/SepiaTone": the luminance tinted brown. One pass.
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
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

float Luminance(vec3 c)
{
    return dot(c, vec3(0.22, 0.707, 0.071));
}

void main()
{
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
    float gray = Luminance(color.rgb);
    fragColor = vec4(gray * vec3(1.0, 0.88, 0.71) + vec3(0.191, -0.054, -0.221), color.a);
}
#endif
