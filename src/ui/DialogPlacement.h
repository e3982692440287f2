#pragma once

class QWidget;

// Centres a dialog on the window it belongs to (the active window when it
// has no parent), or on the primary screen when there is none; a dialog
// larger than the screen is first made to fit, and it is kept on screen.
void CentreOnOwner(QWidget& dialog);
