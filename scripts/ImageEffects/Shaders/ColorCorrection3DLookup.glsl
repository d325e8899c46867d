#version 300 es
// "Hidden/Effects/ColorCorrection3DLookup": looks every colour up in the
// volume _ClutTex, at colour x _Scale + _Offset so that 0 and 1 fall on the
// centres of the first and last entries. Pass 0 looks the colour up as it
// is (gamma colour space); pass 1 takes the linear colour to gamma for the
// look-up and the result back to linear. Passes 0 and 1.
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
precision highp sampler3D;
uniform sampler2D _MainTex;
uniform sampler3D _ClutTex;
uniform float _Scale;
uniform float _Offset;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
#if PASS == 1
    vec3 gamma = pow(clamp(color.rgb, 0.0, 1.0), vec3(1.0 / 2.2));
    vec3 looked = texture(_ClutTex, gamma * _Scale + _Offset).rgb;
    fragColor = vec4(pow(looked, vec3(2.2)), color.a);
#else
    fragColor = vec4(texture(_ClutTex, clamp(color.rgb, 0.0, 1.0) * _Scale + _Offset).rgb, color.a);
#endif
}
#endif
