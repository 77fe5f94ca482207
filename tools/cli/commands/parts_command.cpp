// kelpie parts: the catalogue as the library hands it out.
#include <cstdio>

#include "tools/cli/commands/commands.h"
#include "tools/cli/commands/help_texts.h"
#include "tools/cli/options/catalogue.h"
#include "tools/cli/options/rate_rules.h"
#include "tools/cli/output/exit_status.h"
#include "tools/cli/output/json.h"

namespace cli {
namespace {

void PrintJson(const Catalogue& catalogue) {
    std::vector<std::string> parts;
    for (const Part& p : catalogue.Parts()) {
        std::vector<std::string> series, options;
        for (const std::string& s : p.Series()) series.push_back(json::Quote(s));
        for (const PartOption& o : p.options)
            options.push_back(json::Object()
                                  .Int("slot", o.slot)
                                  .String("name", o.name)
                                  .String("help", o.help)
                                  .Bool("default", o.onByDefault)
                                  .Text());
        parts.push_back(json::Object()
                            .Int("index", p.index)
                            .String("name", p.name)
                            .Add("series", json::Array(series))
                            .Int("flashSize", p.flashSize)
                            .Int("dataAddress", p.iapAddress)
                            .Int("updatePath", p.updatePath)
                            .String("programmedThrough", p.updatePath == 2 ? "RAM loader" : "boot ROM")
                            .Add("baudRates", json::Object()
                                                  .String("serialPort", ProgrammingRates(p, LinkCom).Text())
                                                  .String("adapters", ProgrammingRates(p, LinkVB60).Text())
                                                  .Text())
                            .Add("options", json::Array(options))
                            .Text());
    }
    std::printf("%s\n", json::Object()
                            .String("library", catalogue.VersionText())
                            .Add("parts", json::Array(parts))
                            .Text()
                            .c_str());
}

void PrintText(const Catalogue& catalogue) {
    std::printf("Kelpie library %s, %zu parts\n", catalogue.VersionText().c_str(), catalogue.Parts().size());
    for (const Part& p : catalogue.Parts()) {
        std::string series;
        for (const std::string& s : p.Series()) series += (series.empty() ? "" : ", ") + s;
        std::printf("%-8s %-14s flash 0x%05X  data area at 0x%05X  %s\n", p.name.c_str(), series.c_str(),
                    p.flashSize, p.iapAddress, p.updatePath == 2 ? "RAM loader" : "boot ROM");
        std::printf("         baud rates: %s on a serial port; %s over VB40 and VB60\n",
                    ProgrammingRates(p, LinkCom).Text().c_str(), ProgrammingRates(p, LinkVB60).Text().c_str());
        for (const PartOption& o : p.options)
            std::printf("           %c %-16s %s\n", o.onByDefault ? '*' : ' ', o.name.c_str(), o.help.c_str());
    }
}

}  // namespace

int PartsCommand(const Arguments& args) {
    bool json = false;
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(PartsUsage(), stdout);
            return kExitPass;
        }
        if (arg == "--json") {
            json = true;
        } else {
            return UsageError("'" + arg + "' is not an option of parts", PartsUsage());
        }
    }
    const Catalogue catalogue;
    if (json) {
        PrintJson(catalogue);
    } else {
        PrintText(catalogue);
    }
    return kExitPass;
}

}  // namespace cli
