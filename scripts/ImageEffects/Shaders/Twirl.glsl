#version 300 es
// "Hidden/Effects/Twirl": texture coordinates within the radius of the centre
// turned by the rotation matrix, fully at the centre and less towards the
// edge. One pass.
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
uniform mat4 _RotationMatrix;
uniform vec4 _CenterRadius;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    vec2 offset = xlv_TEXCOORD0 - _CenterRadius.xy;
    vec2 turned = (_RotationMatrix * vec4(offset, 0.0, 0.0)).xy;
    float t = min(1.0, length(offset / _CenterRadius.zw));
    vec2 uv = mix(turned, offset, t) + _CenterRadius.xy;
    fragColor = texture(_MainTex, uv);
}
#endif
