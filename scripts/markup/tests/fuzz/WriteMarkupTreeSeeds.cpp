// Writes seeds for MarkupTreeFuzzer into the folder given: the sky services'
// markup replies (the place services and the check reply) and a document of
// every construct the reader knows, each with a path of its own behind a
// zero byte.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Testing/Sky/SkyServiceReplies.h"

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    sky_replies::PlaceNames names;
    names.statusCount = 1;
    names.locality = "Zurich";
    names.street = "Bahnhofstrasse & Co <1>";
    names.country = "Switzerland";
    const std::string constructs = R"(<?xml version="1.0"?>
<!DOCTYPE catalog>
<catalog version="2" draft>
  <!-- a comment with <tags> inside -->
  <item id="a1" name=plain>first<b>bold</b> tail</item>
  <item id="a2"><note><![CDATA[raw <b>markup</b> & more]]></note></item>
  <empty flag/>
  <br/>
</catalog>)";
    const std::vector<std::pair<std::string, std::string>> seeds = {
        {"place",
         sky_replies::PlaceReply(names) + std::string(1, '\0') + "geocode>0>result>0>locality>0>_text"},
        {"fallback", sky_replies::FallbackPlaceReply(1, "Oerlikon", "Zurich") + std::string(1, '\0') +
                         "geonames>0>geoname>0>placeName>0>_text"},
        {"check", sky_replies::XmlCheckReply("a < b") + std::string(1, '\0') + "check>0>status>0>_text"},
        {"constructs", constructs + std::string(1, '\0') + "catalog>0>item>1>note>0>_text"},
        {"bad-index", constructs + std::string(1, '\0') + "catalog>x>item"},
        {"text-only", constructs},
    };
    bool ok = true;
    for (const auto& [name, bytes] : seeds)
    {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ok = static_cast<bool>(out) && ok;
    }
    return ok ? 0 : 1;
}
