/*
 * Trims a path from both ends to get a caption, so "/opt/SNAKE.x.bin" gives "Snake".
 */
#include "base/app_title.h"

#include <cctype>

std::string appTitleFromPath(std::string_view programPath) {
    std::string_view name = programPath;
    if (const size_t slash = name.find_last_of('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    // A file name that begins with a full stop gives an empty title.
    if (const size_t dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    std::string title(name);
    for (size_t i = 1; i < title.size(); ++i)
        title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
    return title;
}
