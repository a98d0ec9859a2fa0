#pragma once

// Empties the typing histories of the text fields of every window, so that the
// next Undo reaches the store. Stands in for the undo commands' own until they
// are available here.
namespace TypingSeam {
void clearTyping();
}
