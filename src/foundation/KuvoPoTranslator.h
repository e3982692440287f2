#pragma once

#include "foundation/PoCatalogue.h"

#include <QString>
#include <QTranslator>

// The form-text translator: installed on the application, it answers every
// tr() lookup from one loaded catalogue. Form texts are written in Finnish
// in the code; each is looked up with the text itself as identifier and as
// msgid, and a non-empty result replaces it.
class TKuvoPoTranslator : public QTranslator {
public:
  explicit TKuvoPoTranslator(const QString& catalogueFileName, QObject* parent = nullptr);
  ~TKuvoPoTranslator() override;

  QString translate(const char* context, const char* sourceText,
                    const char* disambiguation = nullptr, int n = -1) const override;
  bool isEmpty() const override;

  // The translation of one form text, or "" when the catalogue has no
  // usable entry for it.
  QString TranslateStringProperty(const QString& text) const;

  const TKuvoPoCatalogue& Catalogue() const { return m_catalogue; }

private:
  TKuvoPoCatalogue m_catalogue;
};

// The catalogue of a language beside the program: folder + "kuvo.<language>.po".
QString CatalogueFileName(const QString& programFolder, const QString& language);

// The folder that holds the program's catalogues, for an executable in
// executableFolder: that folder itself when a catalogue lies there (a build
// folder), else the installed data folder relative to it
// (<prefix>/bin/../share/kuvo) when that exists, so that a package works
// wherever its tree is unpacked. With neither, the executable's folder, which
// the missing-catalogue message then names.
QString CatalogueFolder(const QString& executableFolder);

// One translation pass over the registered messages: each message is set to
// the translation of its usable entry (looked up by "mainform." + its
// identifier, then by its Finnish default as msgid), or to its Finnish
// default when there is none.
void TranslateMessages(const TKuvoPoCatalogue& catalogue);

// The start-up translation for the language read from the local settings:
// nothing for "", "fi" or "fi_FI" (exact comparison). Otherwise the
// catalogue of the language, or the English one when that is missing, is
// installed as the form-text translator for the rest of the run, and the
// messages get one pass with the English catalogue (when it exists) and one
// with the language's (when it exists). Returns "" when all went well, else
// "Language file <English catalogue path> not found" (the program then runs
// in Finnish). Runs before any window is created.
QString SetupTranslation(const QString& language, const QString& programFolder);

// The translator SetupTranslation installed, or nullptr.
const TKuvoPoTranslator* InstalledTranslator();
// Removes the installed translator and puts every message back to its
// Finnish default.
void ResetTranslation();
