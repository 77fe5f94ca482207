#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "recipes/recipe.h"
#include "recipes/sha256.h"

namespace recipes {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The members in the order people read them; CanonicalText sorts them anyway.
template <typename Json>
Json ToJson(const Recipe& r, bool withSignature) {
    Json j;
    j["kelpieRecipe"] = r.format;
    j["name"] = r.name;
    j["version"] = r.version;
    j["part"] = r.part;
    Json images = Json::array();
    for (const RecipeImage& image : r.images) {
        Json i;
        i["file"] = image.file;
        i["at"] = image.at;
        i["sha256"] = image.sha256;
        images.push_back(std::move(i));
    }
    j["images"] = std::move(images);
    Json options = Json::object();
    for (const auto& [name, on] : r.options) options[name] = on;
    j["options"] = std::move(options);
    j["eraseByFileSize"] = r.eraseByFileSize;
    j["externalRstnColdReset"] = r.externalRstnColdReset;
    if (r.baudRate == 0)
        j["baudRate"] = "auto";
    else
        j["baudRate"] = r.baudRate;
    j["checkRate"] = r.checkRate;
    j["verify"] = r.verify;
    j["skipBlank"] = r.skipBlank;
    j["allowOverlap"] = r.allowOverlap;
    j["lock"] = r.lock;
    if (r.serial) {
        Json s;
        s["format"] = r.serial->format;
        s["address"] = r.serial->address;
        s["first"] = r.serial->first;
        s["step"] = r.serial->step;
        s["overwrite"] = r.serial->overwrite;
        j["serial"] = std::move(s);
    }
    if (!r.log.empty()) j["log"] = r.log;
    if (withSignature && r.signature) {
        Json s;
        s["publicKey"] = r.signature->publicKey;
        s["ed25519"] = r.signature->ed25519;
        j["signature"] = std::move(s);
    }
    return j;
}

// Reads the members of one object, refusing any it does not know and any of
// the wrong type; the first fault is kept.
class Members {
public:
    Members(const json& object, std::string where, std::string& error)
        : object_(object), where_(std::move(where)), error_(error) {
        if (!object_.is_object()) Fail(where_ + " is not an object");
    }
    bool Ok() const { return error_.empty(); }

    bool Has(const char* name) const { return Ok() && object_.contains(name); }
    void Text(const char* name, std::string& out, bool required = true) {
        if (const json* v = Find(name, required)) {
            if (!v->is_string()) return Fail(Named(name) + " is not a text");
            out = v->get<std::string>();
        }
    }
    void Flag(const char* name, bool& out, bool required = true) {
        if (const json* v = Find(name, required)) {
            if (!v->is_boolean()) return Fail(Named(name) + " is not true or false");
            out = v->get<bool>();
        }
    }
    void Unsigned(const char* name, uint64_t& out, uint64_t largest, bool required = true) {
        if (const json* v = Find(name, required)) {
            if (!v->is_number_unsigned() || v->get<uint64_t>() > largest)
                return Fail(Named(name) + " is not a whole number from 0 to " + std::to_string(largest));
            out = v->get<uint64_t>();
        }
    }
    const json* Find(const char* name, bool required) {
        if (!Ok()) return nullptr;
        seen_.push_back(name);
        auto it = object_.find(name);
        if (it == object_.end()) {
            if (required) Fail(Named(name) + " is missing");
            return nullptr;
        }
        return &*it;
    }
    // After every member was asked for: one the reader does not know is refused.
    void NoOthers() {
        if (!Ok()) return;
        for (auto it = object_.begin(); it != object_.end(); ++it)
            if (std::find(seen_.begin(), seen_.end(), it.key()) == seen_.end())
                return Fail(where_ + " has an unknown member \"" + it.key() + "\"");
    }
    void Fail(const std::string& text) {
        if (error_.empty()) error_ = text;
    }
    std::string Named(const char* name) const { return where_ + "." + name; }

private:
    const json& object_;
    std::string where_;
    std::string& error_;
    std::vector<std::string> seen_;
};

bool Rate(Members& m, const char* name, const json* v, bool autoAllowed, int32_t& out) {
    if (!v) return false;
    if (autoAllowed && v->is_string() && v->get<std::string>() == "auto") {
        out = 0;
        return true;
    }
    if (!v->is_number_unsigned() || v->get<uint64_t>() == 0 || v->get<uint64_t>() > INT32_MAX) {
        m.Fail(m.Named(name) + " is not a baud rate" + (autoAllowed ? " (a number or \"auto\")" : ""));
        return false;
    }
    out = int32_t(v->get<uint64_t>());
    return true;
}

bool IsHex(const std::string& text, size_t length) {
    return text.size() == length && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

bool ReadRecipe(const std::string& text, Recipe& recipe, std::string& error) {
    recipe = Recipe{};
    error.clear();
    json j;
    // Another reader may keep the first of two members of one name where this
    // one would keep the last: a recipe must mean one thing to every reader.
    std::vector<std::set<std::string>> names;
    std::string twice;
    const json::parser_callback_t seeNames = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) names.emplace_back();
        else if (event == json::parse_event_t::object_end && !names.empty()) names.pop_back();
        else if (event == json::parse_event_t::key && !names.empty() && !names.back().insert(parsed.get<std::string>()).second &&
                 twice.empty())
            twice = parsed.get<std::string>();
        return true;
    };
    try {
        j = json::parse(text, seeNames);
    } catch (const json::parse_error& e) {
        error = "not a recipe: the JSON is broken at byte " + std::to_string(e.byte);
        return false;
    } catch (const json::exception&) {
        // A number too large for any type the reader has.
        error = "not a recipe: it holds a number out of every range";
        return false;
    }
    if (!twice.empty()) {
        error = "not a recipe: the member \"" + twice + "\" is given twice in one object";
        return false;
    }
    if (!j.is_object() || !j.contains("kelpieRecipe")) {
        error = "not a recipe: no \"kelpieRecipe\" format number";
        return false;
    }
    Members top(j, "recipe", error);
    uint64_t format = 0;
    top.Unsigned("kelpieRecipe", format, INT32_MAX);
    if (!top.Ok()) return false;
    if (format > uint64_t(kFormat) || format == 0) {
        error = "the recipe is of format " + std::to_string(format) + ", and this Kelpie reads format " +
                std::to_string(kFormat) + (format > uint64_t(kFormat) ? ": a newer Kelpie made it" : "");
        return false;
    }
    recipe.format = int(format);
    top.Text("name", recipe.name);
    top.Text("version", recipe.version);
    top.Text("part", recipe.part);
    if (top.Ok() && recipe.name.empty()) top.Fail("recipe.name is empty");
    if (const json* images = top.Find("images", true)) {
        if (!images->is_array() || images->empty()) top.Fail("recipe.images is not a list of one image or more");
        for (size_t k = 0; top.Ok() && k < images->size(); ++k) {
            Members m((*images)[k], "recipe.images[" + std::to_string(k) + "]", error);
            RecipeImage image;
            m.Text("file", image.file);
            m.Text("at", image.at);
            m.Text("sha256", image.sha256);
            m.NoOthers();
            if (m.Ok() && image.file.empty()) m.Fail(m.Named("file") + " is empty");
            if (m.Ok() && !IsHex(image.sha256, 64))
                m.Fail(m.Named("sha256") + " is not 64 lower-case hex digits");
            recipe.images.push_back(std::move(image));
        }
    }
    if (const json* options = top.Find("options", true)) {
        if (!options->is_object()) top.Fail("recipe.options is not an object of names and true or false");
        for (auto it = options->begin(); top.Ok() && it != options->end(); ++it) {
            if (!it->is_boolean()) top.Fail("recipe.options." + it.key() + " is not true or false");
            else recipe.options[it.key()] = it->get<bool>();
        }
    }
    top.Flag("eraseByFileSize", recipe.eraseByFileSize);
    top.Flag("externalRstnColdReset", recipe.externalRstnColdReset);
    Rate(top, "baudRate", top.Find("baudRate", true), true, recipe.baudRate);
    Rate(top, "checkRate", top.Find("checkRate", true), false, recipe.checkRate);
    top.Flag("verify", recipe.verify);
    top.Flag("skipBlank", recipe.skipBlank);
    top.Flag("allowOverlap", recipe.allowOverlap);
    top.Flag("lock", recipe.lock);
    if (const json* serial = top.Find("serial", false)) {
        Members m(*serial, "recipe.serial", error);
        RecipeSerial s;
        m.Text("format", s.format);
        m.Text("address", s.address);
        m.Unsigned("first", s.first, UINT64_MAX);
        m.Unsigned("step", s.step, UINT64_MAX);
        m.Flag("overwrite", s.overwrite);
        m.NoOthers();
        if (m.Ok() && s.step == 0) m.Fail("recipe.serial.step is 0");
        recipe.serial = s;
    }
    top.Text("log", recipe.log, false);
    if (top.Ok() && LogTargetHasPassword(recipe.log))
        top.Fail("recipe.log carries a password: a recipe names the server, and the password stays in the "
                 "station's own settings or environment");
    if (const json* signature = top.Find("signature", false)) {
        Members m(*signature, "recipe.signature", error);
        RecipeSignature s;
        m.Text("publicKey", s.publicKey);
        m.Text("ed25519", s.ed25519);
        m.NoOthers();
        if (m.Ok() && !IsHex(s.publicKey, 64)) m.Fail("recipe.signature.publicKey is not 64 lower-case hex digits");
        if (m.Ok() && !IsHex(s.ed25519, 128)) m.Fail("recipe.signature.ed25519 is not 128 lower-case hex digits");
        recipe.signature = s;
    }
    top.NoOthers();
    return error.empty();
}

std::string RecipeText(const Recipe& recipe) { return ToJson<ordered_json>(recipe, true).dump(2) + "\n"; }

std::string CanonicalText(const Recipe& recipe) { return ToJson<json>(recipe, false).dump(); }

std::string RecipeHash(const Recipe& recipe) {
    const std::string text = CanonicalText(recipe);
    return Sha256Hex({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

bool LogTargetHasPassword(const std::string& target) {
    std::string lower;
    for (char c : target) lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("password=") != std::string::npos) return true;
    // scheme://user:password@host
    const size_t scheme = lower.find("://");
    if (scheme == std::string::npos) return false;
    const size_t at = lower.find('@', scheme + 3);
    const size_t slash = lower.find('/', scheme + 3);
    if (at == std::string::npos || (slash != std::string::npos && slash < at)) return false;
    return lower.substr(scheme + 3, at - scheme - 3).find(':') != std::string::npos;
}

}  // namespace recipes
