// Recipes with kelpie.exe under Wine: the engineer's steps on Windows, a
// signed recipe on four COM ports with serial numbers, and the recipes a
// station refuses before a board is touched. The station trusts the key in
// the system's folder, %ProgramData%\Kelpie\trusted of the prefix.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <functional>
#include <set>
#include <unistd.h>

#include "windows/wine_cli_fixture.h"

namespace clitest {
namespace {

class WineRecipes : public WineCli {
public:
    using CliTest::Write;
    // Paths under the temp folder's "product" directory, where the recipe and its image are kept
    // together.
    std::string Product(const std::string& name) const { return dir_.File("product/" + name); }
    std::string Stranger() const { return dir_.File("stranger.key"); }

    // The "product" directory must exist before MakeRecipe writes app.bin and line.json into it.
    WineRecipes() { std::filesystem::create_directories(dir_.File("product")); }
    ~WineRecipes() override {
        // The trusted folder lies in the prefix, not under dir_, so each copy Key placed there is
        // removed here.
        for (const std::string& key : trusted_) std::filesystem::remove(key);
    }

    // Runs kelpie.exe and records a failure unless it exits with 0. The run is still returned, so
    // callers can check its output, and the test goes on.
    Finished Ok(const std::vector<std::string>& args) const {
        Finished run = Run(args);
        EXPECT_EQ(run.ended.status, 0) << run.out << run.err;
        return run;
    }

    // Expects "recipe key -o" to leave name.key and name.pub in the temp folder. When trusted,
    // only the public half is copied into the prefix's trusted folder.
    std::string Key(const std::string& name, bool trusted) {
        Ok({"recipe", "key", "-o", dir_.File(name)});
        if (trusted) {
            const std::string folder = kPrefix + "/drive_c/ProgramData/Kelpie/trusted";
            std::filesystem::create_directories(folder);
            // The process id in the copied name keeps suites that run side by side from
            // overwriting or deleting each other's trusted key.
            trusted_.push_back(folder + "/" + name + "-" + std::to_string(getpid()) + ".pub");
            std::filesystem::copy_file(dir_.File(name + ".pub"), trusted_.back(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        // The private half, which "recipe sign --key" takes.
        return dir_.File(name + ".key");
    }

    // The recipe reserves serial numbers from 900, written u32le at 0x300. That is the 4-byte slot
    // WithBlankSlot leaves in the 0x500-byte image. The image is kept in image_ so later steps can
    // rewrite app.bin as it was.
    std::string MakeRecipe(const std::string& key) {
        image_ = WithBlankSlot(Pattern(0x500, 9), 0x300, 4);
        Write("product/app.bin", image_);
        const std::string recipe = dir_.File("product/line.json");
        Ok({"recipe", "make", "--name", "Pump", "--version", "7", "-o", recipe, "-p", "RZ-310", "--no-lock", "--log",
            dir_.File("line.db"), "--serial-number", "900", "--serial-address", "0x300", "--serial-format", "u32le",
            dir_.File("product/app.bin")});
        // Signing comes last, so any later change to the recipe text no longer matches the
        // signature.
        Ok({"recipe", "sign", "--key", key, recipe});
        return recipe;
    }

    Bytes image_;
    std::vector<std::string> trusted_;
};

TEST_F(WineRecipes, ASignedRecipeProgramsFourBoardsAndTheRecordsCarryIt) {
    if (!kWindowsRecords) GTEST_SKIP() << "this Windows build keeps no production records";
    const std::string recipe = MakeRecipe(Key("engineer", true));
    const Finished check = Ok({"recipe", "check", recipe});
    EXPECT_NE(check.out.find("signature holds"), std::string::npos) << check.out;

    // WinePort cannot be copied, so each is held by pointer and lives until the vector is
    // destroyed. Its COM link therefore stays in place through the whole run.
    std::vector<std::unique_ptr<winetest::WinePort>> coms;
    std::vector<std::string> args = {"update", "--recipe", recipe, "--json"};
    for (int k = 0; k < 4; ++k) {
        coms.push_back(std::make_unique<winetest::WinePort>(kPrefix, Start().PortPath()));
        ASSERT_FALSE(coms.back()->Name().empty());
        // One update gets four -P options, one per started target.
        args.insert(args.end(), {"-P", coms.back()->Name()});
    }
    const Finished run = Ok(args);
    const Json doc = ParsedJson(run.out);
    EXPECT_TRUE(doc["recipe"]["signed"].boolean) << run.out;
    std::set<uint32_t> numbers;
    for (const auto& target : targets_) {
        ASSERT_TRUE(SawPasses(*target, 1));
        const Bytes flash = target->Flash();
        // Reads the serial slot as little-endian. For example, bytes 0x84 0x03 0x00 0x00 give
        // 0x0384 = 900.
        numbers.insert(uint32_t(flash[0x300] | flash[0x301] << 8 | flash[0x302] << 16 | flash[0x303] << 24));
    }
    // As a set, the check ignores which board got which number, but needs four distinct values,
    // one from each of 900 to 903.
    EXPECT_EQ(numbers, (std::set<uint32_t>{900, 901, 902, 903}));
    const Json log = ParsedJson(Ok({"log", "--log", dir_.File("line.db"), "--json"}).out);
    ASSERT_EQ(log["records"].Size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(log["records"][k]["recipe"]["name"].string, "Pump");
        // Each record's hash must equal the one the update reported for the recipe it ran.
        EXPECT_EQ(log["records"][k]["recipe"]["sha256"].string, doc["recipe"]["sha256"].string);
    }
}

TEST_F(WineRecipes, WhatTheStationRefusesNeverTouchesABoard) {
    struct Case {
        const char* what;
        // Changes the recipe or the product files just before the run. extra adds options to the
        // update command line.
        std::function<void(WineRecipes&, const std::string&)> spoil;
        std::vector<std::string> extra;
        int status;
        const char* says;
    };
    // Replaces only the first occurrence. It fails the case if the text is absent, so a spoil
    // never silently does nothing.
    const auto replace = [](const std::string& file, const std::string& from, const std::string& to) {
        std::string text = testsupport::ReadFile(file);
        ASSERT_NE(text.find(from), std::string::npos) << from;
        testsupport::WriteFile(file, text.replace(text.find(from), from.size(), to));
    };
    const std::vector<Case> cases = {
        {"a tampered image", [](WineRecipes& t, const std::string&) {
             Bytes image = t.image_;
             // Flipping one bit of byte 3 keeps the file's size but changes its content.
             image[3] ^= 0x40;
             t.Write("product/app.bin", image);
         }, {}, 66, "is not the file of the recipe"},
        {"one changed byte", [&](WineRecipes&, const std::string& r) { replace(r, "\"Pump\"", "\"Pumo\""); }, {}, 66,
         "signature does not hold"},
        {"an untrusted key", [](WineRecipes& t, const std::string& r) {
             // Re-signs with the stranger key, whose public half Key never copied into the trusted
             // folder.
             t.Ok({"recipe", "sign", "--key", t.Stranger(), r});
         }, {}, 66, "does not trust"},
        {"a conflicting option", [](WineRecipes&, const std::string&) {}, {"--lock"}, 64, "--lock contradicts"},
        {"a missing image",
         [](WineRecipes& t, const std::string&) { std::filesystem::remove(t.Product("app.bin")); }, {}, 66,
         "cannot be used"},
        {"a newer format", [&](WineRecipes&, const std::string& r) { replace(r, "\"kelpieRecipe\": 1", "\"kelpieRecipe\": 3"); },
         {}, 66, "a newer Kelpie made it"},
    };
    // Made and signed once by kelpie.exe; each case starts from copies.
    const std::string recipe = MakeRecipe(Key("engineer", true));
    const std::string signedText = testsupport::ReadFile(recipe);
    // Made before the loop, because only the untrusted-key case uses it.
    Key("stranger", false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the signed text and the original image. Without this, the deleted
        // app.bin or an edited recipe would carry into the next case and fail it for the wrong
        // reason.
        testsupport::WriteFile(recipe, signedText);
        Write("product/app.bin", image_);
        c.spoil(*this, recipe);
        sim::VirtualTarget& target = Start();
        // A fresh target and COM link per case. The link is removed when the port goes out of
        // scope at the end of the iteration.
        winetest::WinePort com(kPrefix, target.PortPath());
        ASSERT_FALSE(com.Name().empty());
        std::vector<std::string> args = {"update", "--recipe", recipe, "-P", com.Name()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Finished run = Run(args);
        EXPECT_EQ(run.ended.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // No session shows that the refusal came before kelpie.exe spoke to the board.
        EXPECT_EQ(target.SessionCount(), 0u);
        const Bytes flash = target.Flash();
        // Every byte of the flash must still be 0xFF.
        EXPECT_EQ(std::count(flash.begin(), flash.end(), 0xFF), long(flash.size())) << "the flash was changed";
    }
}

}  // namespace
}  // namespace clitest
