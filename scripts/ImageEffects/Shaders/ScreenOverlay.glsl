#version 300 es
// "Hidden/Effects/ScreenOverlay": blends _Overlay (its coordinates turned by
// the 2 x 2 matrix _UV_Transform, row by row in x y and z w) over the image
// with strength _Intensity: pass 0 adds, pass 1 screens, pass 2 multiplies,
// pass 3 overlays, pass 4 blends by the overlay's alpha. Passes 0 to 4.
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _UV_Transform;
out highp vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = vec2(dot(_glesMultiTexCoord0.xy, _UV_Transform.xy), dot(_glesMultiTexCoord0.xy, _UV_Transform.zw));
}
#endif

#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D _Overlay;
uniform float _Intensity;
in highp vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
out vec4 fragColor;

void main()
{
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
    vec4 overlay = texture(_Overlay, xlv_TEXCOORD1);
#if PASS == 0
    fragColor = color + overlay * _Intensity;
#elif PASS == 1
    fragColor = 1.0 - (1.0 - color) * (1.0 - overlay * _Intensity);
#elif PASS == 2
    fragColor = color * mix(vec4(1.0), overlay, _Intensity);
#elif PASS == 4
    fragColor = mix(color, overlay, clamp(overlay.a * _Intensity, 0.0, 1.0));
#else
    vec4 low = 2.0 * color * overlay;
    vec4 high = 1.0 - 2.0 * (1.0 - color) * (1.0 - overlay);
    vec4 blended = mix(low, high, step(0.5, color));
    fragColor = mix(color, blended, _Intensity);
#endif
}
#endif
