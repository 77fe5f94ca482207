// Jobs under a recipe: Update programs the recipe's images with its options
// and its answer to the lock question, the records name the recipe, and what
// a job leaves behind never frees what the recipe holds.
#include "job_fixture.h"
#include "kept_records.h"
#include "window/recipe_files.h"

namespace job_test {
namespace {

using namespace recipetest;

class RecipeJob : public JobWindow {
protected:
    bool Held() const {
        const int held[] = {IDC_SERIES, IDC_PART, IDC_BAUD, IDC_CHECK_RATE, IDC_ERASE_BY_FILE_SIZE, IDC_EXTERNAL_RESET,
                            IDC_ENABLE_MODIFY, IDC_AUTO_RELOAD, IDC_OPTION_FIRST, IDC_OPTION_FIRST + 2};
        for (const int id : held)
            if (window_->IsControlEnabled(id)) return false;
        return true;
    }
    RecipeFiles files_{dir_.Path()};
};

TEST_F(RecipeJob, UpdateProgramsTheRecipeAndItsRecordsNameIt) {
    const std::string db = dir_.File("line.db");
    sim::TargetConfig config;
    config.part = "RZ-510";
    StartTarget(config);
    CKelpie_APDlg& w = Open("RZ-310", {}, "[Log]\nTarget=" + db + "\n");  // the last part was another
    files_.TrustIn(dir_.Path());
    const recipes::Recipe line = LineRecipe(files_);
    ChooseInLoad(files_.Write(line, "line.json"));
    ASSERT_NE(w.OpenedRecipe(), nullptr) << Pane();
    ASSERT_TRUE(Held());

    RunJob(IDC_UPDATE);
    EXPECT_NE(Pane().find("001 - Update Target =>Pass"), std::string::npos) << Pane();
    const std::vector<uint8_t> image = LineImage(), flash = target_->Flash();
    ASSERT_GE(flash.size(), image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin())) << "the application, blank flash, the data";
    // WDG_SW off and nRST_STOP on over the part's defaults.
    EXPECT_EQ(target_->OptionWords(), (std::vector<uint32_t>{0x03FC5AA5, 0x00FF00FF, 0x00FF00FF}));
    EXPECT_TRUE(Boxes().empty()) << "the recipe answered the lock question";
    EXPECT_FALSE(target_->Protected());
    EXPECT_TRUE(Held()) << "the job's end leaves the recipe's controls as they were";

    const std::vector<records::Record> kept = Kept(db);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].recipeName, "line-510");
    EXPECT_EQ(kept[0].recipeVersion, "2.1");
    EXPECT_EQ(kept[0].recipeSha256, recipes::RecipeHash(line));
    EXPECT_EQ(kept[0].part, "RZ-510");
    EXPECT_EQ(kept[0].files, (std::vector<std::string>{files_.File("app.bin"), files_.File("data.hex") + "@0x7000"}));

    // Closed, the next pass is the window's own: its record names no recipe.
    uit::ChooseMenuItem(w, IDM_CLOSE_RECIPE);
    EXPECT_TRUE(w.IsControlEnabled(IDC_PART));
    AnswerLockQuestion(false);
    RunJob(IDC_UPDATE);
    ASSERT_EQ(Boxes().size(), 1u) << "the lock question is the operator's again";
    const std::vector<records::Record> after = Kept(db);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].recipeName, "");
    EXPECT_EQ(after[1].recipeSha256, "");
}

// Dump Info shows the target's block; the next Update still programs the
// recipe's images, without asking whether to program what was read.
TEST_F(RecipeJob, AfterDumpInfoUpdateProgramsTheRecipesImagesAndLocksAsItSays) {
    const std::string db = dir_.File("bench.db");
    StartTarget();
    CKelpie_APDlg& w = Open("RZ-310", {}, "[Log]\nTarget=" + db + "\n");
    recipes::Recipe bench;
    bench.name = "bench-310";
    bench.version = "1.0";
    bench.part = "RZ-310";
    const std::vector<uint8_t> image = Pattern(9000, 5);
    bench.images = {files_.Image("bench.bin", std::string(image.begin(), image.end()), "0x0")};
    bench.eraseByFileSize = true;
    bench.lock = true;
    ChooseInLoad(files_.Write(bench, "bench.json", false));  // unsigned: this station takes them
    ASSERT_NE(w.OpenedRecipe(), nullptr) << Pane();
    EXPECT_EQ(w.Job().modeFlags, ModeEraseByFileSize);

    RunJob(IDC_DUMP_INFO);
    EXPECT_EQ(w.State(), BufferState::DeviceData);
    EXPECT_TRUE(Held());
    RunJob(IDC_UPDATE);
    EXPECT_NE(Pane().find("002 - Update Target =>Pass"), std::string::npos) << Pane();
    EXPECT_TRUE(Boxes().empty()) << "neither the device data's question nor the lock question";
    EXPECT_EQ(w.State(), BufferState::OneFile);
    const std::vector<uint8_t> flash = target_->Flash();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
    EXPECT_TRUE(target_->Protected()) << "the recipe answered Yes";

    const std::vector<records::Record> kept = Kept(db);
    ASSERT_EQ(kept.size(), 2u);
    for (const records::Record& r : kept) {
        EXPECT_EQ(r.recipeName, "bench-310") << r.command;
        EXPECT_EQ(r.recipeSha256, recipes::RecipeHash(bench)) << r.command;
    }
}

// A recipe that verifies has the window verify: a flash bit that will not
// program is found, where the window's own Update would pass it; and the
// recipe's log keeps the record.
TEST_F(RecipeJob, ARecipeThatVerifiesFindsAFlashThatDoesNotHoldTheImage) {
    const std::vector<uint8_t> image = LineImage();
    const size_t at = size_t(std::find_if(image.begin(), image.end(), [](uint8_t b) { return (b & 1) == 0; }) -
                             image.begin());
    ASSERT_LT(at, image.size());
    sim::TargetConfig config;
    config.part = "RZ-510";
    config.flashStuckBit = uint32_t(at * 8);
    StartTarget(config);
    Open("RZ-510", {}, "[Log]\nEnabled=0\n");
    RecipeFiles files(dir_.Path());
    files.TrustIn(dir_.Path());
    recipes::Recipe line = LineRecipe(files);
    line.verify = true;
    // The recipe names the log, where the station keeps none.
    line.log = dir_.File("recipe.db");
    ChooseInLoad(files.Write(line, "line.json"));
    RunJob(IDC_UPDATE);
    EXPECT_NE(Pane().find("001 - Update Target =>Verify error"), std::string::npos) << Pane();
    const std::vector<records::Record> kept = Kept(dir_.File("recipe.db"));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].resultName, "ResultVerifyFailed");
    EXPECT_EQ(kept[0].recipeName, "line-510");
}

}  // namespace
}  // namespace job_test
