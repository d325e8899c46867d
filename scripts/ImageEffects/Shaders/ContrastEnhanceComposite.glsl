#version 300 es
// "Hidden/Effects/ContrastEnhanceComposite": the unsharp mask. Each colour
// channel moves away from the blurred image by _Intensity times its
// difference from it, where that difference exceeds _Threshold; alpha is
// kept. One pass.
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
uniform sampler2D _MainTexBlurred;
uniform float _Intensity;
uniform float _Threshold;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
    vec3 difference = color.rgb - texture(_MainTexBlurred, xlv_TEXCOORD0).rgb;
    vec3 kept = step(vec3(_Threshold), abs(difference)) * difference;
    fragColor = vec4(color.rgb + kept * _Intensity, color.a);
}
#endif
