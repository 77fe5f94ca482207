// kelpie parts: the catalogue as the library hands it out.
#include <cstdio>

#include "host/texts/added_text.h"
#include "tools/cli/commands/commands.h"
#include "tools/cli/commands/help_texts.h"
#include "tools/cli/options/catalogue.h"
#include "tools/cli/options/job_options.h"
#include "tools/cli/options/rate_rules.h"
#include "tools/cli/output/console_text.h"
#include "tools/cli/output/exit_status.h"
#include "tools/cli/output/json.h"

namespace cli {
namespace {

// Each part becomes one JSON object text, and each option becomes an object text inside it. Series
// names go through json::Quote first because json::Array joins ready-made JSON texts, the same way
// it joins the option objects. The whole catalogue is then wrapped in one object and printed to
// stdout as a single line.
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
    Print(stdout, "%s\n", json::Object()
                            .String("library", catalogue.VersionText())
                            .Add("parts", json::Array(parts))
                            .Text()
                            .c_str());
}

// Gives upper-case hex padded with zeros to at least five digits, so 0x8000 gives "08000". Wider
// values are not cut: 0x123456 gives "123456". Sixteen bytes hold any 32-bit value's eight digits
// plus the terminator.
std::string Hex5(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%05X", value);
    return text;
}

// Prints a header filled with the library version and the part count. Each part then gets a line
// of name, series and sizes, a rates line under it indented nine spaces, and one further-indented
// line per option.
void PrintText(const Catalogue& catalogue, int32_t language) {
    using namespace kelpie;
    Print(stdout, "%s\n", AddedTextFill(added::PartsHeader, language,
                                      {catalogue.VersionText(), std::to_string(catalogue.Parts().size())})
                            .c_str());
    for (const Part& p : catalogue.Parts()) {
        std::string series;
        // Joins the series with ", " and puts no separator before the first one. For example,
        // {"A", "B"} gives "A, B".
        for (const std::string& s : p.Series()) series += (series.empty() ? "" : ", ") + s;
        const std::string path = AddedTextUtf8(p.updatePath == 2 ? added::PathRamLoader : added::PathBootRom, language);
        // The name is padded to 8 columns and the series to 14. A longer value is printed whole
        // and pushes the rest of the line to the right.
        Print(stdout, "%-8s %-14s %s\n", p.name.c_str(), series.c_str(),
                    AddedTextFill(added::PartLine, language, {Hex5(p.flashSize), Hex5(p.iapAddress), path}).c_str());
        Print(stdout, "         %s\n", AddedTextFill(added::PartRates, language,
                                                   {ProgrammingRates(p, LinkCom).Text(language),
                                                    ProgrammingRates(p, LinkVB60).Text(language)})
                                         .c_str());
        // A '*' in front marks an option that is on by default; the other options get a blank
        // there.
        for (const PartOption& o : p.options)
            Print(stdout, "           %c %-16s %s\n", o.onByDefault ? '*' : ' ', o.name.c_str(), o.help.c_str());
    }
}

}  // namespace

// Arguments are handled strictly in order. --help exits at once only if no earlier argument was
// already rejected, so "parts -x --help" reports -x.
int PartsCommand(const Arguments& args) {
    bool json = false;
    int32_t language = LanguageFromLocale();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            Write(stdout, PartsUsage());
            return kExitPass;
        }
        if (arg == "--json") {
            json = true;
        } else if (arg == "--lang" || arg.starts_with("--lang=")) {
            // Takes the value either from the next argument or after "--lang=", which is 7
            // characters. A trailing bare --lang passes an empty value to ParseLanguage.
            const std::string value = arg == "--lang" ? (i + 1 < args.size() ? args[++i] : "") : arg.substr(7);
            if (!ParseLanguage(value, language))
                return UsageError("--lang: '" + value + "' is not en or zh", PartsUsage());
        } else {
            return UsageError("'" + arg + "' is not an option of parts", PartsUsage());
        }
    }
    // The catalogue is built only after every argument has been accepted, so a usage error never
    // loads it.
    const Catalogue catalogue;
    if (json) {
        PrintJson(catalogue);
    } else {
        PrintText(catalogue, language);
    }
    return kExitPass;
}

}  // namespace cli
