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
// is set: the translation set-up (Finnish also for Qt's own dialogs when no
// catalogue is used), the main window with its set-up, the set-up's message
// about the language file, and the start-up password. Returns the main
// window ready to be shown, or nullptr when the program ends (the database
// cannot be used, the settings file cannot be read, or the password prompt
// was cancelled).
std::unique_ptr<TFormMain> StartProgram(TStartOptions options = {});

// Qt's own texts (dialog buttons, file dialogs) in Finnish, from Qt's
// translation files; false when they are not installed.
bool InstallQtFinnish();
