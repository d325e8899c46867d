#version 300 es
// "Hidden/Effects/GlobalFog": rebuilds each pixel's world position from the
// camera's depth texture and the view-frustum corner ray of its quad corner
// (the vertex z is the row of _FrustumCornersWS), then mixes _FogColor in by
// exp(-_GlobalDensity * fog): pass 0 by distance past the start and by
// height above _Y.x, pass 1 by distance only, pass 2 by height only.
// _StartDistance.x is 1 / start, _Y.y 1 / height falloff. Passes 0 to 2.
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _FrustumCornersWS;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
void main()
{
    int row = clamp(int(_glesVertex.z + 0.5), 0, 3);
    gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xy, 0.1, 1.0);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = transpose(_FrustumCornersWS)[row].xyz;
}
#endif

#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform vec4 _ZBufferParams;
uniform vec4 _CameraWS;
uniform vec4 _StartDistance;
uniform vec4 _Y;
uniform float _GlobalDensity;
uniform vec4 _FogColor;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_TEXCOORD1;
out vec4 fragColor;

void main()
{
    vec4 color = texture(_MainTex, xlv_TEXCOORD0);
    float depth = texture(_CameraDepthTexture, xlv_TEXCOORD0).r;
    // Linear depth from 0 at the eye to 1 at the far plane.
    float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    vec3 offset = linear01 * xlv_TEXCOORD1;
    vec3 world = _CameraWS.xyz + offset;
    float start = _StartDistance.x > 0.0 ? 1.0 / _StartDistance.x : 0.0;
    float distanceFog = max(0.0, length(offset) - start);
    float heightFog = clamp(exp(-(world.y - _Y.x) * _Y.y), 0.0, 1.0);
#if PASS == 1
    float fog = distanceFog;
#elif PASS == 2
    float fog = heightFog * length(offset);
#else
    float fog = distanceFog * heightFog;
#endif
    float keep = clamp(exp(-_GlobalDensity * fog), 0.0, 1.0);
    fragColor = mix(_FogColor, color, keep);
}
#endif
