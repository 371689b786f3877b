#pragma once

class QWidget;

namespace orv::platform {

// Sets up every one-line box (QLineEdit) under `window` as both programs want them:
// - a value is never cut: a box takes text of any length, not Qt's default of 32,767;
// - a box that holds a long text rests: Qt's one-line box measures its whole text again on
//   every paint (QLineEdit::paintEvent asks the font metrics for the text's bounding rectangle,
//   which shapes all of it), and the caret's blink repaints it twice a second, so that a long
//   paste kept a core busy for as long as the box had the focus. While a box with more than
//   kLongLineBoxText characters has the focus, the caret is shown without blinking (the
//   application's caret flash time is 0); it blinks again as soon as the focus leaves the box
//   or its text is short again.
void prepareLineBoxes(QWidget* window);

// The length from which a focused one-line box's caret stops blinking.
inline constexpr int kLongLineBoxText = 1024;

} // namespace orv::platform
