#pragma once
// Filling "%1" to "%4" of a looked-up text with the caller's arguments.
#include <string>
#include <vector>

namespace tilo {

// For k = 1, 2, 3, 4 in turn: when the text holds "%k", every "%k" is replaced with argument k, left to
// right, without scanning the inserted text again; otherwise filling stops there, so higher placeholders
// stay even when they occur. Each step works on the result of the one before, so an argument's own "%2" is
// replaced by the next step. Filling also stops at the first k for which no argument was passed: such a
// placeholder stays in the text as it is, visible, rather than being blanked.
std::string FillPlaceholders(std::string text, const std::vector<std::string>& arguments);

}  // namespace tilo
