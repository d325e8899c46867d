// XmlDocument.LoadXml of an 8 KiB place reply followed by eight tag look-ups
// (each element list taken, the first element's value read), against the
// same parse and walk done on pugixml directly.

#include "Platform/Zembla/bench/ZemblaBenchStart.h"
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/XmlDocument.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace zembla;

const char* const kTags[] = {"status",   "locality", "street", "suburb",
                             "district", "county",   "state",  "country"};

// A place reply as the main place service writes it, with nearby results
// until it is 8 KiB long.
std::string PlaceReply()
{
    std::string reply = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<geocode><status>OK</status>"
                        "<status>cached</status>";
    for (int i = 0; reply.size() < 8192 - 40; ++i)
    {
        const std::string n = std::to_string(i);
        reply +=
            "<result><locality>Lucerne " + n + "</locality><address><street>Seestrasse " + n +
            "</street><suburb>Altstadt</suburb><district>Lucerne-Stadt</district><county>Lucerne</county>"
            "<state>Lucerne</state><country>Switzerland</country></address></result>\n";
    }
    reply += "</geocode>\n";
    return reply;
}

void BM_XmlDocumentLoadAndEightLookups(benchmark::State& state)
{
    const std::string text = PlaceReply();
    Ref<String> reply = String::FromUtf8(text);
    Ref<String> tags[8];
    for (int i = 0; i < 8; ++i)
        tags[i] = String::FromUtf8(kTags[i]);
    for (auto _ : state)
    {
        Ref<XmlDocument> document = New<XmlDocument>();
        document->LoadXml(reply);
        for (const Ref<String>& tag : tags)
        {
            Ref<XmlNodeList> elements = document->GetElementsByTagName(tag);
            Ref<String> value = elements->Item(0)->get_FirstChild()->get_Value();
            benchmark::DoNotOptimize(value.Get());
        }
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_XmlDocumentLoadAndEightLookups);

void BM_PugixmlLoadAndEightLookups(benchmark::State& state)
{
    const std::string text = PlaceReply();
    for (auto _ : state)
    {
        pugi::xml_document document;
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
        for (const char* tag : kTags)
        {
            std::vector<pugi::xml_node> elements;
            struct Walker : pugi::xml_tree_walker
            {
                const char* tag;
                std::vector<pugi::xml_node>* found;
                bool for_each(pugi::xml_node& node) override
                {
                    if (node.type() == pugi::node_element && std::strcmp(node.name(), tag) == 0)
                        found->push_back(node);
                    return true;
                }
            } walker;
            walker.tag = tag;
            walker.found = &elements;
            document.traverse(walker);
            const char* value = elements.front().first_child().value();
            benchmark::DoNotOptimize(value);
        }
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_PugixmlLoadAndEightLookups);
} // namespace

int main(int argc, char** argv)
{
    if (!StartZemblaForBenchmarks({"mscorlib.dll"}))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
