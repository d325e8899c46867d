#version 300 es
// "Hidden/Effects/CreaseDepthCopy": writes the camera's depth, linear from 0
// at the eye to 1 at the far plane (by _ZBufferParams), into all four
// channels. Pass 0.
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
uniform highp sampler2D _CameraDepthTexture;
uniform vec4 _ZBufferParams;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    float depth = texture(_CameraDepthTexture, xlv_TEXCOORD0).r;
    fragColor = vec4(1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
}
#endif
