/*
 * Runs the layering check on the real source tree and on small trees written for one test each,
 * all against the same list of layers. A fixture's files are written first, then violations()
 * reads them back from disk. Expected sentences are compared whole, so their wording must change
 * together with that in include_rules.cpp.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/layers/include_rules.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The order is the rule: base has rank 0 and app rank 5, and moving a row changes which includes
// pass, in the real tree and in the fixtures.
const std::vector<Layer> kProgramLayers = {
    {"base", true},
    {"save_helper", true},
    {"game", true},
    {"saving", true},
    {"qt", false},
    {"app", false},
};

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class FixtureTree {
public:
    void write(const std::string& file, const std::string& text) {
        const fs::path path = fs::path(dir_.path()) / file;
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the check reads it.
        std::ofstream(path) << text;
    }
    std::vector<std::string> violations() { return layeringViolations(dir_.path(), kProgramLayers); }

private:
    TempDir dir_;
};

}  // namespace

TEST(Layering, theProgramsFoldersIncludeOnlyFromTheLayersBelowThem) {
    // Only the listed folders are scanned; tests/ is not, but a layer that includes from it is
    // reported.
    const std::vector<std::string> violations = layeringViolations(FLURRYBASH_SOURCE_DIR, kProgramLayers);
    EXPECT_TRUE(violations.empty()) << joined(violations);
}

TEST(Layering, aWellLayeredTreePasses) {
    FixtureTree tree;
    tree.write("base/failure.h", "#pragma once\n#include <string>\n");
    tree.write("game/form.cpp", "#include \"game/form.h\"\n#include \"base/failure.h\"\n");
    tree.write("qt/widget.cpp", "#include <QWidget>\n#include <jpeglib.h>\n#include \"game/form.h\"\n");
    // The included header is never written: the check judges the folder in the path, not whether
    // the file exists.
    tree.write("app/main.cpp", "#include \"qt/application.h\"\n");
    EXPECT_TRUE(tree.violations().empty()) << joined(tree.violations());
}

TEST(Layering, eachWrongIncludeIsNamedWithItsFile) {
    struct Case {
        const char* file;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"base/score_file.cpp", "#include \"qt/shell.h\"\n",
         "base/score_file.cpp includes qt/shell.h: qt/ is a layer above base/"},
        {"game/form.cpp", "  #  include <QObject>\n",
         "game/form.cpp includes QObject: game/ must stay free of the toolkit"},
        {"game/sub/deep.h", "#include <QtCore/QString>\n",
         "game/sub/deep.h includes QtCore/QString: game/ must stay free of the toolkit"},
        {"base/decode.cpp", "#include <jpeglib.h>\n",
         "base/decode.cpp includes jpeglib.h: base/ must stay free of the toolkit"},
        {"qt/shell.cpp", "#include \"tests/support/virtual_host.h\"\n",
         "qt/shell.cpp includes tests/support/virtual_host.h: tests/ is not a layer"},
        {"game/hud.cpp", "#include \"form.h\"\n", "game/hud.cpp includes form.h without naming its folder"},
    };
    for (const Case& c : cases) {
        // A new tree for each case, so one wrong include gives exactly one sentence; the ASSERT
        // also guards the call to front().
        FixtureTree tree;
        tree.write(c.file, c.text);
        const std::vector<std::string> violations = tree.violations();
        ASSERT_EQ(violations.size(), 1u) << c.file << "\n" << joined(violations);
        EXPECT_EQ(violations.front(), c.expected);
    }
}

// The walk meets this circle from base and again from game, and the third file repeats the use of
// base by game, yet one sentence must come out. The upward include in base/high_scores.h is
// reported as well, so the test counts the circle's sentence instead of comparing the whole list.
TEST(Layering, foldersThatIncludeEachOtherAreReportedAsOneCircle) {
    FixtureTree tree;
    tree.write("base/high_scores.h", "#include \"game/list_box.h\"\n");
    tree.write("game/list_box.h", "#include \"base/high_scores.h\"\n");
    tree.write("game/form.h", "#include \"base/failure.h\"\n");
    const std::vector<std::string> violations = tree.violations();
    EXPECT_EQ(std::count(violations.begin(), violations.end(),
                         "folders include each other in a circle: base/ -> game/ -> base/"),
              1)
        << joined(violations);
}
