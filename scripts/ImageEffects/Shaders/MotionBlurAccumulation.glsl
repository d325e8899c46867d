#version 300 es
// "Hidden/Effects/MotionBlurAccumulation": the new image with the weight
// _AccumOrig in its alpha; the pass blends it over the history
// (SrcAlpha OneMinusSrcAlpha, colour channels only). One pass.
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
uniform float _AccumOrig;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    fragColor = vec4(texture(_MainTex, xlv_TEXCOORD0).rgb, _AccumOrig);
}
#endif
