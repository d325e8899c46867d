#version 300 es
// "Hidden/Effects/ColorCorrectionSelective": replaces colours near _SelColor
// by _TargetColor, the more the nearer (fully within 0.1, not beyond 0.3).
// Pass 0.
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
uniform vec4 _SelColor;
uniform vec4 _TargetColor;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
    float near = 1.0 - smoothstep(0.1, 0.3, distance(color.rgb, _SelColor.rgb));
    fragColor = vec4(mix(color.rgb, _TargetColor.rgb, near), color.a);
}
#endif
