#include "engine/ui/UI.h"

namespace playset {

UI::~UI() = default;
void UI::update(const Input&) {}
bool UI::isPointerOverUI() const { return false; }
bool UI::hasSelection() const { return false; }

}  // namespace playset
