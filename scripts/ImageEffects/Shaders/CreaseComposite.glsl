#version 300 es
// "Hidden/Effects/CreaseComposite": darkens the image where the sharp depth
// _DepthTex lies behind the blurred depth _BlurredDepthTex (a crease) by the
// difference times _Intensity. Pass 0.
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
uniform sampler2D _DepthTex;
uniform sampler2D _BlurredDepthTex;
uniform float _Intensity;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
    float crease = texture(_DepthTex, xlv_TEXCOORD0).r - texture(_BlurredDepthTex, xlv_TEXCOORD0).r;
    fragColor = vec4(color.rgb * clamp(1.0 - max(crease, 0.0) * _Intensity * 100.0, 0.0, 1.0), color.a);
}
#endif
