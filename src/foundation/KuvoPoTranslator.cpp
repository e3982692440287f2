/*
 * Loads .po catalogues into one QTranslator for the run and into the program's message table.
 * SetupTranslation resets earlier state and picks the language's catalogue, or else the English
 * one, for the translator. It runs TranslateMessages with the English catalogue and then with the
 * language's. It then installs the translator and keeps ownership in a function-local static that
 * InstalledTranslator and ResetTranslation read. QCoreApplication holds only the pointer, so
 * ResetTranslation removes it there before destroying it.
 */
#include "foundation/KuvoPoTranslator.h"

#include "foundation/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

std::unique_ptr<TKuvoPoTranslator>& Installed() {
  static std::unique_ptr<TKuvoPoTranslator> translator;
  return translator;
}

const QString kMessageUnit = QStringLiteral("mainform.");

}  // namespace

TKuvoPoTranslator::TKuvoPoTranslator(const QString& catalogueFileName, QObject* parent)
    : QTranslator(parent), m_catalogue(catalogueFileName) {}

TKuvoPoTranslator::~TKuvoPoTranslator() = default;

// Context, disambiguation and plural count are ignored, so the same source text gets the same
// answer in every form. An empty result leaves Qt showing the source text.
QString TKuvoPoTranslator::translate(const char*, const char* sourceText, const char*, int) const {
  if (!sourceText || !*sourceText) {
    return QString();
  }
  return TranslateStringProperty(QString::fromUtf8(sourceText));
}

bool TKuvoPoTranslator::isEmpty() const { return m_catalogue.IsEmpty(); }

QString TKuvoPoTranslator::TranslateStringProperty(const QString& text) const {
  return m_catalogue.Lookup(text, text).value_or(QString());
}

QString CatalogueFileName(const QString& programFolder, const QString& language) {
  QString folder = programFolder;
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) {
    folder += QLatin1Char('/');
  }
  return folder + QStringLiteral("kuvo.%1.po").arg(language);
}

QString CatalogueFolder(const QString& executableFolder) {
  const QDir beside(executableFolder);
  if (!beside.entryList({QStringLiteral("kuvo.*.po")}, QDir::Files).isEmpty()) {
    return executableFolder;
  }
  const QString installed =
      QDir::cleanPath(beside.filePath(QStringLiteral(KUVO_CATALOGUES_FROM_BINARIES)));
  return QFileInfo(installed).isDir() ? installed : executableFolder;
}

void TranslateMessages(const TKuvoPoCatalogue& catalogue) {
  for (const TMessageDef& def : AllMessages()) {
    const QString id = QString::fromLatin1(def.id);
    const QString finnish = QString::fromUtf8(def.finnish);
    SetMessageText(id, catalogue.Lookup(kMessageUnit + id, finnish).value_or(finnish));
  }
}

QString SetupTranslation(const QString& language, const QString& programFolder) {
  // Exact comparison: "FI" and "fi-FI" are not taken as Finnish.
  if (language.isEmpty() || language == QLatin1String("fi") ||
      language == QLatin1String("fi_FI")) {
    return QString();
  }
  const QString englishPath = CatalogueFileName(programFolder, QStringLiteral("en"));
  const QString languagePath = CatalogueFileName(programFolder, language);
  const bool languageExists = QFileInfo::exists(languagePath);
  const bool englishExists = QFileInfo::exists(englishPath);
  // The message names the English path even when another language was asked for.
  if (!languageExists && !englishExists) {
    return QStringLiteral("Language file %1 not found").arg(englishPath);
  }

  // Done first so that a repeated call leaves no second translator installed and the messages
  // start again from their Finnish defaults.
  ResetTranslation();
  auto translator = std::make_unique<TKuvoPoTranslator>(languageExists ? languagePath : englishPath);
  if (englishExists) {
    // Language "en" gives the same path twice. The catalogue the translator already loaded is then
    // reused rather than read again.
    if (languageExists && languagePath == englishPath) {
      TranslateMessages(translator->Catalogue());
    } else {
      TranslateMessages(TKuvoPoCatalogue(englishPath));
    }
  }
  if (languageExists) {
    TranslateMessages(translator->Catalogue());
  }
  QCoreApplication::installTranslator(translator.get());
  Installed() = std::move(translator);
  return QString();
}

const TKuvoPoTranslator* InstalledTranslator() { return Installed().get(); }

void ResetTranslation() {
  if (Installed()) {
    QCoreApplication::removeTranslator(Installed().get());
    Installed().reset();
  }
  ResetMessages();
}
