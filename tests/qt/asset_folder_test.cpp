/*
 * Builds small folder trees under a temporary root and checks which pictures folder
 * findAssetFolder picks. Each row of the table drives one run of the parameterised test, and a
 * separate test covers the case where neither candidate is a folder.
 */
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "qt/pictures.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Layout {
    const char* name;
    // Created with their parents, so "usr/games/assets" also makes the program folder "usr/games".
    std::vector<std::string> folders;
    std::string programFolder;
    // Relative to programFolder: from "usr/games", "../share/games/flurrybash" leads to
    // "usr/share/games/flurrybash".
    std::string installedFolderFromProgram;
    std::string expected;
};

const Layout kLayouts[] = {
    {"buildTree", {"build/assets"}, "build", "../share/flurrybash/assets", "build/assets"},
    {"plainInstall",
     {"usr/local/bin", "usr/local/share/flurrybash/assets"},
     "usr/local/bin",
     "../share/flurrybash/assets",
     "usr/local/share/flurrybash/assets"},
    {"debianGames",
     {"usr/games", "usr/share/games/flurrybash"},
     "usr/games",
     "../share/games/flurrybash",
     "usr/share/games/flurrybash"},
    {"picturesBesideTheProgramWinOverTheInstalledOnes",
     {"usr/games/assets", "usr/share/games/flurrybash"},
     "usr/games",
     "../share/games/flurrybash",
     "usr/games/assets"},
    {"aDebianProgramIgnoresThePlainInstallFolder",
     {"usr/games", "usr/share/flurrybash/assets", "usr/share/games/flurrybash"},
     "usr/games",
     "../share/games/flurrybash",
     "usr/share/games/flurrybash"},
};

// Googletest finds this by argument-dependent lookup, so it must stay in Layout's namespace.
void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

class AssetFolder : public testing::TestWithParam<Layout> {};

TEST_P(AssetFolder, isFoundWhereTheLayoutPutThePictures) {
    const Layout& layout = GetParam();
    TempDir root;
    for (const std::string& folder : layout.folders) fs::create_directories(root.file(folder));

    // The comparison does not resolve "..", so the result must already be free of it.
    EXPECT_EQ(findAssetFolder(root.file(layout.programFolder), layout.installedFolderFromProgram),
              root.file(layout.expected));
}

// Googletest needs these names unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, AssetFolder, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// Both candidates exist as plain files, so a check for mere existence would wrongly accept them.
TEST(AssetFolderMissing, aFileWhereThePicturesShouldBeIsAnOpenFailure) {
    TempDir root;
    fs::create_directories(root.file("usr/games"));
    fs::create_directories(root.file("usr/share/games"));
    root.write("usr/share/games/flurrybash", "");
    root.write("usr/games/assets", "");

    try {
        findAssetFolder(root.file("usr/games"), "../share/games/flurrybash");
        // FAIL returns from the test rather than throwing a Failure, so the handler below cannot
        // swallow it.
        FAIL() << "no failure without a pictures folder";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kindName(), "EFOpenError");
        EXPECT_NE(failure.message().find(root.file("usr/games")), std::string::npos) << failure.message();
    }
}

}  // namespace
