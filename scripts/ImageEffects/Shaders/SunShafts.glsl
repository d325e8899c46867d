#version 300 es
// "Hidden/Effects/SunShafts": pass 2 masks the sky near the sun from the
// depth texture (texels at the far plane, fading out past the reach
// _SunPosition.w from the sun at _SunPosition.xy), pass 3 the same from the
// skybox-only image _Skybox (texels where the image matches the sky, the rest
// kept at _NoSkyBoxMask); pass 1 blurs the mask toward the sun in six taps
// spaced by _BlurRadius4.xy; pass 0 adds the mask in _ColorBuffer tinted by
// _SunColor to the image, pass 4 screens it. Passes 0 to 4.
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
uniform sampler2D _ColorBuffer;
uniform sampler2D _Skybox;
uniform sampler2D _CameraDepthTexture;
uniform highp vec4 _BlurRadius4;
uniform highp vec4 _SunPosition;
uniform vec4 _SunColor;
uniform float _NoSkyBoxMask;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

float SunFade(vec2 uv)
{
    vec2 toSun = _SunPosition.xy - uv;
    return clamp(_SunPosition.w - length(toSun), 0.0, 1.0);
}

void main()
{
#if PASS == 0
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
    vec4 shafts = texture(_ColorBuffer, xlv_TEXCOORD0) * _SunColor;
    fragColor = color + clamp(shafts, 0.0, 1.0);
#elif PASS == 4
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
    vec4 shafts = clamp(texture(_ColorBuffer, xlv_TEXCOORD0) * _SunColor, 0.0, 1.0);
    fragColor = 1.0 - (1.0 - color) * (1.0 - shafts);
#elif PASS == 1
    vec2 stride = (_SunPosition.xy - xlv_TEXCOORD0) * _BlurRadius4.xy;
    vec4 sum = vec4(0.0);
    vec2 uv = xlv_TEXCOORD0;
    for (int i = 0; i < 6; ++i)
    {
        sum += texture(_MainTex, uv);
        uv += stride;
    }
    fragColor = sum / 6.0;
#elif PASS == 2
    float depth = texture(_CameraDepthTexture, xlv_TEXCOORD0).x;
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
    float sky = depth > 0.99 ? 1.0 : 0.0;
    fragColor = color * sky * SunFade(xlv_TEXCOORD0);
#else
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
    vec4 sky = texture(_Skybox, xlv_TEXCOORD0);
    float difference = clamp(dot(abs(sky.rgb - color.rgb), vec3(1.0)), 0.0, 1.0);
    float mask = mix(1.0, _NoSkyBoxMask, difference);
    fragColor = color * mask * SunFade(xlv_TEXCOORD0);
#endif
}
#endif
