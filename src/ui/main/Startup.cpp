#include "ui/main/Startup.h"

#include "foundation/KuvoPoTranslator.h"
#include "foundation/UserInteraction.h"
#include "foundation/Utils.h"
#include "storage/LocalSettings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallQtFinnish() {
  static QTranslator* installed = nullptr;
  if (installed) {
    return true;
  }
  auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
  if (!translator->load(QStringLiteral("qtbase_fi"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  installed = translator.release();
  QCoreApplication::installTranslator(installed);
  return true;
}

std::unique_ptr<TFormMain> StartProgram(TStartOptions options) {
  if (options.mainForm.dataFolder.isEmpty()) {
    options.mainForm.dataFolder = DataFolder();
  }
  if (options.programFolder.isEmpty()) {
    options.programFolder = QCoreApplication::applicationDirPath();
  }
  const QString translationError = SetupTranslation(
      LanguageAtStart(options.mainForm.dataFolder, options.uiLanguages), options.programFolder);
  if (!InstalledTranslator()) {
    InstallQtFinnish();
  }
  auto form = std::make_unique<TFormMain>(std::move(options.mainForm));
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
