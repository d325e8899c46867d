#version 300 es
// "Hidden/Effects/ColorCorrectionCurvesDepth": maps the colour through both
// curve sets (_RgbTex near, _RgbDepthTex far; 256 x 4 ramps, rows 0 to 2)
// and blends them by the depth curve _ZCurve (256 x 1) of the camera's
// linear depth, then scales saturation by _Saturation. Pass 0.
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
uniform sampler2D _RgbTex;
uniform sampler2D _RgbDepthTex;
uniform sampler2D _ZCurve;
uniform highp sampler2D _CameraDepthTexture;
uniform vec4 _ZBufferParams;
uniform float _Saturation;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

vec2 RampUV(float value, float row, float rows)
{
    return vec2((clamp(value, 0.0, 1.0) * 255.0 + 0.5) / 256.0, (row + 0.5) / rows);
}

vec3 Map(sampler2D ramp, vec3 color)
{
    return vec3(texture(ramp, RampUV(color.r, 0.0, 4.0)).r, texture(ramp, RampUV(color.g, 1.0, 4.0)).g,
                texture(ramp, RampUV(color.b, 2.0, 4.0)).b);
}

void main()
{
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
    float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, xlv_TEXCOORD0).r + _ZBufferParams.y);
    float far = texture(_ZCurve, RampUV(depth, 0.0, 1.0)).r;
    vec3 mapped = mix(Map(_RgbTex, color.rgb), Map(_RgbDepthTex, color.rgb), far);
    float luma = dot(mapped, vec3(0.22, 0.707, 0.071));
    fragColor = vec4(mix(vec3(luma), mapped, _Saturation), color.a);
}
#endif
