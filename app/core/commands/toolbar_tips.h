#pragma once
// The toolbar's tool tips in the current language: each button's tip is an entry of the
// text table (the voltage buttons name their channel first), so that a language change
// turns them with the menus.

#include <cstdint>
#include <string>

namespace norvi {

/// The tip of toolbar button id in the current language (a byte string like the texts);
/// "" for a button whose tip is no text entry (it keeps the layout's tip).
std::string ToolbarTip(uint32_t id);

}  // namespace norvi
