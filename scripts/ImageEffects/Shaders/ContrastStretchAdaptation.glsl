#version 300 es
// "Hidden/Effects/ContrastStretchAdaptation": the previous adapted range
// (_MainTex) moved towards the current measurement (_CurTex) by
// _AdaptParams.x, the range kept at least _AdaptParams.y wide and its
// maximum at least _AdaptParams.z. One pass.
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
uniform sampler2D _CurTex;
uniform vec4 _AdaptParams;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

void main()
{
    vec2 previous = texture(_MainTex, vec2(0.5)).rg;
    vec2 current = texture(_CurTex, vec2(0.5)).rg;
    vec2 range = mix(previous, current, _AdaptParams.x);
    float high = max(range.y, _AdaptParams.z);
    float low = min(range.x, high - _AdaptParams.y);
    fragColor = vec4(max(low, 0.0), high, 0.0, 1.0);
}
#endif
