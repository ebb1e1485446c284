#pragma once

// Makes the window's name field readable and editable through the platform's
// accessibility bus as the toolkit's own edit field is, except that a reader
// asking for the word or sentence at the end of the name gets an answer
// instead of a window that never answers again, and that the name is one run
// of text, which a reader that reads a line run by run reads whole.
// Installed once; later calls do nothing.
void installNameFieldAccessibility();
