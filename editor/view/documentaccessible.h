#pragma once

namespace orv::editor::view {

// Makes every document box known to assistive technology as an editable multi-line text,
// through an accessibility factory installed once. Its offsets count each line end as one
// character, "\n", as a screen reader expects; the box's session maps them both ways.
void installDocumentAccessibility();

} // namespace orv::editor::view
