#version 300 es
// "Hidden/Effects/ColorCorrectionCurves": looks each channel up in its row
// of the 256 x 4 ramp _RgbTex (rows 0, 1, 2: red, green, blue) and scales
// the colour's distance from its luminance by _Saturation. Pass 0.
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
uniform float _Saturation;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

// The centre of texel x of row `row` of a 256 x 4 ramp.
vec2 RampUV(float value, float row)
{
    return vec2((clamp(value, 0.0, 1.0) * 255.0 + 0.5) / 256.0, (row + 0.5) / 4.0);
}

void main()
{
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
    vec3 mapped = vec3(texture(_RgbTex, RampUV(color.r, 0.0)).r, texture(_RgbTex, RampUV(color.g, 1.0)).g,
                       texture(_RgbTex, RampUV(color.b, 2.0)).b);
    float luma = dot(mapped, vec3(0.22, 0.707, 0.071));
    fragColor = vec4(mix(vec3(luma), mapped, _Saturation), color.a);
}
#endif
