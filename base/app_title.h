#pragma once

#include <string>
#include <string_view>

// The application title, from the path of the program's own file: the file
// name up to its first full stop, every character after the first in lower
// case. It captions every failure box.
std::string appTitleFromPath(std::string_view programPath);
