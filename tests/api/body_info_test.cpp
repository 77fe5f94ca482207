// The catalogue and version exports through the real shared object, loaded
// the way any caller loads it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

#include "kelpie_api.h"

namespace {

// Each test gets its own dlopen and dlclose of the built shared object at KELPIE_DLL_PATH, so
// every test starts from a fresh load.
class LoadedLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW binds every undefined symbol at load, so a missing dependency fails here in
        // SetUp rather than partway through a test. RTLD_LOCAL keeps the library's symbols out of
        // the global namespace.
        handle_ = dlopen(KELPIE_DLL_PATH, RTLD_NOW | RTLD_LOCAL);
        // An ASSERT in SetUp ends the test before its body runs, and dlerror gives the loader's
        // reason.
        ASSERT_NE(handle_, nullptr) << dlerror();
    }
    void TearDown() override {
        if (handle_) dlclose(handle_);
    }
    template <typename F>
    F Symbol(const char* name) {
        // dlsym yields a void* that is cast to the function type the caller names. Nothing checks
        // that type against the real export, and the result is null when the name is not exported,
        // so each caller asserts on it.
        return reinterpret_cast<F>(dlsym(handle_, name));
    }
    void* handle_ = nullptr;
};

TEST_F(LoadedLibrary, GetBodyInfoHandsOutSevenRecords) {
    // The pointer type must match the declaration in kelpie_api.h: GetBodyInfo returns the record
    // count and writes the array's address through its argument.
    auto getBodyInfo = Symbol<int32_t (*)(PartInfo**)>("GetBodyInfo");
    ASSERT_NE(getBodyInfo, nullptr);
    PartInfo* parts = nullptr;
    ASSERT_EQ(getBodyInfo(&parts), 7);
    ASSERT_NE(parts, nullptr);

    const char16_t* names[] = {u"RZ-310", u"RZ-320", u"RZ-325", u"RZ-330", u"RZ-335", u"RZ-410", u"RZ-510"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(std::u16string(parts[i].name), names[i]);

    // Rows 0 to 5: empty slots, all flags 1.
    for (int i = 0; i < 6; ++i)
        for (const auto& o : parts[i].option) {
            EXPECT_EQ(std::u16string(o.optionName), u"NA");
            EXPECT_EQ(std::u16string(o.optionHelp), u"NA");
            EXPECT_EQ(o.optionDefault, 1);
            EXPECT_EQ(o.optionReserved, 0);
        }

    // Row 6 is the one part with real option slots; its first five names are real, and its last
    // three are NA like every slot of the rows above.
    const PartInfo& rz510 = parts[6];
    EXPECT_EQ(rz510.seriesMask, 8u);
    EXPECT_EQ(rz510.updatePath, 2);
    EXPECT_EQ(rz510.flashSize, 0x8000u);
    EXPECT_EQ(rz510.iapAddress, 0x7000u);
    const int32_t defaults[] = {0, 1, 0, 0, 0, 1, 1, 1};
    const char16_t* optionNames[] = {u"RD_PROT (LOCK)", u"WDG_SW", u"nRST_STOP", u"nRST_PA10", u"WR_PROT",
                                     u"NA", u"NA", u"NA"};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(rz510.option[k].optionDefault, defaults[k]) << k;
        EXPECT_EQ(std::u16string(rz510.option[k].optionName), optionNames[k]);
    }
    EXPECT_EQ(std::u16string(rz510.option[3].optionHelp), u"PA10 = nRST");

    // A second call fills the same array again.
    PartInfo* again = nullptr;
    EXPECT_EQ(getBodyInfo(&again), 7);
    // Both calls give back the same pointer, so the array belongs to the library and a caller must
    // not free it.
    EXPECT_EQ(again, parts);
}

TEST_F(LoadedLibrary, GetDLLInfoReportsTheProductVersion) {
    auto getDllInfo = Symbol<int32_t (*)(uint32_t*)>("GetDLLInfo");
    ASSERT_NE(getDllInfo, nullptr);
    uint32_t version = 0;
    getDllInfo(&version);
    EXPECT_EQ(version, 0x01030001u);
}

TEST_F(LoadedLibrary, EveryExportAndTheMessageBoxHookAreReachable) {
    // All sixteen names must resolve; only their presence is checked here, not their signatures.
    for (const char* name : {"GetDLLInfo", "GetBodyInfo", "DumpInfo", "UpdateMCU", "KelpieSetMessageBoxHandler",
                             "KelpieLinkLost", "KelpieGetIdentity", "KelpieIdentify", "KelpieUpdateVerified",
                             "KelpieUpdate", "KelpieRateMade", "KelpieLinkQuietMs", "KelpieSetStepHandler",
                             "KelpieVerifyFlash", "KelpieReadFlash", "KelpieEraseFlash"})
        EXPECT_NE(dlsym(handle_, name), nullptr) << name;
    // Nothing of the library's insides is visible.
    EXPECT_EQ(dlsym(handle_, "_ZN6kelpie9linkStateE"), nullptr);
}

}  // namespace
