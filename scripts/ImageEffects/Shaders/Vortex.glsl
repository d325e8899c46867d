#version 300 es
// "Hidden/Effects/Vortex": texture coordinates within the radius of the centre
// turned by _Angle radians, most at the centre. One pass.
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
uniform vec4 _CenterRadius;
uniform float _Angle;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    vec2 offset = xlv_TEXCOORD0 - _CenterRadius.xy;
    float distance = length(offset / _CenterRadius.zw);
    float turn = (1.0 - min(distance, 1.0)) * _Angle;
    float s = sin(turn);
    float c = cos(turn);
    vec2 uv = vec2(c * offset.x - s * offset.y, s * offset.x + c * offset.y) + _CenterRadius.xy;
    fragColor = texture(_MainTex, uv);
}
#endif
