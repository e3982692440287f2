#pragma once

#include "ui/MainForm.h"

#include <QLocale>
#include <QStringList>

#include <memory>

struct TStartOptions {
  // The folder holding the message catalogues; "" means the program's own.
  QString programFolder;
  // The user's preferred languages, which decide the language when the
  // settings file names none.
  QStringList uiLanguages = QLocale::system().uiLanguages();
  // Passed on to the main window (its dataFolder also decides where the
  // language is read from).
  TMainFormOptions mainForm;
};

// The program's start after the application object exists and its title
// is set: the practice is opened (its settings, the translation with Qt's
// own dialogs in Finnish when no catalogue is used, the database created or
// upgraded with its messages), the main window is made on it, the message
// about a missing language file is shown, and the start-up password is
// asked. Returns the main window, which owns the practice, ready to be
// shown; nullptr when the program ends (the practice cannot be used or the
// password prompt was cancelled).
std::unique_ptr<TFormMain> StartProgram(TStartOptions options = {});

// After a restore: a new main window on the practice of the one that
// closed for it (which is destroyed first). nullptr when the reopened
// practice cannot be used.
std::unique_ptr<TFormMain> RestartProgram(std::unique_ptr<TFormMain> closed);

// Qt's own texts (dialog buttons, file dialogs) in Finnish, from Qt's
// translation files; false when they are not installed.
bool InstallQtFinnish();
