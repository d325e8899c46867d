#version 300 es
// "Hidden/Effects/GlowCompose": the glow image scaled by the main colour's
// alpha; the pass blends additively over the destination (One One). One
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
uniform vec4 _Color;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    fragColor = texture(_MainTex, xlv_TEXCOORD0) * _Color.a;
}
#endif
