// Writes seed shader texts for ShaderTextFuzzer into the given folder.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// Exit code 2 means wrong usage and 1 that at least one seed is not complete on disk.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: ShaderTextFuzzSeeds <folder>\n");
        return 2;
    }
    // The corpus folder is made here (the suite's corpus step and `make fuzz` name a new one).
    std::filesystem::create_directories(argv[1]);
    // The first seed is the smallest shader, a name and an empty body. The second touches many
    // constructs at once, among them property attributes, fixed-function state, inline programs
    // next to a GpuProgramIndex reference, grab and use passes, a block comment nested in another
    // and a #line directive, so that mutations start from text which already uses these keywords.
    // It is a raw string, so its quotes and line breaks reach the file unchanged.
    const std::vector<std::string> seeds = {
        "Shader \"A\" { }",
        R"(Shader "Full" {
Properties {
    [HDR] _Color ("Tint", Color) = (1,1,1,1)
    _MainTex ("Base", 2D) = "white" { TexGen SphereMap }
    _Cutoff ("Cutoff", Range (0, 1)) = 0.5
    _V ("V", Vector) = (1,2,3)
}
Category {
    Tags { "Queue"="Transparent+1" "IgnoreProjector"="True" }
    SubShader {
        LOD 200
        Pass {
            Name "BASE" Tags { "LightMode"="ForwardBase" }
            Blend SrcAlpha OneMinusSrcAlpha, One Zero BlendOp Add ZWrite Off ZTest LEqual Cull [_Cull]
            ColorMask RGB Offset -1, -1 AlphaTest Greater [_Cutoff]
            Stencil { Ref 2 Comp Always Pass Replace ZFailBack DecrWrap }
            Fog { Mode Exp2 Density 0.1 Color (0,0,0,0) }
            Material { Diffuse [_Color] Ambient (1,1,1) }
            BindChannels { Bind "vertex", vertex Bind "texcoord", texcoord0 }
            Program "vp" { SubProgram "gles " { Keywords { "DIRECTIONAL" "SHADOWS_NATIVE" } Bind "vertex" Vertex
                Vector 0 [_Color] Matrix 4 [_Object2World] ConstBuffer "CB" 64 VectorHalf 0 [_H] 2 BindCB "CB" 0
                SetBuffer 1 [_Data] "source" }
                SubProgram { GpuProgramIndex 0 } }
            Program "fp" { SubProgram { SetTexture 0 [_MainTex] 2D 0 SetTexture [_Other] Cube "f" } }
            SetTexture [_MainTex] { ConstantColor (1,0,0,1) combine texture * primary double, texture alpha + previous }
        }
        GrabPass { Name "grab" "_GrabTexture" Tags { "LightMode"="Always" } }
        UsePass "Other/BASE"
    }
}
/* nested /* comment */ */
#line 40
Fallback "Diffuse", 1
Dependency "BaseMap" = "Diffuse"
CustomEditor "Editor"
})",
    };
    int written = 0;
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        std::string path = std::string(argv[1]) + "/seed" + std::to_string(i) + ".shader";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            continue;
        // The comparison adds 1 for a complete write and 0 for a short one. A file that can't be
        // opened is skipped and also counts as 0, so the remaining seeds are still tried. With 2
        // seeds and one failure, 1 is printed and the exit code is 1.
        written += std::fwrite(seeds[i].data(), 1, seeds[i].size(), file) == seeds[i].size();
        std::fclose(file);
    }
    std::printf("%d seeds written\n", written);
    return written == static_cast<int>(seeds.size()) ? 0 : 1;
}
