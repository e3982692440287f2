#pragma once

#include <QString>

class QWidget;

// The save dialog of the backup: default extension ".zip", asks before
// overwriting, only existing folders. Returns the chosen file, "" when the
// user cancels.
QString ChooseBackupFile(QWidget* parent, const QString& defaultName);
