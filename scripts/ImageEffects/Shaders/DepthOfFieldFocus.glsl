#version 300 es
// "Hidden/Effects/DepthOfFieldFocus": the focus passes of the older depth of
// field. The blur amount of a texel (its circle of confusion) goes in alpha.
// Pass 3 writes it from the depth texture: zero within the sharp zone
// _CurveParams.z around the focal fraction _CurveParams.w, growing by
// _CurveParams.y behind it (the foreground side is pass 5's, by
// _CurveParams.x, widened by _ForegroundBlurExtrude). Pass 6 downsamples
// with four taps _InvRenderTargetSize apart. Pass 0 mixes the image with the
// background defocus _TapLowBackground by the amount, pass 4 with the
// foreground defocus _TapLowForeground by its alpha; passes 2 and 1 show the
// amounts instead. Pass 11 keeps the bright, contrasting texels of the
// image (_Threshhold: contrast, brightness, amount) for bokeh; pass 8 copies
// the splatted bokeh. Passes 7, 9 and 10 copy. Passes 0 to 11.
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
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _TapLowBackground;
uniform sampler2D _TapLowForeground;
uniform sampler2D _TapMedium;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _CurveParams;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _Threshhold;
uniform float _ForegroundBlurExtrude;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

float LinearDepth(vec2 uv)
{
    float z = texture(_CameraDepthTexture, uv).x;
    return 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
}

float Luminance(vec3 c)
{
    return dot(c, vec3(0.22, 0.707, 0.071));
}

void main()
{
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
#if PASS == 3
    float d = LinearDepth(xlv_TEXCOORD0);
    float behind = max(d - _CurveParams.w - _CurveParams.z, 0.0);
    fragColor = vec4(color.rgb, clamp(behind * _CurveParams.y, 0.0, 1.0));
#elif PASS == 5
    float d = LinearDepth(xlv_TEXCOORD0);
    float before = max(_CurveParams.w - _CurveParams.z - d, 0.0);
    fragColor = vec4(color.rgb, clamp(before * _CurveParams.x * _ForegroundBlurExtrude, 0.0, 1.0));
#elif PASS == 6
    vec2 h = _InvRenderTargetSize.xy * 0.5;
    fragColor = 0.25 * (texture(_MainTex, xlv_TEXCOORD0 + vec2(-h.x, -h.y)) + texture(_MainTex, xlv_TEXCOORD0 + vec2(h.x, -h.y)) +
                        texture(_MainTex, xlv_TEXCOORD0 + vec2(-h.x, h.y)) + texture(_MainTex, xlv_TEXCOORD0 + h));
#elif PASS == 0
    vec4 defocus = texture(_TapLowBackground, xlv_TEXCOORD0);
    fragColor = vec4(mix(color.rgb, defocus.rgb, color.a), color.a);
#elif PASS == 4
    vec4 defocus = texture(_TapLowForeground, xlv_TEXCOORD0);
    fragColor = vec4(mix(color.rgb, defocus.rgb, clamp(defocus.a * 2.0, 0.0, 1.0)), color.a);
#elif PASS == 2
    fragColor = vec4(mix(vec3(0.0, 1.0, 0.0), color.rgb, 1.0 - color.a * 0.5), color.a);
#elif PASS == 1
    vec4 defocus = texture(_TapLowForeground, xlv_TEXCOORD0);
    fragColor = vec4(mix(color.rgb, vec3(1.0, 0.0, 0.0), defocus.a * 0.5), color.a);
#elif PASS == 11
    vec4 blurred = texture(_TapMedium, xlv_TEXCOORD0);
    float contrast = abs(Luminance(color.rgb) - Luminance(blurred.rgb));
    float bright = step(_Threshhold.y, Luminance(color.rgb)) * step(_Threshhold.x, contrast);
    float amount = color.a >= _Threshhold.z ? 1.0 : color.a;
    fragColor = vec4(color.rgb * bright, bright * amount);
#else
    fragColor = color;
#endif
}
#endif
