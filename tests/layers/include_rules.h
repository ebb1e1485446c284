#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The program's folders, bottom layer first. A folder may include from
// itself and from the folders before it, never from one after it.
struct Layer {
    std::string folder;
    bool toolkitFree;  // may include no Qt header and no libjpeg
};

// Every include under `root` that breaks the layering, one sentence each:
// a folder including from a layer above it or from a folder that is no
// layer, a toolkit-free folder including a toolkit header, and every circle
// of folders including each other. Empty when the tree keeps its layers.
std::vector<std::string> layeringViolations(const std::filesystem::path& root, const std::vector<Layer>& layers);
