#version 300 es
// "Hidden/Effects/VignetteDarken": darkens toward the borders by _Intensity
// times the squared distance from the centre (in half-image units) and, by
// _Blur times that distance, mixes in the blurred _VignetteTex. Pass 0.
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
uniform sampler2D _VignetteTex;
uniform float _Intensity;
uniform float _Blur;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    vec2 coords = (xlv_TEXCOORD0 - 0.5) * 2.0;
    float coordDot = dot(coords, coords);
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
    if (_Blur != 0.0)
        color = mix(color, texture(_VignetteTex, xlv_TEXCOORD0), clamp(_Blur * coordDot, 0.0, 1.0));
    float mask = clamp(1.0 - coordDot * _Intensity * 0.5, 0.0, 1.0);
    fragColor = vec4(color.rgb * mask, color.a);
}
#endif
