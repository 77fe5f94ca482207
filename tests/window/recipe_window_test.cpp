// Recipes opened in the window: a signed one sets the part, options, rates
// and code buffer and holds them until it is closed; one the station must
// not run is refused with its reason and changes nothing.
#include <filesystem>
#include <functional>

#include "platform/utf.h"
#include "window/recipe_files.h"
#include "window_fixture.h"

namespace window_test {
namespace {

using namespace recipetest;

// RecipeWindow adds to MainWindow a Load driver and recorders of what the window asked for.
// boxes_, request_ and areaDialogs_ fill while Choose runs, and Decided and HeldControls take
// snapshots that the tests compare before and after an open to show that nothing changed.
class RecipeWindow : public MainWindow {
protected:
    // Load, with `path` chosen in the open-file dialog; boxes are answered OK
    // and kept, the insert-area dialog is counted and confirmed.
    void Choose(const std::string& path) {
        // The lambda captures path by value because the responder stays installed after Choose
        // returns, until the next Choose or TearDown replaces it. Message boxes are recorded and
        // answered OK, and the open-file request is kept and answered with path in UTF-16. The
        // insert-area dialog is counted and its own OK clicked, which is why that case returns an
        // empty answer.
        ui::SetPromptResponder([this, path](const ui::Prompt& p) -> ui::PromptAnswer {
            switch (p.kind) {
                case ui::Prompt::Kind::MessageBox: boxes_.push_back(p.text); return {ui::IDOK, std::nullopt};
                case ui::Prompt::Kind::OpenFile: request_ = p.openFile; return {ui::IDOK, platform::Utf8ToUtf16(path)};
                case ui::Prompt::Kind::Dialog: ++areaDialogs_; uit::Click(*p.dialog, ui::IDOK); return {};
            }
            // Any other prompt kind gets a default answer.
            return {};
        });
        // The prompts raised by Load go through the responder while this click runs, so boxes_ and
        // request_ are already filled when it returns.
        uit::Click(*window_, IDC_LOAD);
        uit::ProcessEvents();  // the option boxes' posted clicks
    }
    std::string Pane() const { return platform::Utf16ToUtf8(window_->GetDlgItemText(IDC_MESSAGE)); }
    // Copies the bytes into a vector so that EXPECT_EQ can compare them with LineImage() or a
    // filled vector.
    std::vector<uint8_t> Bytes() const { return {window_->Buffer().Bytes().begin(), window_->Buffer().Bytes().end()}; }

    // What the engineer decides, as the window shows it and would run it.
    std::string Decided() const {
        // Builds one line that holds four combo selections joined by " / ", one digit for each of
        // eight options, one x or - for each of four boxes, then the mode flags, buffer
        // length/checksum and window title. For example "00100000x-x-" means option 2 is set and
        // the first and third boxes are ticked.
        CKelpie_APDlg& w = *window_;
        std::string text = platform::Utf16ToUtf8(Selected(IDC_SERIES) + u" / " + Selected(IDC_PART) + u" / " +
                                                 Selected(IDC_BAUD) + u" / " + Selected(IDC_CHECK_RATE) + u" / ");
        // Each value goes through std::to_string, so only values 0 to 9 keep one character per
        // option.
        for (int k = 0; k < 8; ++k) text += std::to_string(w.Job().options[k]);
        for (int id : {IDC_ERASE_BY_FILE_SIZE, IDC_EXTERNAL_RESET, IDC_ENABLE_MODIFY, IDC_AUTO_RELOAD})
            text += w.IsDlgButtonChecked(id) == ui::BST_CHECKED ? "x" : "-";
        text += " mode " + std::to_string(w.Job().modeFlags) + " buffer " + std::to_string(w.Buffer().Length()) + "/" +
                std::to_string(w.Buffer().CheckSum()) + " " + platform::Utf16ToUtf8(w.GetWindowText());
        return text;
    }
    // The controls a recipe holds, and whether each can be used now.
    std::string HeldControls() const {
        std::string text;
        // Eleven controls: four combos, four boxes and the first three option boxes. kAllHeld has
        // one "off " for each.
        const int held[] = {IDC_SERIES, IDC_PART, IDC_BAUD, IDC_CHECK_RATE,
                            IDC_ERASE_BY_FILE_SIZE, IDC_EXTERNAL_RESET, IDC_ENABLE_MODIFY, IDC_AUTO_RELOAD,
                            IDC_OPTION_FIRST, IDC_OPTION_FIRST + 1, IDC_OPTION_FIRST + 2};
        for (const int id : held)
            text += window_->IsControlEnabled(id) ? "on " : "off ";
        return text;
    }

    // dir_ belongs to the base class, so it is built before this member and its Path() is valid
    // here.
    RecipeFiles files_{dir_.Path()};
    // Never cleared by Choose: the count builds up over a test, so a test either clears it or
    // asserts on the running total.
    std::vector<std::u16string> boxes_;
    ui::OpenFileRequest request_;
    int areaDialogs_ = 0;
};

// The eleven held controls all disabled, in the order HeldControls reads them.
const std::string kAllHeld = "off off off off off off off off off off off ";

TEST_F(RecipeWindow, ASignedRecipeHoldsWhatItDecidedUntilItIsClosed) {
    CKelpie_APDlg& w = Open("[Setting]\nLanguage=0\n");
    files_.TrustIn(dir_.Path());
    const recipes::Recipe line = LineRecipe(files_);
    const std::string path = files_.Write(line, "line.json");
    // Ticked before the load, so the read-only check below shows that the recipe itself closed the
    // hex view to edits.
    uit::Click(w, IDC_ENABLE_MODIFY);  // the hex view was open to edits
    Choose(path);
    ASSERT_NE(w.OpenedRecipe(), nullptr) << Pane();
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(areaDialogs_, 0) << "the recipe says where its images go";
    // Four filters: index 0 holds the image patterns, index 2 the recipe one.
    ASSERT_EQ(request_.filters.size(), 4u);
    EXPECT_EQ(request_.filters[0].pattern, u"*.hex;*.bin") << "the image files come first, as before";
    EXPECT_EQ(request_.filters[2].label, u"Kelpie recipe (*.json)");
    EXPECT_EQ(request_.filters[2].pattern, u"*.json");

    EXPECT_EQ(w.OpenedRecipe()->hash, recipes::RecipeHash(line));
    // The checksum is read back from the buffer, so only the length 28704 and the other fields are
    // fixed here.
    EXPECT_EQ(Decided(), "RZ-500 Series / RZ-510 / 115200 / 115200 / 00100000---- mode 0 buffer 28704/" +
                             std::to_string(w.Buffer().CheckSum()) + " norvale Kelpie v1.3.0.1 - recipe line-510 2.1");
    EXPECT_EQ(Bytes(), LineImage());
    EXPECT_EQ(w.State(), BufferState::MixedFile);
    EXPECT_TRUE(w.HexView().Fields().readOnly);
    EXPECT_EQ(HeldControls(), kAllHeld);
    for (int id : {IDC_PORT, IDC_LOAD, IDC_UPDATE, IDC_EXIT}) EXPECT_TRUE(w.IsControlEnabled(id)) << id;
    EXPECT_TRUE(uit::IsMenuItemEnabled(w, IDM_CLOSE_RECIPE));
    EXPECT_NE(Pane().find("000 - Open Recipe =>Pass"), std::string::npos) << Pane();
    EXPECT_NE(Pane().find("recipe line-510 2.1: RZ-510, 2 image(s), signed by line-engineer.pub ("), std::string::npos)
        << Pane();
    EXPECT_TRUE(uit::CaptureToPng(w, Screenshot("recipe_open.png")));

    // A job's end frees what the recipe did not decide, nothing more; while it runs the recipe stays.
    w.EnableJobControls(false);
    EXPECT_FALSE(uit::IsMenuItemEnabled(w, IDM_CLOSE_RECIPE));
    w.EnableJobControls(true);
    EXPECT_EQ(HeldControls(), kAllHeld);
    EXPECT_TRUE(uit::IsMenuItemEnabled(w, IDM_CLOSE_RECIPE));

    // No image file comes in under it.
    const std::string before = Decided();
    const std::string bin = dir_.File("other.bin");
    testsupport::WriteFile(bin, std::string(100, 'x'));
    Choose(bin);
    // boxes_ was empty until now, so its single entry is this refusal.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], u"A recipe is open: close it first (Close Recipe in the window menu) to load an image file; "
                         u"another recipe may replace it");
    EXPECT_EQ(Decided(), before);
    EXPECT_EQ(areaDialogs_, 0);

    // In Chinese, opened again: the same recipe replaces itself.
    uit::ChooseMenuItem(w, IDM_CHINESE);
    // Cleared so that the pass line found below comes from this open and not the English one.
    w.ClearMessages();
    Choose(path);
    EXPECT_EQ(w.GetWindowText(), u"norvale Kelpie v1.3.0.1 - 配方 line-510 2.1");
    EXPECT_EQ(w.MenuItemText(IDM_CLOSE_RECIPE), u"关闭配方");
    EXPECT_NE(Pane().find("打开配方 =>成功"), std::string::npos) << Pane();
    EXPECT_TRUE(uit::CaptureToPng(w, Screenshot("recipe_open_chinese.png")));
    uit::ChooseMenuItem(w, IDM_ENGLISH);

    // Another recipe replaces it: an unsigned one, which this station runs, marked as such.
    recipes::Recipe bench;
    bench.name = "bench-310";
    bench.version = "1.0";
    bench.part = "rz-310";
    bench.images = {files_.Image("bench.bin", std::string(3000, '\x5A'), "0x0")};
    bench.eraseByFileSize = true;
    bench.externalRstnColdReset = true;
    // The third argument false writes the recipe unsigned.
    Choose(files_.Write(bench, "bench.json", false));
    // Still the one box from the refused image load, so the unsigned recipe opened without asking.
    ASSERT_EQ(boxes_.size(), 1u) << platform::Utf16ToUtf8(boxes_.back());
    // The sum is the low 16 bits of 3000 bytes of 0x5A: 3000*0x5A = 270000 = 0x41EB0, & 0xFFFF =
    // 0x1EB0 = 7856 (* binds before &). The boxes read xx-- because the recipe set
    // erase-by-file-size and external reset.
    EXPECT_EQ(Decided(), "RZ-300 Series / RZ-310 / 115200 / 115200 / 00000000xx-- mode 3 buffer 3000/" +
                             std::to_string(3000 * 0x5A & 0xFFFF) +
                             " norvale Kelpie v1.3.0.1 - recipe bench-310 1.0 (not signed)");
    EXPECT_EQ(HeldControls(), kAllHeld);

    // Closed: the controls are free again and the buffer stays.
    uit::ChooseMenuItem(w, IDM_CLOSE_RECIPE);
    EXPECT_EQ(w.OpenedRecipe(), nullptr);
    EXPECT_EQ(w.GetWindowText(), u"norvale Kelpie v1.3.0.1");
    // Once closed, the eight combos and boxes are enabled again. The three option boxes stay off
    // because RZ-310, the part left selected, has no options.
    EXPECT_EQ(HeldControls(), "on on on on on on on on off off off ") << "RZ-310 has no options";
    EXPECT_EQ(Bytes(), std::vector<uint8_t>(3000, 0x5A));
    EXPECT_FALSE(uit::IsMenuItemEnabled(w, IDM_CLOSE_RECIPE));
    EXPECT_NE(Pane().find("recipe bench-310 1.0 closed; the code buffer keeps its images"), std::string::npos)
        << Pane();
}

TEST_F(RecipeWindow, ARecipeTheStationMustNotRunChangesNothing) {
    files_.TrustIn(dir_.Path());
    // A second RecipeFiles with its own folder, which TrustIn was not called on, so its signature
    // names a key the station does not keep.
    RecipeFiles stranger(dir_.Path() / "elsewhere");
    std::filesystem::create_directories(stranger.Folder());
    // Every call starts from LineRecipe and overwrites line.json. It signs unless sign is false.
    const auto written = [&](const std::function<void(recipes::Recipe&)>& change, bool sign = true) {
        recipes::Recipe r = LineRecipe(files_);
        change(r);
        return files_.Write(r, "line.json", sign);
    };
    // what labels the trace, settings is appended to the ini, make writes the file and returns its
    // path, and says is a fragment the refusal box must contain.
    struct Case {
        const char* what;
        const char* settings;
        std::function<std::string()> make;
        std::string says;
    };
    const Case cases[] = {
        {"an image changed since", "",
         [&] {
             const std::string path = written([](recipes::Recipe&) {});
             // Rewritten after the recipe was signed, so the image's hash no longer matches the
             // one recorded.
             testsupport::WriteFile(files_.File("app.bin"), "a later build");
             return path;
         },
         "its images are not the files it was made with:\nimage "},
        {"a byte of the signed recipe changed", "",
         [&] {
             const std::string path = written([](recipes::Recipe&) {});
             std::string text = testsupport::ReadFile(path);
             // Replaces the first "2.1", quotes included (5 characters), after signing, so the
             // signature check fails on the changed bytes.
             text.replace(text.find("\"2.1\""), 5, "\"2.2\"");
             testsupport::WriteFile(path, text);
             return path;
         },
         "The recipe line-510 2.2 cannot be used: its signature does not hold: it was changed after it was signed"},
        {"signed by a key the station does not keep", "",
         [&] { return stranger.Write(LineRecipe(stranger), "line.json"); },
         "which this station does not trust (its trusted keys are the .pub files in "},
        {"unsigned where only signed ones run", "[Recipe]\nUnsigned=refuse\n",
         [&] { return written([](recipes::Recipe&) {}, false); },
         "it is not signed, and this station runs signed recipes only ([Recipe] Unsigned=refuse in "},
        {"serial numbers", "",
         [&] { return written([](recipes::Recipe& r) { r.serial = recipes::RecipeSerial{"u32le", "0x6FF0"}; }); },
         "it gives serial numbers, which the window does not: the command line does (kelpie update --recipe)"},
        {"an option the part does not have", "",
         [&] { return written([](recipes::Recipe& r) { r.options["BOOST"] = true; }); },
         "RZ-510 has no option \"BOOST\"; its options are RD_PROT (LOCK), WDG_SW, nRST_STOP, nRST_PA10, WR_PROT"},
        {"a rate the window does not offer", "",
         [&] { return written([](recipes::Recipe& r) { r.baudRate = 0; }); },
         "the rates it names (baud auto, check 115200) are not among those the window offers for RZ-510 (baud "
         "115200; check 115200)"},
        {"a part the window does not know", "",
         [&] { return written([](recipes::Recipe& r) { r.part = "RZ-999"; }); },
         "its part RZ-999 is not in this program's part list"},
        {"not a recipe", "",
         [&] {
             // Valid JSON but with no format number, so it is refused as not a recipe.
             testsupport::WriteFile(files_.File("notes.json"), "{}");
             return files_.File("notes.json");
         },
         "notes.json cannot be used: not a recipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window for each case, destroyed at the end of the loop, so one case's state
        // cannot carry into the next.
        CKelpie_APDlg& w = Open((std::string("[Setting]\nLanguage=0\n") + c.settings).c_str());
        // The window as the operator left it: an image loaded, two boxes ticked.
        const std::string bin = dir_.File("bench.bin");
        testsupport::WriteFile(bin, std::string(700, '\x11'));
        Choose(bin);
        uit::Click(w, IDC_ERASE_BY_FILE_SIZE);
        uit::Click(w, IDC_AUTO_RELOAD);
        // The bin load may have raised prompts, so both recorders are reset to count only the
        // recipe's.
        boxes_.clear();
        areaDialogs_ = 0;
        const std::string before = Decided();
        const std::string held = HeldControls();
        // Confirms that the 700-byte image really is in the buffer, so an unchanged Decided()
        // means the refusal kept it.
        ASSERT_NE(before.find("buffer 700/"), std::string::npos) << before;

        Choose(c.make());
        EXPECT_EQ(w.OpenedRecipe(), nullptr);
        ASSERT_EQ(boxes_.size(), 1u);
        const std::string said = platform::Utf16ToUtf8(boxes_[0]);
        std::string saidInThePane;  // the pane breaks its lines with CR LF
        // Each \n becomes \r\n so that the box's text can be searched for verbatim in the pane.
        for (const char c : said) saidInThePane += c == '\n' ? std::string("\r\n") : std::string(1, c);
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_NE(Pane().find("Open Recipe =>Fail"), std::string::npos) << Pane();
        EXPECT_NE(Pane().find(saidInThePane), std::string::npos) << "the reason is in the pane too\n" << Pane();
        EXPECT_EQ(Decided(), before);
        EXPECT_EQ(HeldControls(), held);
        EXPECT_EQ(areaDialogs_, 0);
        w.Destroy();
    }
}

// In the Chinese window the reason is Chinese throughout: an image that
// changed and one that is gone, each on its line.
TEST_F(RecipeWindow, ARefusedRecipesImagesAreToldInTheWindowsLanguage) {
    files_.TrustIn(dir_.Path());
    const std::string path = files_.Write(LineRecipe(files_), "line.json");
    testsupport::WriteFile(files_.File("app.bin"), "a later build");
    // app.bin is changed and data.hex removed, so the refusal has to list two different image
    // faults.
    std::filesystem::remove(files_.File("data.hex"));
    CKelpie_APDlg& w = Open("[Setting]\nLanguage=1\n");
    Choose(path);
    EXPECT_EQ(w.OpenedRecipe(), nullptr);
    ASSERT_EQ(boxes_.size(), 1u);
    const std::string said = platform::Utf16ToUtf8(boxes_[0]);
    for (const std::string& line :
         {std::string("\u914d\u65b9 line-510 2.1 \u65e0\u6cd5\u4f7f\u7528\uff1a"
                      "\u5176\u6620\u50cf\u6587\u4ef6\u4e0d\u662f\u5236\u4f5c\u914d\u65b9\u65f6\u7684\u6587\u4ef6\uff1a\n"),
          "\n\u6620\u50cf " + files_.File("app.bin") + " \u4e0d\u662f\u914d\u65b9\u4e2d\u7684\u6587\u4ef6\uff1a\u5176 SHA-256 \u4e3a ",
          std::string("\n\u6620\u50cf data.hex \u65e0\u6cd5\u4f7f\u7528\uff1a\u6ca1\u6709\u8fd9\u4e2a\u6587\u4ef6")})
        EXPECT_NE(said.find(line), std::string::npos) << line << "\n" << said;
    // No English fragment may appear anywhere in the Chinese refusal.
    for (const char* english : {"is not the file", "cannot be used", "no such file"})
        EXPECT_EQ(said.find(english), std::string::npos) << said;
}

// A file that is no recipe is refused in the window's language too; what
// names a member of the JSON stays as the recipe spells it.
TEST_F(RecipeWindow, AFileThatIsNoRecipeIsToldInTheWindowsLanguage) {
    struct Case {
        // For nullptr the loop removes odd.json and writes nothing, so Choose names a missing
        // file.
        const char* content;  // nullptr: no such file
        std::string zh, en;
    };
    const Case cases[] = {
        {"{\"kelpieRecipe\": 1,", "\u4e0d\u662f\u914d\u65b9\uff1aJSON \u5728\u7b2c 20 \u5b57\u8282\u5904\u635f\u574f",
         "not a recipe: the JSON is broken at byte 20"},
        {"{}", "\u4e0d\u662f\u914d\u65b9\uff1a\u6ca1\u6709 \"kelpieRecipe\" \u683c\u5f0f\u7f16\u53f7",
         "not a recipe: no \"kelpieRecipe\" format number"},
        {"{\"kelpieRecipe\": 9}",
         "\u8be5\u914d\u65b9\u7684\u683c\u5f0f\u4e3a 9\uff0c\u800c\u672c Kelpie \u8bfb\u53d6\u683c\u5f0f 1\uff1a"
         "\u5b83\u7531\u66f4\u65b0\u7248\u672c\u7684 Kelpie \u5236\u4f5c",
         "the recipe is of format 9, and this Kelpie reads format 1: a newer Kelpie made it"},
        {nullptr, "\u6ca1\u6709\u8fd9\u4e2a\u6587\u4ef6", "no such file"},
        {"{\"kelpieRecipe\": 1, \"name\": \"\"}", "\u5176\u5185\u5bb9\u6709\u8bef\uff1arecipe.",
         "recipe."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.en);
        const std::string path = dir_.File("odd.json");
        // Removed first so that a case with no content does not find the previous case's file.
        std::filesystem::remove(path);
        if (c.content) testsupport::WriteFile(path, c.content);
        // Chinese first, then English. Each pass opens its own window and destroys it.
        for (const int language : {1, 0}) {
            CKelpie_APDlg& w = Open(language ? "[Setting]\nLanguage=1\n" : "[Setting]\nLanguage=0\n");
            boxes_.clear();
            Choose(path);
            EXPECT_EQ(w.OpenedRecipe(), nullptr);
            ASSERT_EQ(boxes_.size(), 1u);
            const std::string said = platform::Utf16ToUtf8(boxes_[0]);
            EXPECT_NE(said.find(language ? c.zh : c.en), std::string::npos) << said;
            // In the last case en is just "recipe.", which the Chinese text also holds as the
            // member's spelling, so the absence check looks for "not a recipe" instead.
            if (language) EXPECT_EQ(said.find(c.en == "recipe." ? "not a recipe" : c.en), std::string::npos) << said;
            w.Destroy();
        }
    }
}

}  // namespace
}  // namespace window_test
