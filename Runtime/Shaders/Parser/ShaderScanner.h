#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Runtime/Shaders/Errors/ShaderErrors.h"

// The scanner of the shader text language: a longest-match scanner with
// lexical states, generated from ShaderLexer.l. Its state is global and
// belongs to the one parse that runs (main thread, one at a time).

// One token as the scanner hands it over; for tests and measurements.
struct ShaderScanToken
{
    std::string kind; // the grammar's name ("SHADER", "WORD", "'{'") or the byte itself
    std::string text; // texts
    float number = 0; // numbers
    int value = 0;    // enumerated keywords
    int line = 0;     // the line counter after the token
};

// Scans the whole text (the caller has removed a byte-order mark) and answers
// its tokens; scanner errors go to errors as "Parse error: %s".
std::vector<ShaderScanToken> ScanShaderText(const char* text, size_t length, Tintforge::ShaderErrors& errors);
// Scans the whole text and answers only the number of tokens (measurements).
size_t CountShaderTextTokens(const char* text, size_t length, Tintforge::ShaderErrors& errors);

// Between the scanner and the parser.
void ShaderScannerBegin(const char* text, size_t length);
void ShaderScannerEnd();
int GetShaderScannerLine();
