#version 300 es
// "Hidden/Effects/BloomBlurAndFlares": the separable blur and the anamorphic
// flares (threshold, tint and saturation, stretch). Passes 0 to 4.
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
uniform vec4 _Offsets;
uniform vec4 _Threshold;
uniform vec4 _TintColor;
uniform float _Saturation;
uniform float _StretchWidth;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    vec2 uv = xlv_TEXCOORD0;
#if PASS == 1
    // Stretch along the flare direction.
    vec2 step = _Offsets.xy * _StretchWidth;
    vec4 sum = texture(_MainTex, uv);
    for (int i = 1; i <= 3; ++i)
    {
        sum += texture(_MainTex, uv + step * float(i));
        sum += texture(_MainTex, uv - step * float(i));
    }
    fragColor = sum / 7.0;
#elif PASS == 2
    // Bright parts above the flare threshold.
    fragColor = max(texture(_MainTex, uv) - _Threshold.x, 0.0) * _Threshold.y;
#elif PASS == 3
    // Saturation, then the tint.
    vec4 color = texture(_MainTex, uv);
    float grey = dot(color.rgb, vec3(0.2126, 0.7152, 0.0722));
    fragColor = vec4(mix(vec3(grey), color.rgb, _Saturation), color.a) * _TintColor;
#elif PASS == 4
    // Seven-tap blur along the offsets.
    vec2 step = _Offsets.xy;
    vec4 sum = texture(_MainTex, uv) * 0.3;
    sum += (texture(_MainTex, uv + step) + texture(_MainTex, uv - step)) * 0.2;
    sum += (texture(_MainTex, uv + 2.0 * step) + texture(_MainTex, uv - 2.0 * step)) * 0.1;
    sum += (texture(_MainTex, uv + 3.0 * step) + texture(_MainTex, uv - 3.0 * step)) * 0.05;
    fragColor = sum;
#else
    fragColor = texture(_MainTex, uv);
#endif
}
#endif
