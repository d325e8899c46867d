#version 300 es
// "Hidden/Effects/NoiseAndScratchesRGB": grain and scratches added to the
// colour: each pattern centred on zero, tiled by its offset and scale and
// weighted by its strength (_NoiseStrength.x grain, .y scratches). One
// pass.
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
uniform sampler2D _GrainTex;
uniform sampler2D _ScratchTex;
uniform vec4 _GrainOffsetScale;
uniform vec4 _ScratchOffsetScale;
uniform vec4 _NoiseStrength;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
    vec3 grain = texture(_GrainTex, xlv_TEXCOORD0 * _GrainOffsetScale.zw + _GrainOffsetScale.xy).rgb * 2.0 - 1.0;
    vec3 scratch =
        texture(_ScratchTex, xlv_TEXCOORD0 * _ScratchOffsetScale.zw + _ScratchOffsetScale.xy).rgb * 2.0 - 1.0;
    fragColor = vec4(color.rgb + grain * _NoiseStrength.x + scratch * _NoiseStrength.y, color.a);
}
#endif
