#version 300 es
// "Hidden/Effects/Fisheye": moves each texel's look-up toward the centre by
// the bend _Intensity (x and y, already corrected for the aspect ratio),
// most along the middle lines. Pass 0.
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
uniform vec4 _Intensity;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    vec2 coords = (xlv_TEXCOORD0 - 0.5) * 2.0;
    vec2 offset = vec2((1.0 - coords.y * coords.y) * _Intensity.y * coords.x,
                       (1.0 - coords.x * coords.x) * _Intensity.x * coords.y);
    fragColor = texture(_MainTex, xlv_TEXCOORD0 - offset);
}
#endif
