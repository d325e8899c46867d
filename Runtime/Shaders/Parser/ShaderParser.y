/* The shader text grammar (LALR(1)) and the actions that build the parsed
   shader model. The parse-wide state lives in ShaderParseContext; every text
   value on the parser stack is freed by its action or, when the parse fails,
   by the destructors below. */
%define api.prefix {shaderyy}
%define api.token.prefix {TOK_}
%token-table

%code requires {
#include <cstdint>

struct ParserValueNode
{
    float val;
    int32_t id;
};
struct ParserVectorNode
{
    float v[4];
};
struct ParserColorNode
{
    ParserValueNode c[4];
    int32_t colorID;
    char* name;
};
}

%code {
#include "Runtime/Shaders/Parser/ShaderParserActions.h"

int shaderyylex();
void shaderyyerror(const char* message)
{
    ReportParseError(message);
}

using namespace Tintforge;
}

%union {
    char* text;
    float number;
    int integer;
    uint32_t combiner;
    ParserValueNode value;
    ParserVectorNode vector;
    ParserColorNode color;
}

%destructor { FreeTempString($$); } <text>
%destructor { FreeTempString($$.name); } <color>

%token <text> WORD STRING BRACKETED
%token <number> NUMBER
%token <integer> CULLMODE BLENDFACTOR BLENDOPVALUE COMPAREFUNC STENCILOP FOGMODE CHANNEL COMBINERSOURCE
%token <integer> TEXTUREDIM TEXGENMODE COLORMASKVALUE COLORMATERIALMODE
%token SHADER SUBSHADER PASS GRABPASS USEPASS PROPERTIES RANGE BIND BINDCHANNELS TAGS LOD CATEGORY FALLBACK
%token DEPENDENCY CUSTOMEDITOR ON OFF SEPARATESPECULAR OFFSET NAME ZWRITE ZTEST ALPHATEST FOG STENCIL COLORMASK
%token ALPHATOMASK CULL MATERIAL AMBIENT DIFFUSE SPECULAR EMISSION SHININESS BLEND BLENDOP COLORMATERIAL COLOR
%token LIGHTING SETTEXTURE PROGRAM SUBPROGRAM GPUPROGRAMID FLOAT VECTOR MATRIX MATRIXHALF KEYWORDS CONSTBUFFER
%token BINDCB SETBUFFER GPUPROGRAMINDEX VECTORINT SCALARINT VECTORBOOL SCALARBOOL VECTORHALF SCALARHALF
%token VECTORSHORT SCALARSHORT CONSTANTCOLOR COMBINE ONE QUAD DOUBLE LERP DOT3 DOT3RGBA LIGHTMAPMODE TEXGEN
%token MODE DENSITY REF READMASK WRITEMASK COMP COMPFRONT COMPBACK SPASS SFAIL SZFAIL PASSFRONT FAILFRONT
%token ZFAILFRONT PASSBACK FAILBACK ZFAILBACK

%type <value> value factor op cmp sop toggle
%type <integer> onoff src scale binop
%type <combiner> combiner
%type <vector> vector
%type <color> colour

%start shader

%%

shader
    : SHADER STRING { SetShaderName(EngineString($2)); } '{' properties_opt body '}' { FreeTempString($2); }
    ;

properties_opt
    : %empty
    | PROPERTIES '{' properties '}'
    ;

properties
    : %empty
    | properties property { Context().shader->properties.push_back(std::move(*Context().property)); Context().property.reset(); }
    ;

property
    : property_head COLOR ')' '=' vector { SetPropertyVector(kParserPropertyColor, $5); }
    | property_head FLOAT ')' '=' vector { SetPropertyVector(kParserPropertyVector, $5); }
    | property_head VECTOR ')' '=' vector { SetPropertyVector(kParserPropertyVector, $5); }
    | property_head FLOAT ')' '=' NUMBER { SetPropertyFloat(kParserPropertyFloat, $5, 0, 0); }
    | property_head RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER { SetPropertyFloat(kParserPropertyRange, $10, $4, $6); }
    | property_head TEXTUREDIM ')' '=' STRING texture_options_opt { SetPropertyTexture($2, TakeText($5)); }
    ;

property_head
    : property_attributes WORD '(' STRING ',' { Context().property->name = TakeText($2); Context().property->description = TakeText($4); }
    ;

property_attributes
    : %empty { Context().property = std::make_unique<ParserProperty>(); }
    | property_attributes BRACKETED { Context().property->AddAttribute($2); FreeTempString($2); }
    ;

texture_options_opt
    : %empty
    | '{' texture_options '}'
    ;

texture_options
    : %empty
    | texture_options TEXTUREDIM
    | texture_options TEXGEN TEXGENMODE { AddWarning("Fixed function TexGen used; it doesn't do anything now"); }
    | texture_options MATRIX BRACKETED { WarnTextureMatrix(TakeText($3)); }
    | texture_options LIGHTMAPMODE
    ;

vector
    : '(' NUMBER ',' NUMBER ',' NUMBER ')' { $$ = ParserVectorNode{{$2, $4, $6, 1.0f}}; }
    | '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')' { $$ = ParserVectorNode{{$2, $4, $6, $8}}; }
    ;

body
    : %empty
    | body body_item
    ;

body_item
    : category
    | subshader
    | FALLBACK STRING { Context().shader->fallbackName = TakeText($2); }
    | FALLBACK STRING ',' NUMBER { Context().shader->fallbackName = TakeText($2); }
    | FALLBACK OFF { Context().shader->fallbackOff = true; }
    | DEPENDENCY STRING '=' STRING { AddDependency(TakeText($2), TakeText($4)); }
    | CUSTOMEDITOR STRING { Context().shader->customEditorName = TakeText($2); }
    ;

category
    : CATEGORY '{' push_state commands body '}' { GetParserStateStack().Pop(); }
    ;

push_state
    : %empty { GetParserStateStack().PushStateCopy(); }
    ;

subshader
    : SUBSHADER '{' subshader_begin subshader_passes '}' { EndSubShader(); }
    ;

subshader_begin
    : %empty { GetParserStateStack().PushStateCopy(); Context().passes.clear(); }
    ;

subshader_passes
    : commands pass
    | subshader_passes commands pass
    ;

pass
    : PASS '{' pass_begin commands stages '}' { EndPass(); }
    | GRABPASS '{' grab_begin grab_items '}' { Context().passes.push_back(std::move(Context().grabPass)); }
    | USEPASS STRING { Context().passes.push_back(std::make_unique<ParserUsePass>(TakeText($2))); }
    ;

pass_begin
    : %empty { BeginPass(); }
    ;

grab_begin
    : %empty { Context().grabPass = std::make_unique<ParserGrabPass>(); }
    ;

grab_items
    : %empty
    | grab_items TAGS '{' tags '}' { MergeShaderTags(Context().grabPass->tags, Context().tags); }
    | grab_items NAME STRING { Context().grabPass->name = ToUpperAscii(TakeText($3)); }
    | grab_items STRING { Context().grabPass->textureName = TakeText($2); }
    ;

tags
    : %empty { Context().tags.clear(); }
    | tags WORD '=' WORD { AddTag($2, $4); }
    | tags STRING '=' STRING { AddTag($2, $4); }
    ;

commands
    : %empty
    | commands command
    ;

command
    : LOD NUMBER { Top().lod = NumberToInt($2); }
    | NAME STRING { Top().name = ToUpperAscii(TakeText($2)); }
    | TAGS '{' tags '}' { MergeShaderTags(Top().tags, Context().tags); }
    | BINDCHANNELS '{' bind_begin bindings '}' { Top().state.channels.Merge(Context().bindings); }
    | MATERIAL '{' push_state material_items '}' { EndMaterialBlock(); }
    | FOG '{' push_state fog_items '}' { EndFogBlock(); }
    | STENCIL '{' push_state stencil_items '}' { EndStencilBlock(); }
    | COLOR colour { Top().state.constantColor = TakeColor($2); }
    | LIGHTING onoff { Top().state.lighting = $2 != 0; }
    | SEPARATESPECULAR onoff { Top().state.separateSpecular = $2 != 0; }
    | ALPHATOMASK toggle { Top().state.alphaToMask = Ref($2); }
    | ZWRITE toggle { Top().state.zWrite = Ref($2); }
    | COLORMATERIAL COLORMATERIALMODE { Top().state.colorMaterialMode = $2; }
    | COLORMASK BRACKETED { Top().state.colorMask = PropertyRef($2); }
    | COLORMASK COLORMASKVALUE { Top().state.colorMask = ValueRef(static_cast<float>($2)); }
    | COLORMASK OFF { Top().state.colorMask = ValueRef(0); }
    | ZTEST cmp { Top().state.zTest = Ref($2); }
    | ZTEST ON { Top().state.zTest = ValueRef(4); }
    | ZTEST OFF { Top().state.zTest = ValueRef(0); }
    | ALPHATEST cmp value { SetAlphaTest($2.id == -1 ? NumberToInt($2.val) : 0, $3); }
    | ALPHATEST ON value { SetAlphaTest(4, $3); }
    | ALPHATEST OFF { Top().state.alphaTestFunction = 0; }
    | CULL BRACKETED { Top().state.culling = PropertyRef($2); }
    | CULL CULLMODE { Top().state.culling = ValueRef(static_cast<float>($2)); }
    | CULL OFF { Top().state.culling = ValueRef(0); }
    | BLEND factor factor ',' factor factor { SetBlend($2, $3, $5, $6); }
    | BLEND factor factor { SetBlend($2, $3, $2, $3); }
    | BLEND OFF { SetBlend({1, -1}, {0, -1}, {1, -1}, {0, -1}); }
    | BLENDOP op ',' op { Top().state.blendOp = Ref($2); Top().state.blendOpAlpha = Ref($4); }
    | BLENDOP op { Top().state.blendOp = Ref($2); Top().state.blendOpAlpha = Ref($2); }
    | OFFSET value ',' value { Top().state.offsetFactor = Ref($2); Top().state.offsetUnits = Ref($4); }
    | GPUPROGRAMID NUMBER { Top().state.gpuProgramID = NumberToInt($2); }
    | PROGRAM STRING '{' program_begin sub_programs '}' { EndProgram(TakeText($2)); }
    ;

bind_begin
    : %empty { Context().bindings.Reset(); }
    ;

bindings
    : binding
    | bindings binding
    ;

binding
    : BIND STRING ',' CHANNEL { AddChannelBinding(TakeText($2), $4, true); }
    ;

material_items
    : %empty
    | material_items AMBIENT colour { Top().state.ambient = TakeColor($3); }
    | material_items DIFFUSE colour { Top().state.diffuse = TakeColor($3); }
    | material_items SPECULAR colour { Top().state.specular = TakeColor($3); }
    | material_items EMISSION colour { Top().state.emission = TakeColor($3); }
    | material_items SHININESS value { Top().state.shininess = Ref($3); }
    ;

fog_items
    : %empty
    | fog_items COLOR colour { Top().state.fogColor = TakeColor($3); }
    | fog_items MODE FOGMODE { Top().state.fogMode = $3; }
    | fog_items DENSITY value { Top().state.fogDensity = Ref($3); }
    | fog_items RANGE value ',' value { Top().state.fogStart = Ref($3); Top().state.fogEnd = Ref($5); }
    ;

stencil_items
    : %empty
    | stencil_items REF value { Top().state.stencilRef = Ref($3); }
    | stencil_items READMASK value { Top().state.stencilReadMask = Ref($3); }
    | stencil_items WRITEMASK value { Top().state.stencilWriteMask = Ref($3); }
    | stencil_items COMP cmp { Top().state.stencilOp[kStencilOpComp] = Ref($3); }
    | stencil_items SPASS sop { Top().state.stencilOp[kStencilOpPass] = Ref($3); }
    | stencil_items SFAIL sop { Top().state.stencilOp[kStencilOpFail] = Ref($3); }
    | stencil_items SZFAIL sop { Top().state.stencilOp[kStencilOpZFail] = Ref($3); }
    | stencil_items COMPFRONT cmp { Top().state.stencilOpFront[kStencilOpComp] = Ref($3); }
    | stencil_items PASSFRONT sop { Top().state.stencilOpFront[kStencilOpPass] = Ref($3); }
    | stencil_items FAILFRONT sop { Top().state.stencilOpFront[kStencilOpFail] = Ref($3); }
    | stencil_items ZFAILFRONT sop { Top().state.stencilOpFront[kStencilOpZFail] = Ref($3); }
    | stencil_items COMPBACK cmp { Top().state.stencilOpBack[kStencilOpComp] = Ref($3); }
    | stencil_items PASSBACK sop { Top().state.stencilOpBack[kStencilOpPass] = Ref($3); }
    | stencil_items FAILBACK sop { Top().state.stencilOpBack[kStencilOpFail] = Ref($3); }
    | stencil_items ZFAILBACK sop { Top().state.stencilOpBack[kStencilOpZFail] = Ref($3); }
    ;

program_begin
    : %empty { Context().program = std::make_unique<ParserProgram>(); }
    ;

sub_programs
    : %empty
    | sub_programs sub_program
    ;

sub_program
    : SUBPROGRAM STRING '{' { BeginSubProgram($2); } sub_commands '}' { EndSubProgram(); FreeTempString($2); }
    | SUBPROGRAM '{' { BeginSubProgram(nullptr); } sub_commands '}' { EndSubProgram(); }
    ;

sub_commands
    : %empty
    | sub_commands sub_command
    ;

sub_command
    : STRING { Sub().source = TakeText($1); }
    | GPUPROGRAMINDEX NUMBER { Sub().blobIndex = NumberToInt($2); }
    | BIND STRING CHANNEL { AddChannelBinding(TakeText($2), $3, false); }
    | FLOAT NUMBER BRACKETED { AddVector(0, $2, $3, 1); }
    | VECTOR NUMBER BRACKETED { AddVector(0, $2, $3, 4); }
    | VECTOR NUMBER BRACKETED NUMBER { AddVector(0, $2, $3, NumberToInt($4)); }
    | SCALARINT NUMBER BRACKETED { AddVector(1, $2, $3, 1); }
    | VECTORINT NUMBER BRACKETED NUMBER { AddVector(1, $2, $3, NumberToInt($4)); }
    | SCALARBOOL NUMBER BRACKETED { AddVector(2, $2, $3, 1); }
    | VECTORBOOL NUMBER BRACKETED NUMBER { AddVector(2, $2, $3, NumberToInt($4)); }
    | SCALARHALF NUMBER BRACKETED { AddVector(3, $2, $3, 1); }
    | VECTORHALF NUMBER BRACKETED NUMBER { AddVector(3, $2, $3, NumberToInt($4)); }
    | SCALARSHORT NUMBER BRACKETED { AddVector(4, $2, $3, 1); }
    | VECTORSHORT NUMBER BRACKETED NUMBER { AddVector(4, $2, $3, NumberToInt($4)); }
    | MATRIX NUMBER BRACKETED { AddMatrix(0, $2, $3, 4); }
    | MATRIX NUMBER BRACKETED NUMBER { AddMatrix(0, $2, $3, NumberToInt($4)); }
    | MATRIXHALF NUMBER BRACKETED { AddMatrix(3, $2, $3, 4); }
    | MATRIXHALF NUMBER BRACKETED NUMBER { AddMatrix(3, $2, $3, NumberToInt($4)); }
    | SETTEXTURE NUMBER BRACKETED TEXTUREDIM { AddTexture(NumberToInt($2), $3, $4, NumberToInt($2)); }
    | SETTEXTURE NUMBER BRACKETED TEXTUREDIM NUMBER { AddTexture(NumberToInt($2), $3, $4, NumberToInt($5)); }
    | SETTEXTURE BRACKETED TEXTUREDIM { int next = static_cast<int>(Sub().textureParams.size()); AddTexture(next, $2, $3, next); }
    | KEYWORDS '{' keyword_list '}' { SetKeywords(); }
    | CONSTBUFFER STRING NUMBER { EngineString name = TakeText($2); Sub().AddConstantBuffer(name.c_str(), name.size(), NumberToInt($3)); }
    | BINDCB STRING NUMBER { EngineString name = TakeText($2); Sub().BindConstantBuffer(name.c_str(), name.size(), NumberToInt($3)); }
    | SETBUFFER NUMBER BRACKETED { EngineString name = TakeText($3); Sub().AddBufferParam(NumberToInt($2), name.c_str(), name.size()); }
    ;

keyword_list
    : %empty { Context().keywords.clear(); }
    | keyword_list STRING { Context().keywords.push_back(TakeText($2)); }
    ;

stages
    : %empty
    | stages stage
    ;

stage
    : stage_head
    | stage_head '{' stage_items '}'
    ;

stage_head
    : SETTEXTURE BRACKETED { BeginStage($2); }
    ;

stage_items
    : %empty
    | stage_items CONSTANTCOLOR colour { SetStageConstantColor($3); }
    | stage_items COMBINE combiner { Stage().colorCombiner = $3; Stage().alphaCombiner = $3; }
    | stage_items COMBINE combiner ',' combiner { Stage().colorCombiner = $3; Stage().alphaCombiner = $5 | 0x40004u; }
    | stage_items MATRIX BRACKETED { SetStageMatrix(TakeText($3)); }
    ;

combiner
    : src scale { $$ = Combiner($2, $1, 0, 0); }
    | src binop src scale { $$ = Combiner($4, $1, $2, $3); }
    | src '*' src scale { $$ = Combiner($4, $1, 1, $3); }
    | src '*' src '+' src scale { $$ = Combiner($6, $1, 0xA0 + $3, $5); }
    | src '*' src '+' '-' src scale { AddWarning("Support for SetTexture combiner *+- has been removed"); $$ = Combiner($7, $1, 0xA0 + $3, $6); }
    | src '*' src '-' src scale { AddWarning("Support for SetTexture combiner *- has been removed"); $$ = Combiner($6, $1, 0xA0 + $3, $5); }
    ;

binop
    : '+' { $$ = 2; }
    | '+' '-' { AddWarning("Support for SetTexture combiner +- has been removed"); $$ = 2; }
    | '-' { $$ = 4; }
    | DOT3 { AddWarning("Support for SetTexture combiner dot3 has been removed"); $$ = 2; }
    | DOT3RGBA { AddWarning("Support for SetTexture combiner dot3rgba has been removed"); $$ = 2; }
    | LERP '(' COMBINERSOURCE ')' { $$ = 0x80 + $3; }
    ;

src
    : COMBINERSOURCE { $$ = $1; }
    | ONE '-' COMBINERSOURCE { $$ = $3 + 8; }
    ;

scale
    : %empty { $$ = 1; }
    | DOUBLE { $$ = 2; }
    | QUAD { $$ = 4; }
    ;

value
    : NUMBER { $$ = ParserValueNode{$1, -1}; }
    | BRACKETED { $$ = PropertyNode($1); }
    ;

colour
    : '(' value ',' value ',' value ')' { $$ = ParserColorNode{{$2, $4, $6, {1.0f, -1}}, -1, nullptr}; }
    | '(' value ',' value ',' value ',' value ')' { $$ = ParserColorNode{{$2, $4, $6, $8}, -1, nullptr}; }
    | BRACKETED { $$ = ParserColorNode{{{0, -1}, {0, -1}, {0, -1}, {0, -1}}, PropertyNode($1, false).id, $1}; }
    ;

factor
    : BRACKETED { $$ = PropertyNode($1); }
    | BLENDFACTOR { $$ = EnumNode($1); }
    ;

op
    : BRACKETED { $$ = PropertyNode($1); }
    | BLENDOPVALUE { $$ = EnumNode($1); }
    ;

cmp
    : BRACKETED { $$ = PropertyNode($1); }
    | COMPAREFUNC { $$ = EnumNode($1); }
    ;

sop
    : BRACKETED { $$ = PropertyNode($1); }
    | STENCILOP { $$ = EnumNode($1); }
    ;

toggle
    : BRACKETED { $$ = PropertyNode($1); }
    | ON { $$ = EnumNode(1); }
    | OFF { $$ = EnumNode(0); }
    ;

onoff
    : ON { $$ = 1; }
    | OFF { $$ = 0; }
    ;

%%

const char* GetShaderTokenName(int token)
{
    return yytname[YYTRANSLATE(token)];
}
