#version 300 es
// "Hidden/Effects/BorderClear": writes transparent black, for the one-texel
// frame drawn around a mask. Pass 0.
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;

void main()
{
    fragColor = vec4(0.0);
}
#endif
