#pragma once

// Makes the list box readable and editable through the platform's
// accessibility bus as the multi-line text box it is: its text, caret,
// selection and edits, read from the lines in view or near the offsets asked
// for, so that a table of millions of lines answers as quickly as a short one.
// Installed once; later calls do nothing.
void installListBoxAccessibility();
