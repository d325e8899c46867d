#version 300 es
// "Hidden/Effects/NoiseAndScratchesYUV": as the RGB variant, with the grain
// in luminance-chroma space (its red on luminance, green and blue on the
// chroma at half strength) and the scratches on luminance. One pass.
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
    vec3 yuv = vec3(dot(color.rgb, vec3(0.299, 0.587, 0.114)), dot(color.rgb, vec3(-0.147, -0.289, 0.436)),
                    dot(color.rgb, vec3(0.615, -0.515, -0.1)));
    vec3 grain = texture(_GrainTex, xlv_TEXCOORD0 * _GrainOffsetScale.zw + _GrainOffsetScale.xy).rgb * 2.0 - 1.0;
    float scratch =
        texture(_ScratchTex, xlv_TEXCOORD0 * _ScratchOffsetScale.zw + _ScratchOffsetScale.xy).r * 2.0 - 1.0;
    yuv += grain * vec3(1.0, 0.5, 0.5) * _NoiseStrength.x;
    yuv.x += scratch * _NoiseStrength.y;
    vec3 rgb = vec3(yuv.x + 1.140 * yuv.z, yuv.x - 0.395 * yuv.y - 0.581 * yuv.z, yuv.x + 2.032 * yuv.y);
    fragColor = vec4(rgb, color.a);
}
#endif
