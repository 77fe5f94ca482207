// Recipes end to end: the engineer's steps (key, make, sign, show, check),
// the operator's run on several boards, and every recipe a station must
// refuse before a board is touched. Each test has a station of its own: a
// copy of kelpie in a folder with its Setting.ini and trusted keys.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "cli_fixture.h"

namespace clitest {
namespace {

// Builds a station folder holding a copy of kelpie and a trusted/ key folder, plus a product
// folder for recipes and images. Db() is the record database the recipes log to.
class Recipes : public CliTest {
public:
    using CliTest::Write;

    Recipes() {
        std::filesystem::create_directories(Station("trusted"));
        // Whatever the umask: a key folder others may write to is trusted for nothing.
        chmod(Station("trusted").c_str(), 0755);
        std::filesystem::create_directories(dir_.File("product"));
        // Running the copy makes kelpie look for Setting.ini and trusted/ in the station folder,
        // as RecipeTrustInstallsAKeyWhereTheStationLooks shows.
        std::filesystem::copy_file(KELPIE_PATH, Station("kelpie"));
        chmod(Station("kelpie").c_str(), 0755);
    }

    std::string Station(const std::string& name) const { return dir_.File("station") + "/" + name; }
    std::string Product(const std::string& name) const { return dir_.File("product") + "/" + name; }
    std::string Db() const { return dir_.File("production.db"); }

    // The station's kelpie, finding the build's libraries.
    Finished Kelpie(const std::vector<std::string>& args) const {
        // The copy lies away from the build's shared libraries, so the loader is pointed at the
        // build folder.
        const std::string libraries = std::filesystem::path(KELPIE_PATH).parent_path().string();
        return RunKelpie(args, RunOptions().WithProgram(Station("kelpie")).WithEnv("LD_LIBRARY_PATH=" + libraries));
    }

    // A failing command is reported without ending the test, and its output is still returned for
    // further checks.
    Finished Ok(const std::vector<std::string>& args) const {
        Finished run = Kelpie(args);
        EXPECT_EQ(run.ended.status, 0) << run.out << run.err;
        return run;
    }

    // An engineer's key pair; trusted by the station unless told.
    std::string Key(const std::string& name, bool trusted = true) {
        // "recipe key -o NAME" writes NAME.key and NAME.pub. Only the public half goes into
        // trusted/.
        Ok({"recipe", "key", "-o", dir_.File(name)});
        if (trusted) {
            std::filesystem::copy_file(dir_.File(name + ".pub"), Station("trusted/" + name + ".pub"));
            // The mode is set explicitly because a trusted key file others may write to is refused
            // (see the case "a trusted key file others may write to").
            chmod(Station("trusted/" + name + ".pub").c_str(), 0644);
        }
        return dir_.File(name + ".key");
    }

    // The product's recipe: an image with a blank slot for a serial number.
    std::string MakeRecipe(const std::vector<std::string>& extra = {}) {
        // The image is 0x600 bytes with a 4-byte slot at 0x400. The serial-number test shows the
        // slot holds 0xFF bytes: after putting 0xFF back at 0x400..0x403, the flash equals image_.
        image_ = WithBlankSlot(Pattern(0x600, 7), 0x400, 4);
        Write("product/app.bin", image_);
        std::vector<std::string> args = {"recipe", "make", "--name", "Door controller", "--version", "2.1", "-o",
                                         Product("door.json"), "-p", "RZ-310", "--no-lock", "--log", Db()};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(Product("app.bin") + "@0x0");
        Ok(args);
        return Product("door.json");
    }

    Bytes image_;
};

TEST_F(Recipes, ASignedRecipeProgramsFourBoardsWithSerialNumbersAndTheRecordsCarryIt) {
    const std::string key = Key("engineer");
    // 500:2 means start at 500 and step by 2, so four boards get 500, 502, 504 and 506.
    const std::string recipe =
        MakeRecipe({"--serial-number", "500:2", "--serial-address", "0x400", "--serial-format", "u32le"});
    // Image names are kept relative to the recipe, so the product's folder can move.
    EXPECT_NE(testsupport::ReadFile(recipe).find("\"file\": \"app.bin\""), std::string::npos)
        << testsupport::ReadFile(recipe);
    Ok({"recipe", "sign", "--key", key, recipe});

    const Finished show = Ok({"recipe", "show", recipe});
    for (const char* line : {"recipe    Door controller 2.1", "part      RZ-310", "lock      no",
                             "serial    u32le at 0x400, from 500 in steps of 2", "signed    by key ",
                             "operator  kelpie update --recipe "})
        EXPECT_NE(show.out.find(line), std::string::npos) << line << "\n" << show.out;
    // The hash is the 64 hex digits after the 10-character label "sha256    ".
    const std::string hash = show.out.substr(show.out.find("sha256    ") + 10, 64);
    const Finished check = Ok({"recipe", "check", recipe});
    EXPECT_NE(check.out.find("signature holds"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("this station runs the recipe"), std::string::npos) << check.out;

    std::vector<std::string> args = {"update", "--recipe", recipe, "--json"};
    // Each Start() adds a fresh virtual target to targets_, so a single run programs four boards.
    for (int k = 0; k < 4; ++k) args.insert(args.end(), {"-P", Start().PortPath()});
    const Finished run = Ok(args);
    const Json doc = ParsedJson(run.out);
    EXPECT_EQ(doc["recipe"]["name"].string, "Door controller");
    EXPECT_EQ(doc["recipe"]["sha256"].string, hash);
    EXPECT_TRUE(doc["recipe"]["signed"].boolean);
    EXPECT_EQ(run.err.find("recipe not signed"), std::string::npos);

    std::set<uint32_t> numbers;
    for (const auto& target : targets_) {
        ASSERT_TRUE(SawPasses(*target, 1));
        const Bytes flash = target->Flash();
        // The number is read little-endian, as u32le says. For example, 502 (0x1F6) is stored as
        // F6 01 00 00.
        numbers.insert(uint32_t(flash[0x400] | flash[0x401] << 8 | flash[0x402] << 16 | flash[0x403] << 24));
        Bytes rest(flash.begin(), flash.begin() + long(image_.size()));
        // The serial slot is restored to the image's blank 0xFF, so everything else must match the
        // image byte for byte.
        std::fill(rest.begin() + 0x400, rest.begin() + 0x404, 0xFF);
        EXPECT_EQ(rest, image_);
    }
    EXPECT_EQ(numbers, (std::set<uint32_t>{500, 502, 504, 506}));

    const Json log = ParsedJson(Ok({"log", "--log", Db(), "--json"}).out);
    ASSERT_EQ(log["records"].Size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(log["records"][k]["recipe"]["name"].string, "Door controller");
        EXPECT_EQ(log["records"][k]["recipe"]["version"].string, "2.1");
        EXPECT_EQ(log["records"][k]["recipe"]["sha256"].string, hash);
    }
    const Json summary = ParsedJson(Ok({"log", "summary", "--log", Db()}).out);
    ASSERT_EQ(summary["byRecipe"].Size(), 1u);
    // The summary names the recipe by name, version and the first 12 characters of its hash.
    EXPECT_EQ(summary["byRecipe"][0]["name"].string, "Door controller 2.1 (" + hash.substr(0, 12) + ")");
    EXPECT_EQ(summary["byRecipe"][0]["passed"].Int(), 4);
}

// A station that accepts unsigned recipes says so on every result line.
TEST_F(Recipes, AnUnsignedRecipeRunsWithAWarningOnEveryResult) {
    const std::string recipe = MakeRecipe();
    const Finished run =
        Ok({"update", "--recipe", recipe, "-P", Start().PortPath(), "-P", Start().PortPath(), "--lang", "en"});
    EXPECT_EQ(Count(run.out, "Update Target =>Pass"), 2u) << run.out;
    EXPECT_EQ(Count(run.out, "[recipe not signed]"), 2u) << run.out;
    // A sequencer reading events gets it on each result, and the recipe at the start.
    const Finished events = Ok({"update", "--recipe", recipe, "-P", Start().PortPath(), "--events"});
    EXPECT_EQ(Count(events.out, "\"event\":\"result\""), 1u) << events.out;
    EXPECT_EQ(Count(events.out, "\"warning\":\"recipe not signed\""), 1u) << events.out;
    EXPECT_NE(events.out.find("\"recipe\":{\"name\":\"Door controller\""), std::string::npos) << events.out;
    EXPECT_NE(Ok({"recipe", "check", recipe}).out.find("signature none"), std::string::npos);
}

// Every recipe the station must refuse is refused before a board is touched:
// the target never answered a sync and its flash is as it was.
TEST_F(Recipes, WhatTheStationRefusesNeverTouchesABoard) {
    // Each case signs a fresh recipe, applies spoil, and runs update with extra appended. It then
    // expects the given exit status and text on stderr. The table uses 64 for options that clash
    // with the recipe and 66 for everything else.
    struct Case {
        const char* what;
        std::function<void(Recipes&, const std::string& recipe)> spoil;
        std::vector<std::string> extra;
        int status;
        const char* says;
    };
    // Replaces the first occurrence only. A failed ASSERT here leaves the lambda, not the loop, so
    // the case still runs and fails on its own checks.
    const auto replace = [](const std::string& file, const std::string& from, const std::string& to) {
        std::string text = testsupport::ReadFile(file);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        testsupport::WriteFile(file, text.replace(at, from.size(), to));
    };
    const std::vector<Case> cases = {
        {"a tampered image",
         [](Recipes& t, const std::string&) {
             Bytes image = t.image_;
             // Flipping one bit at offset 0x10 is enough for the file to differ from the one the
             // recipe hashed.
             image[0x10] ^= 1;
             t.Write("product/app.bin", image);
         },
         {}, 66, "is not the file of the recipe"},
        {"one changed byte in the signed recipe",
         [&](Recipes&, const std::string& recipe) { replace(recipe, "\"2.1\"", "\"2.2\""); }, {}, 66,
         "signature does not hold"},
        {"a key the station does not trust",
         [](Recipes& t, const std::string& recipe) { t.Ok({"recipe", "sign", "--key", t.Key("stranger", false), recipe}); },
         {}, 66, "which this station does not trust"},
        {"an unsigned recipe where only signed ones run",
         [](Recipes& t, const std::string& recipe) {
             std::string text = testsupport::ReadFile(recipe);
             // Keeps the text before the signature member and closes the object again, so what is
             // left is an unsigned recipe.
             text = text.substr(0, text.find(",\n  \"signature\"")) + "\n}\n";
             testsupport::WriteFile(recipe, text);
             testsupport::WriteFile(t.Station("Setting.ini"), "[Recipe]\nUnsigned=refuse\n");
         },
         {}, 66, "not signed, and this station takes signed recipes only"},
        {"an option that contradicts the recipe", [](Recipes&, const std::string&) {}, {"--baud", "57600"}, 64,
         "--baud contradicts the recipe, which says 115200"},
        {"an image of the line's own", [](Recipes&, const std::string&) {}, {"other.bin"}, 64,
         "image files come from the recipe"},
        {"a missing image", [](Recipes& t, const std::string&) { std::filesystem::remove(t.Product("app.bin")); },
         {}, 66, "cannot be used"},
        // Images that are no file to read to its end: refused at once, never read.
        {"an image that is a pipe",
         [](Recipes& t, const std::string&) {
             std::filesystem::remove(t.Product("app.bin"));
             ASSERT_EQ(mkfifo(t.Product("app.bin").c_str(), 0644), 0);
         },
         {}, 66, "not a regular file"},
        {"an image that is a link to an endless device",
         [](Recipes& t, const std::string&) {
             std::filesystem::remove(t.Product("app.bin"));
             std::filesystem::create_symlink("/dev/zero", t.Product("app.bin"));
         },
         {}, 66, "not a regular file"},
        {"a changed recipe whose image is a pipe: the signature is looked at first",
         [&](Recipes& t, const std::string& recipe) {
             replace(recipe, "\"2.1\"", "\"2.2\"");
             std::filesystem::remove(t.Product("app.bin"));
             ASSERT_EQ(mkfifo(t.Product("app.bin").c_str(), 0644), 0);
         },
         {}, 66, "signature does not hold"},
        {"an image far larger than the part's flash",
         [](Recipes& t, const std::string&) { std::filesystem::resize_file(t.Product("app.bin"), 64 << 20); }, {}, 66,
         "more than an image of this part can be"},
        {"a trusted folder others may write to",
         [](Recipes& t, const std::string&) { chmod(t.Station("trusted").c_str(), 0777); }, {}, 66,
         "is open to others (mode 0777: others may write to it)"},
        {"a trusted key file others may write to",
         [](Recipes& t, const std::string&) { chmod(t.Station("trusted/engineer.pub").c_str(), 0666); }, {}, 66,
         "the key file is open to others (mode 0666"},
        {"a recipe of a newer format",
         [&](Recipes&, const std::string& recipe) { replace(recipe, "\"kelpieRecipe\": 1", "\"kelpieRecipe\": 2"); },
         {}, 66, "format 2, and this Kelpie reads format 1: a newer Kelpie made it"},
    };
    const std::string key = Key("engineer");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every spoil leaves something behind (a Setting.ini, a pipe or link in place of app.bin,
        // opened modes), so each case first restores the station and product.
        std::filesystem::remove(Station("Setting.ini"));
        std::filesystem::remove(Product("app.bin"));
        chmod(Station("trusted").c_str(), 0755);
        chmod(Station("trusted/engineer.pub").c_str(), 0644);
        const std::string recipe = MakeRecipe();
        Ok({"recipe", "sign", "--key", key, recipe});
        c.spoil(*this, recipe);
        // A fresh target per case: SessionCount() of 0 shows it never answered a sync.
        sim::VirtualTarget& target = Start();
        std::vector<std::string> args = {"update", "--recipe", recipe, "-P", target.PortPath()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Finished run = Kelpie(args);
        EXPECT_EQ(run.ended.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(target.SessionCount(), 0u);
        const Bytes flash = target.Flash();
        // A fresh target's flash is all 0xFF, so any programmed byte would show here.
        EXPECT_EQ(std::count(flash.begin(), flash.end(), 0xFF), long(flash.size())) << "the flash was changed";
        // Only recipe-level refusals are checked with recipe check. The 64 cases come from options
        // given to update itself.
        if (c.status == 66) {
            EXPECT_NE(Kelpie({"recipe", "check", recipe}).ended.status, 0) << "recipe check passes what update refuses";
        }
    }
}

// What an engineer gets wrong is said before any file is written.
TEST_F(Recipes, TheEngineersMistakes) {
    Write("app.bin", Pattern(64, 1));
    // 0x7801 is 30721 bytes, so RZ-310's flash is 0x7800.
    Write("big.bin", Pattern(0x7801, 2));  // a byte more than RZ-310's flash
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{"recipe", "make", "--name", "X", "-o", dir_.File("x.json"), "-p", "RZ-310", dir_.File("app.bin")},
         "--lock or --no-lock is missing"},
        {{"recipe", "make", "--name", "X", "-o", dir_.File("x.json"), "-p", "RZ-310", "--no-lock", "-P", "/dev/null",
          dir_.File("app.bin")},
         "'-P' is not an option of this command"},
        {{"recipe", "make", "--name", "X", "-o", dir_.File("x.json"), "-p", "RZ-310", "--no-lock", "--log",
          "postgresql://line:secret@db/records", dir_.File("app.bin")},
         "--log carries a password"},
        {{"recipe", "make", "-o", dir_.File("x.json"), "-p", "RZ-310", "--no-lock", dir_.File("app.bin")},
         "--name is missing"},
        {{"recipe", "make", "--name", "X", "-o", dir_.File("x.json"), "-p", "RZ-310", "--no-lock", dir_.File("big.bin")},
         "does not end within the part's flash"},
        {{"recipe", "sign", "--key", dir_.File("app.bin"), dir_.File("x.json")}, "not a secret key file"},
        {{"recipe", "frobnicate"}, "unknown recipe command"},
    };
    for (const Case& c : cases) {
        const Finished run = Kelpie(c.args);
        EXPECT_NE(run.ended.status, 0) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // Nothing loaded is reported as if it went well.
        EXPECT_EQ(run.err.find("=>Pass"), std::string::npos) << run.err;
    }
    // No case, not even the later ones that get further, leaves x.json behind.
    EXPECT_FALSE(std::filesystem::exists(dir_.File("x.json")));
    // A key pair is never written over another.
    Key("engineer", false);
    const std::string secret = testsupport::ReadFile(dir_.File("engineer.key"));
    // A second key -o with the same name must fail and leave the secret file as it was, with mode
    // 0600.
    EXPECT_NE(Kelpie({"recipe", "key", "-o", dir_.File("engineer")}).ended.status, 0);
    EXPECT_EQ(testsupport::ReadFile(dir_.File("engineer.key")), secret);
    struct stat st {};
    ASSERT_EQ(stat(dir_.File("engineer.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A secret key others may read signs nothing: anyone who read it could sign as its owner.
    chmod(dir_.File("engineer.key").c_str(), 0644);
    // An empty recipe file is enough, since the error expected concerns only the key's mode.
    Write("r.json", Bytes{});
    const Finished open = Kelpie({"recipe", "sign", "--key", dir_.File("engineer.key"), dir_.File("r.json")});
    EXPECT_NE(open.ended.status, 0);
    EXPECT_NE(open.err.find("this secret key is open to others (mode 0644: others may read it)"), std::string::npos)
        << open.err;
}

// recipe make says what it put in the recipe in its own words, and says so
// when an image lies outside the recipe's folder (a station needs the file
// at that absolute path).
TEST_F(Recipes, RecipeMakeSaysWhatItWroteAndWhatLiesOutsideTheFolder) {
    Write("product/app.bin", Pattern(0x200, 3));
    Write("elsewhere.bin", Pattern(0x10, 4));
    const Finished made = Ok({"recipe", "make", "--name", "Door controller", "--version", "2.1", "-o",
                              Product("door.json"), "-p", "RZ-320", "--no-lock", "--serial-number", "100000",
                              "--serial-address", "0x7F00", "--serial-format", "u32le", Product("app.bin") + "@0x0",
                              dir_.File("elsewhere.bin") + "@0x1000"});
    EXPECT_EQ(made.err.find("Load File"), std::string::npos) << made.err;
    for (const std::string line :
         {"recipe \"Door controller\" 2.1 written to " + Product("door.json") + ", not signed",
          std::string("  part      RZ-320"), "  image     " + Product("app.bin") + " @0x0",
          std::string("  lock      no"), std::string("  serial    u32le at 0x7F00, from 100000 in steps of 1"),
          dir_.File("elsewhere.bin") + " is outside the recipe's folder"})
        EXPECT_NE(made.err.find(line), std::string::npos) << line << "\n" << made.err;
    // An image inside the product folder is stored relative to it and draws no remark.
    EXPECT_EQ(made.err.find("app.bin is outside"), std::string::npos) << made.err;
}

// A line that contradicts the recipe hears of the contradiction, not of what
// the recipe's decisions would make of the other part; with serial numbers
// each result line says the number that board got.
TEST_F(Recipes, ContradictionsComeFirstAndResultLinesCarryTheSerialNumber) {
    Write("product/app.bin", Pattern(0x200, 3));
    const std::string recipe = Product("door.json");
    Ok({"recipe", "make", "--name", "Door controller", "--version", "2.1", "-o", recipe, "-p", "RZ-320", "--no-lock",
        "--serial-number", "100000:3", "--serial-address", "0x7F00", "--serial-format", "u32le", "--log", Db(),
        Product("app.bin") + "@0x0"});
    sim::TargetConfig rz320;
    rz320.part = "RZ-320";
    // The target is only a port to name. None of the runs below may open a session on it.
    sim::VirtualTarget& untouched = Start(rz320);
    for (const std::vector<std::string>& line : std::vector<std::vector<std::string>>{
             {"-p", "RZ-310"}, {"--part=RZ-310"}, {"-p", "RZ-310", "--baud", "57600"}}) {
        std::vector<std::string> args = {"update", "--recipe", recipe, "-P", untouched.PortPath()};
        args.insert(args.end(), line.begin(), line.end());
        const Finished run = Kelpie(args);
        EXPECT_EQ(run.ended.status, 64) << run.err;
        EXPECT_NE(run.err.find("--part contradicts the recipe, which says RZ-320"), std::string::npos) << run.err;
        // No check of the recipe's images against RZ-310's flash is made or reported.
        EXPECT_EQ(run.err.find("past RZ-310's flash"), std::string::npos) << run.err;
    }
    EXPECT_EQ(untouched.SessionCount(), 0u);

    const Finished run = Ok({"update", "--recipe", recipe, "-P", Start(rz320).PortPath(), "-P",
                             Start(rz320).PortPath(), "--lang", "en"});
    // 100000:3 gives 100000 and 100003 in this run; the shared prefix "1000" counts both lines.
    EXPECT_EQ(Count(run.out, "=>Pass (serial number 1000"), 2u) << run.out;
    EXPECT_NE(run.out.find("(serial number 100000)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("(serial number 100003)"), std::string::npos) << run.out;
    const Finished zh = Ok({"update", "--recipe", recipe, "-P", Start(rz320).PortPath(), "--lang", "zh"});
    // The next run continues the numbering at 100006, and the Chinese result line carries it.
    EXPECT_NE(zh.out.find("(\u5e8f\u5217\u53f7 100006)"), std::string::npos) << zh.out;
}

// A station's trust is set up by kelpie itself: the key goes where this
// station looks, writable by its owner only, and kelpie says where.
TEST_F(Recipes, RecipeTrustInstallsAKeyWhereTheStationLooks) {
    // With no trusted/ folder, the signed recipe fails recipe check until trust installs the key.
    std::filesystem::remove_all(Station("trusted"));
    const std::string key = Key("engineer", false);
    const std::string recipe = MakeRecipe();
    Ok({"recipe", "sign", "--key", key, recipe});
    EXPECT_NE(Kelpie({"recipe", "check", recipe}).ended.status, 0);

    const Finished trusted = Ok({"recipe", "trust", dir_.File("engineer.pub")});
    const std::string installed = Station("trusted/engineer.pub");
    EXPECT_NE(trusted.out.find("is trusted on this station now: " + installed), std::string::npos) << trusted.out;
    EXPECT_EQ(testsupport::ReadFile(installed), testsupport::ReadFile(dir_.File("engineer.pub")));
    struct stat st {};
    ASSERT_EQ(stat(installed.c_str(), &st), 0);
    // The key file must be 0644 and its folder 0755: writable by the owner only, which the station
    // requires of trusted keys.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(stat(Station("trusted").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_NE(Ok({"recipe", "check", recipe}).out.find("signature holds"), std::string::npos);

    // Trusting the same key again is no error, only a note.
    EXPECT_NE(Ok({"recipe", "trust", dir_.File("engineer.pub")}).out.find("trusted on this station already"),
              std::string::npos);
    const Finished list = Ok({"recipe", "trust", "--list"});
    // The fingerprint is taken as the 16 characters after "key " in trust's own output and must
    // appear in --list.
    const std::string fingerprint = trusted.out.substr(trusted.out.find("key ") + 4, 16);
    EXPECT_NE(list.out.find(Station("trusted") + "\n  key " + fingerprint + "  " + installed), std::string::npos)
        << list.out;

    // What is no key, and a folder others may write to, are refused with the reason.
    Write("not-a-key.pub", Pattern(40, 5));
    const Finished wrong = Kelpie({"recipe", "trust", dir_.File("not-a-key.pub")});
    // Random bytes are not a key, and trust fails with exit status 65.
    EXPECT_EQ(wrong.ended.status, 65) << wrong.err;
    EXPECT_NE(wrong.err.find("a public key is the NAME.pub of kelpie recipe key"), std::string::npos) << wrong.err;
    Key("second", false);
    // With trusted/ open to everyone, trust refuses to add a key and --list marks the folder.
    chmod(Station("trusted").c_str(), 0777);
    const Finished open = Kelpie({"recipe", "trust", dir_.File("second.pub")});
    EXPECT_NE(open.ended.status, 0);
    EXPECT_NE(open.err.find("others may write to this folder"), std::string::npos) << open.err;
    EXPECT_FALSE(std::filesystem::exists(Station("trusted/second.pub")));
    EXPECT_NE(Ok({"recipe", "trust", "--list"}).out.find("(others may write to it)"), std::string::npos);
}

TEST_F(Recipes, UpdateHelpNamesTheRecipe) {
    const Finished help = Ok({"update", "--help"});
    // Help must name the recipe form of update and its --recipe option.
    EXPECT_NE(help.out.find("kelpie update --recipe FILE --port PORT"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("  --recipe FILE         run a recipe"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace clitest
