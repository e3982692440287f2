/*
 * Builds the main window on a practice. A fresh start opens the practice and installs Qt's Finnish
 * texts when the check asks for it. It then leaves the rest to the window's own checks. A restart
 * reuses the closed window's practice and options.
 */
#include "ui/main/Startup.h"

#include "foundation/KuvoPoTranslator.h"
#include "foundation/UserInteraction.h"
#include "foundation/Utils.h"
#include "storage/LocalSettings.h"
#include "storage/Practice.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallQtFinnish() {
  // Static, so a second call neither loads nor installs another translator; the application object
  // becomes its parent once it is released.
  static QTranslator* installed = nullptr;
  if (installed) {
    return true;
  }
  auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
  if (!translator->load(QStringLiteral("qtbase_fi"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  // release() hands ownership to the Qt parent, so the translator lives as long as the
  // application.
  installed = translator.release();
  QCoreApplication::installTranslator(installed);
  return true;
}

std::unique_ptr<TFormMain> StartProgram(TStartOptions options) {
  TPracticeOptions practiceOptions;
  practiceOptions.dataFolder = options.mainForm.dataFolder;
  practiceOptions.programFolder = options.programFolder;
  practiceOptions.uiLanguages = options.uiLanguages;
  practiceOptions.configureDatabase = options.mainForm.configureDatabase;
  auto practice = std::make_unique<TPractice>(std::move(practiceOptions));
  const bool opened = practice->Open();
  // Runs before the result of Open is checked, so it happens also when opening failed.
  if (!InstalledTranslator()) {
    InstallQtFinnish();
  }
  if (!opened) {
    return nullptr;
  }
  // Read before the practice is moved into the window, which leaves the local pointer empty.
  const QString translationError = practice->TranslationMessage();
  auto form = std::make_unique<TFormMain>(std::move(practice), std::move(options.mainForm));
  // The window's constructor can already decide that the program ends; then neither the message
  // nor the password prompt follows.
  if (form->Terminating()) {
    return nullptr;
  }
  if (!translationError.isEmpty()) {
    ShowMessage(translationError);
  }
  if (!form->CheckStartupPassword()) {
    return nullptr;
  }
  return form;
}

std::unique_ptr<TFormMain> RestartProgram(std::unique_ptr<TFormMain> closed) {
  // The practice and options are taken out first, so the old window can be destroyed before the
  // new one is built.
  std::unique_ptr<TPractice> practice = closed->TakePractice();
  TMainFormOptions options = closed->Options();
  closed.reset();
  // A missing practice, or one that is not open, ends the program with nullptr.
  if (!practice || !practice->IsOpen()) {
    return nullptr;
  }
  auto form = std::make_unique<TFormMain>(std::move(practice), std::move(options));
  if (form->Terminating()) {
    return nullptr;
  }
  return form;
}
