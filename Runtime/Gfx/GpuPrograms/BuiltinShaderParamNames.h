#pragma once

#include <cstdint>

#include "Runtime/Gfx/GfxDevice/BuiltinShaderParams.h"

// The names of the builtin shader parameters and the lookups by name.
//
// One constant table of 168 entries: the 6 per-object matrices, an empty
// entry, the 17 matrices, an empty entry, the 118 vectors, an empty entry and
// the 24 textures. Aliases are accepted by the lookups but never returned by
// the index-to-name queries.
enum
{
    kBuiltinParamNameCount = 168,
    kBuiltinPerObjectMatrixNameBase = 0,
    kBuiltinMatrixNameBase = 7,
    kBuiltinVectorNameBase = 25,
    kBuiltinTexNameBase = 144,
};

extern const char* const kBuiltinShaderParamNames[kBuiltinParamNameCount];

// Builds the four sorted lookup tables once; building twice keeps the first.
void BuildBuiltinShaderParamTables();
void DestroyBuiltinShaderParamTables();

// True and the index (when `index` is not null) when the name is in the table,
// aliases included. False for every name while the tables do not exist.
bool GetBuiltinVectorParamIndex(const char* name, int* index);
bool GetBuiltinMatrixParamIndex(const char* name, int* index);
bool GetBuiltinTexParamIndex(const char* name, int* index);

// The slot of the vector entry named `name` exactly (aliases not counted), -1
// when none; it reads the name table itself, so it answers without the tables.
int FindBuiltinVectorParamSlot(const char* name);

// Entries of the name table; the caller keeps the index in range.
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinTexParamName(int index);
const char* GetBuiltinPerObjectMatrixParamName(int index);

// Stores (index, rows, columns, constant-buffer information) in the slot of
// the per-object matrix `name` and answers true; any other name answers false
// and changes nothing.
bool SetBuiltinMatrixSlot(BuiltinMatrixSlot slots[kBuiltinPerObjectMatrixCount], const char* name, int index,
                          int16_t rowCount, int16_t columnCount, int constantBufferInfo);
