/*
 * Reads the include lines in each layer's folder and writes a sentence for each one that breaks
 * the layer order. layeringViolations takes a layer's place in the list as its rank, judges what
 * includesUnder finds there, and notes which folder uses which. addCircles walks those notes once
 * all layers are read, so sentences about circles come last.
 */
#include "tests/layers/include_rules.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

struct Include {
    fs::path file;  // relative to the root
    std::string target;
    bool quoted;
};

std::vector<Include> includesUnder(const fs::path& root, const std::string& folder) {
    // Capture 1 is the opening mark, capture 2 the target. Only blanks may stand before the hash,
    // so a line commented out with two slashes does not match.
    static const std::regex directive(R"(^\s*#\s*include\s*(["<])([^">]+)[">])");
    std::vector<Include> found;
    // The iterator below throws on a missing folder; here such a layer just has no includes.
    if (!fs::is_directory(root / folder)) return found;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting keeps the order of the messages stable.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::string line;
        std::smatch match;
        while (std::getline(in, line)) {
            if (std::regex_search(line, match, directive))
                found.push_back({fs::relative(file, root), match[2].str(), match[1].str() == "\""});
        }
    }
    return found;
}

bool isToolkitHeader(const std::string& header) {
    // QtCore/QString fails this test, its second letter being small, and is caught by the Qt
    // prefix below.
    const bool qtClass = header.size() > 1 && header[0] == 'Q' && std::isupper(static_cast<unsigned char>(header[1]));
    return qtClass || header.starts_with("Qt") || header == "jpeglib.h";
}

std::string folderOf(const std::string& quotedInclude) {
    const size_t slash = quotedInclude.find('/');
    return slash == std::string::npos ? std::string() : quotedInclude.substr(0, slash);
}

// Walks depth first. The path holds the folders from the start to the current one, so meeting one
// of them again closes a circle and ends that branch.
void addCircles(const std::map<std::string, std::set<std::string>>& uses, std::vector<std::string>& out) {
    std::set<std::vector<std::string>> reported;
    std::vector<std::string> path;
    std::function<void(const std::string&)> walk = [&](const std::string& folder) {
        const auto seen = std::find(path.begin(), path.end(), folder);
        if (seen != path.end()) {
            std::vector<std::string> circle(seen, path.end());
            // The smallest name goes first, so the circle game, base found from game equals base,
            // game found from base, and the set takes it once.
            std::rotate(circle.begin(), std::min_element(circle.begin(), circle.end()), circle.end());
            if (reported.insert(circle).second) {
                std::string text;
                for (const std::string& step : circle) text += step + "/ -> ";
                out.push_back("folders include each other in a circle: " + text + circle.front() + "/");
            }
            return;
        }
        const auto next = uses.find(folder);
        if (next == uses.end()) return;
        path.push_back(folder);
        for (const std::string& used : next->second) walk(used);
        path.pop_back();
    };
    for (const auto& [folder, used] : uses) walk(folder);
}

}  // namespace

std::vector<std::string> layeringViolations(const fs::path& root, const std::vector<Layer>& layers) {
    std::vector<std::string> out;
    std::map<std::string, std::set<std::string>> uses;
    for (size_t rank = 0; rank < layers.size(); ++rank) {
        const Layer& layer = layers[rank];
        for (const Include& include : includesUnder(root, layer.folder)) {
            const std::string where = include.file.string() + " includes " + include.target;
            if (!include.quoted) {
                if (layer.toolkitFree && isToolkitHeader(include.target))
                    out.push_back(where + ": " + layer.folder + "/ must stay free of the toolkit");
                continue;
            }
            const std::string target = folderOf(include.target);
            // Skipping a folder's own includes also keeps it out of its own uses, where it would
            // count as a circle of one.
            if (target == layer.folder) continue;
            if (!target.empty()) uses[layer.folder].insert(target);
            const auto targetLayer = std::find_if(layers.begin(), layers.end(),
                                                  [&](const Layer& l) { return l.folder == target; });
            if (target.empty())
                out.push_back(where + " without naming its folder");
            else if (targetLayer == layers.end())
                out.push_back(where + ": " + target + "/ is not a layer");
            else if (static_cast<size_t>(targetLayer - layers.begin()) > rank)
                out.push_back(where + ": " + target + "/ is a layer above " + layer.folder + "/");
        }
    }
    addCircles(uses, out);
    return out;
}
