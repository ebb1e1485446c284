#pragma once

#include "game/list_box.h"
#include "base/high_scores.h"

#include <cstdint>
#include <string>

// The table build done the slow way, step by step on the list box itself:
// count the lines, read the records, list the score texts, close, order the
// list by the exchange pass, then join the names by the name pass. Quadratic
// in the number of lines; kept only to check buildTable against it.
void literalBuildTable(const std::string& path, Trekordmatrix& rekords, ListBoxLines& memo);

void ExchangeInts(int32_t& a, int32_t& b);
