#pragma once

class QWidget;

// Centres a dialog on the window it belongs to (the active window when it
// has no parent), or on the primary screen when there is none.
void CentreOnOwner(QWidget& dialog);
