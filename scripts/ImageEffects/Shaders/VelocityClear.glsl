#version 300 es
// "Hidden/Effects/VelocityClear": the replacement shader the motion blur's
// mask camera draws excluded objects with: zero velocity wherever they
// cover. Pass 0.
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
