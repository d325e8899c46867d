// JsonTree.Parse of a 64 KiB reply (the web information shape, repeated)
// against a scan of the same UTF-16 text through the same character switch
// that builds nothing; and the Base64 round trip of a 1,000-node tree.

#include "scripts/json/JsonTree.h"
#include "scripts/json/JsonTreeScan.h"
#include "scripts/tests/ScriptRuntime.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace app_scripts;
using zembla::Ref;
using zembla::String;

namespace
{
const char* const kWebInformation =
    R"({"coord":{"lon":-0.1257,"lat":51.5085},"main":{"sunrise":1766044800,"sunset":1766073012,"temp":279.82,)"
    R"("pressure":1021,"humidity":87},"list":[[800,"Clear sky over the city","01n","Dry and calm, 4 km/h from )"
    R"(the west",true,null],[801,"Few clouds: 11-25%","02n","Light air",false,-1.5e-3]],"visibility":10000,)"
    R"("wind":{"speed":1.03,"deg":270,"gust":21},"dt":1766059200,"name":"London","cod":200,"id":2643743})";

// The web information shape repeated in a list until the text reaches 64 KiB.
Ref<String> Reply()
{
    std::string text = "[";
    while (text.size() < 64 * 1024)
    {
        if (text.size() > 1)
            text += ",\n";
        text += kWebInformation;
    }
    text += "]";
    return String::FromUtf8(text);
}

// Follows the brackets as the tree builder does, and builds nothing.
struct ScanOnly
{
    int32_t depth = 0;
    size_t tokens = 0;
    void Open(bool, std::u16string_view) { ++depth; }
    void Close(std::u16string_view token, std::u16string_view)
    {
        if (depth == 0)
            RaiseJsonError(kJsonErrUnbalancedClose);
        --depth;
        tokens += token.empty() ? 0 : 1;
    }
    void Store(std::u16string_view, std::u16string_view) { ++tokens; }
};

void BM_JsonTreeParse(benchmark::State& state)
{
    Ref<String> reply = Reply();
    for (auto _ : state)
    {
        Ref<JsonValueNode> root = JsonTree::Parse(reply);
        benchmark::DoNotOptimize(root.Get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * reply->Length());
}
BENCHMARK(BM_JsonTreeParse)->Unit(benchmark::kMicrosecond);

void BM_JsonScanOnly(benchmark::State& state)
{
    Ref<String> reply = Reply();
    for (auto _ : state)
    {
        ScanOnly builder;
        ScanJsonText(reply->Chars(), reply->Length(), builder);
        benchmark::DoNotOptimize(builder.tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * reply->Length());
}
BENCHMARK(BM_JsonScanOnly)->Unit(benchmark::kMicrosecond);

// A list of 333 maps of two texts each: 1,000 nodes with the root.
Ref<JsonValueNode> ThousandNodes()
{
    Ref<JsonListNode> root = zembla::New<JsonListNode>();
    for (int32_t i = 0; i < 333; ++i)
    {
        Ref<JsonMapNode> entry = zembla::New<JsonMapNode>();
        entry->SetChild(String::FromUtf8("id"), zembla::New<JsonTextNode>(i));
        entry->SetChild(String::FromUtf8("name"),
                        JsonValueNode::MakeText(String::FromUtf8("entry " + std::to_string(i))));
        root->Append(entry);
    }
    return root;
}

void BM_JsonBase64RoundTrip(benchmark::State& state)
{
    Ref<JsonValueNode> tree = ThousandNodes();
    for (auto _ : state)
    {
        Ref<JsonValueNode> back = JsonValueNode::FromBase64(tree->ToBase64());
        benchmark::DoNotOptimize(back.Get());
    }
}
BENCHMARK(BM_JsonBase64RoundTrip)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!app_scripts::testing::StartScriptRuntime())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app_scripts::testing::StopScriptRuntime();
    return 0;
}
