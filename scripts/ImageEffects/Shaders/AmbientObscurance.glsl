#version 300 es
// "Hidden/Effects/AmbientObscurance": pass 0 estimates the obscurance of each
// pixel from the camera's depth (_CameraDepthTexture): the view-space point
// is rebuilt through _ProjInfo, and eleven samples on a spiral of radius
// _Radius, turned by _RandomTex, each add how far they rise above the
// point's tangent plane; the result (1 - obscurance, in red) is scaled by
// _Intensity. Pass 1 blurs it along _Axis over seven taps _BlurFilterDistance
// texels apart, weighted by depth similarity. Pass 2 multiplies the image by
// _ObscuranceTex. Pass 3 is unused (a copy); pass 4 brings a reduced buffer
// back to full size. Passes 0 to 4.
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
uniform vec4 _MainTex_TexelSize;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _RandomTex;
uniform sampler2D _ObscuranceTex;
uniform vec4 _ProjInfo;
uniform mat4 _ProjectionInverse;
uniform vec4 _ZBufferParams;
uniform vec4 _Axis;
uniform float _Radius;
uniform float _RadiusSquared;
uniform float _Intensity;
uniform float _BlurFilterDistance;
in highp vec2 xlv_TEXCOORD0;
out vec4 fragColor;

float ViewDepth(vec2 uv)
{
    float raw = texture(_CameraDepthTexture, uv).r;
    return 1.0 / (_ZBufferParams.z * raw + _ZBufferParams.w);
}

vec3 ViewPoint(vec2 uv)
{
    float z = ViewDepth(uv);
    vec2 pixel = uv * vec2(1.0 / _MainTex_TexelSize.x, 1.0 / _MainTex_TexelSize.y);
    return vec3((pixel * _ProjInfo.xy + _ProjInfo.zw) * z, z);
}

float Obscurance(vec2 uv)
{
    vec3 centre = ViewPoint(uv);
    vec3 normal = normalize(cross(dFdy(centre), dFdx(centre)));
    float turn = texture(_RandomTex, uv * 8.0).r * 6.2831853;
    float screenRadius = _Radius / max(centre.z, 0.0001);
    float sum = 0.0;
    for (int i = 0; i < 11; ++i)
    {
        float alpha = (float(i) + 0.5) / 11.0;
        float angle = alpha * 43.982297 + turn;
        vec2 offset = vec2(cos(angle), sin(angle)) * alpha * screenRadius;
        vec3 delta = ViewPoint(uv + offset) - centre;
        float vv = dot(delta, delta);
        float vn = dot(delta, normal);
        float f = max(_RadiusSquared - vv, 0.0);
        sum += f * f * f * max((vn - 0.01) / (0.01 + vv), 0.0);
    }
    float scale = 5.0 / (_RadiusSquared * _RadiusSquared * _RadiusSquared);
    return clamp(1.0 - sum * scale * _Intensity / 11.0, 0.0, 1.0);
}

vec4 Blur(vec2 uv)
{
    vec2 step = _Axis.xy * _MainTex_TexelSize.xy * _BlurFilterDistance;
    float depth = ViewDepth(uv);
    float total = 0.0;
    float weights = 0.0;
    for (int i = -3; i <= 3; ++i)
    {
        vec2 at = uv + step * float(i);
        float w = (4.0 - abs(float(i))) / (1.0 + abs(ViewDepth(at) - depth) * 20.0);
        total += texture(_MainTex, at).r * w;
        weights += w;
    }
    return vec4(total / weights, 0.0, 0.0, 1.0);
}

void main()
{
    vec2 uv = xlv_TEXCOORD0;
#if PASS == 1
    fragColor = Blur(uv);
#elif PASS == 2
    vec4 color = texture(_MainTex, uv);
    fragColor = vec4(color.rgb * texture(_ObscuranceTex, uv).r, color.a);
#elif PASS == 3
    fragColor = texture(_MainTex, uv);
#elif PASS == 4
    fragColor = vec4(texture(_MainTex, uv).r, 0.0, 0.0, 1.0);
#else
    fragColor = vec4(Obscurance(uv), 0.0, 0.0, 1.0);
#endif
}
#endif
