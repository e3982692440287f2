#pragma once

#include "foundation/XmlConfig.h"

#include <QLatin1String>
#include <QLocale>
#include <QString>
#include <QStringList>

// The keys of the machine's own settings file with their types and
// defaults. Keys are attributes of the root element.
namespace LocalKey {
// text, default DefaultDatabasePath(); never written by the program
inline constexpr QLatin1String Database{"Database"};
// text "fi" or "en", default SystemLanguage()
inline constexpr QLatin1String Language{"Language"};
// text, the start-up password's salted hash; empty means none
inline constexpr QLatin1String Password{"Password"};
// integers; the state -1 (not stored), 0 normal, 1 minimised, 2 maximised,
// the others default to the window's design values
inline constexpr QLatin1String MainWindowState{"MainWindowState"};
inline constexpr QLatin1String MainWindowLeft{"MainWindowLeft"};
inline constexpr QLatin1String MainWindowTop{"MainWindowTop"};
inline constexpr QLatin1String MainWindowWidth{"MainWindowWidth"};
inline constexpr QLatin1String MainWindowHeight{"MainWindowHeight"};
inline constexpr QLatin1String VisitWindowState{"VisitWindowState"};
inline constexpr QLatin1String VisitWindowLeft{"VisitWindowLeft"};
inline constexpr QLatin1String VisitWindowTop{"VisitWindowTop"};
inline constexpr QLatin1String VisitWindowWidth{"VisitWindowWidth"};
inline constexpr QLatin1String VisitWindowHeight{"VisitWindowHeight"};
// integer, default 0 (black)
inline constexpr QLatin1String VisitDrawColor{"VisitDrawColor"};
// booleans, default true
inline constexpr QLatin1String ClientTabs{"ClientTabs"};
inline constexpr QLatin1String VisitTabs{"VisitTabs"};
// booleans False, True, False, False; BodyImageIndex an integer, default 0
inline constexpr QLatin1String BodyImageTicks{"BodyImageTicks"};
inline constexpr QLatin1String BodyImage1{"BodyImage1"};
inline constexpr QLatin1String BodyImage2{"BodyImage2"};
inline constexpr QLatin1String BodyImage3{"BodyImage3"};
inline constexpr QLatin1String BodyImageIndex{"BodyImageIndex"};
// text "internal" (SMTP, the default) or "external" (mail program)
inline constexpr QLatin1String EmailSendMethod{"EmailSendMethod"};
// texts, default empty
inline constexpr QLatin1String EmailSendCommand{"EmailSendCommand"};
inline constexpr QLatin1String EmailSendCommandParameters{"EmailSendCommandParameters"};
inline constexpr QLatin1String SMTPServerName{"SMTPServerName"};
// integer, default 25
inline constexpr QLatin1String SMTPServerPort{"SMTPServerPort"};
// integer 0 none, 1 StartTLS when available (the default), 2 SSL/TLS
inline constexpr QLatin1String SMTPConnectionSecurity{"SMTPConnectionSecurity"};
// texts, default empty; SMTPPassword holds EncryptText of the password
inline constexpr QLatin1String SMTPUserName{"SMTPUserName"};
inline constexpr QLatin1String SMTPPassword{"SMTPPassword"};
inline constexpr QLatin1String SMTPSenderName{"SMTPSenderName"};
inline constexpr QLatin1String SMTPSenderAddress{"SMTPSenderAddress"};
inline constexpr QLatin1String SMTPBCCAddress{"SMTPBCCAddress"};
// text, default empty: a PEM file of one more certificate to trust for the
// mail server besides the system's (a practice's own server with a
// self-signed certificate)
inline constexpr QLatin1String SMTPTrustedCertificate{"SMTPTrustedCertificate"};

// integer, default kDefaultVisitFieldHeight: "VisitFieldHeight" + field number
QString VisitFieldHeight(int fieldNumber);
// boolean: "CopyVisitField" + visit field kind name
QString CopyVisitField(const QString& fieldKindName);
// boolean
inline constexpr QLatin1String CopyVisitDescription{"CopyVisitDescription"};
// integer, default 0: "SelectedReport" + the template kind text
// ("SelectedReportInvoice"), the template chooser's last position
QString SelectedReport(const QString& kind);
}  // namespace LocalKey

// Defaults of the local settings that are not computed.
namespace LocalDefault {
inline constexpr int WindowState = -1;
inline constexpr int VisitDrawColor = 0;
inline constexpr bool ClientTabs = true;
inline constexpr bool VisitTabs = true;
inline constexpr bool BodyImageTicks = false;
inline constexpr bool BodyImage1 = true;
inline constexpr bool BodyImage2 = false;
inline constexpr bool BodyImage3 = false;
inline constexpr int BodyImageIndex = 0;
inline constexpr int VisitFieldHeight = 3;
inline constexpr int SelectedReport = 0;
inline constexpr QLatin1String EmailSendMethod{"internal"};
inline constexpr int SMTPServerPort = 25;
inline constexpr int SMTPConnectionSecurity = 1;
}  // namespace LocalDefault

// DataFolder() + "kuvo.db".
QString DefaultDatabasePath();
// The first two characters of the first of the preferred user-interface
// languages, "" when the list is empty.
QString SystemLanguage(const QStringList& uiLanguages = QLocale::system().uiLanguages());

// The machine's own settings: an XML file ("settings.xml" in the data
// folder) with the root element "configuration", kept in memory and written
// back by Flush and on destruction.
//
// Saving is safe against interruption: the document goes to "<file>.new"
// (created readable only by the user and synced to disk), the previous file
// becomes "<file>.bak", and the new file takes its name; loading puts the
// ".bak" copy back when the file is missing or damaged.
class TKuvoLocalSettings {
public:
  TKuvoLocalSettings();
  // Loads the file at once (see SetFilename).
  explicit TKuvoLocalSettings(const QString& fileName);
  // Flushes; a failure is shown to the user, never raised.
  ~TKuvoLocalSettings();
  TKuvoLocalSettings(const TKuvoLocalSettings&) = delete;
  TKuvoLocalSettings& operator=(const TKuvoLocalSettings&) = delete;

  const QString& Filename() const { return m_fileName; }
  // Flushes the current document and loads the named file; the same name
  // again does nothing. Raises EKuvoError when the file exists but cannot be
  // read (and no backup can stand in for it) or has another root element
  // ("XML file has wrong root element name"); the object then holds an empty
  // document and no file name, so the unreadable file is never overwritten.
  void SetFilename(const QString& fileName);

  // A missing key gives the default; an integer that does not parse gives
  // the default; a boolean reads "True"/"False" in any case, other texts
  // give the default.
  QString GetValue(const QString& key, const QString& defaultValue) const;
  QString GetValue(const QString& key, const char* defaultValue) const;
  QString GetValue(const QString& key, QLatin1String defaultValue) const;
  int GetValue(const QString& key, int defaultValue) const;
  bool GetValue(const QString& key, bool defaultValue) const;

  // Changes the value only when it differs from the stored text; a change
  // marks the settings modified.
  void SetValue(const QString& key, const QString& value);
  void SetValue(const QString& key, const char* value);
  void SetValue(const QString& key, QLatin1String value);
  void SetValue(const QString& key, int value);
  void SetValue(const QString& key, bool value);

  // Stores the value, or removes it when it equals the default.
  void SetDeleteValue(const QString& key, const QString& value, const QString& defaultValue);
  void SetDeleteValue(const QString& key, int value, int defaultValue);
  void SetDeleteValue(const QString& key, bool value, bool defaultValue);
  void DeleteValue(const QString& key);
  void DeletePath(const QString& key);

  // Writes the document when it is modified and has a file name. Raises
  // EKuvoError when the ".new" file cannot be written; a failed rename is
  // shown to the user and leaves the settings modified for the next flush.
  void Flush();

  // Writes the document now, changed or not (a first file).
  void Save();
  // Reads the file again, dropping every change made in memory (the file
  // has been replaced: a restored backup). Raises as SetFilename does.
  void Reload();
  // Forgets the changes made in memory, so that nothing is written (a
  // command-line run that only reads the settings).
  void DiscardChanges();
  // True when the last load found the file damaged or missing and took its
  // ".bak" copy instead.
  bool RecoveredFromBackup() const { return m_recovered; }

  bool Modified() const { return m_config.Modified(); }
  const TKuvoXMLConfig& Document() const { return m_config; }

private:
  void Load();

  QString m_fileName;
  TKuvoXMLConfig m_config;
  bool m_recovered = false;
};

// The language chosen at start: creates the data folder when missing, reads
// Language from its "settings.xml" (default SystemLanguage(uiLanguages)),
// and answers "en" when the file cannot be read.
QString LanguageAtStart(const QString& dataFolder,
                        const QStringList& uiLanguages = QLocale::system().uiLanguages());

// The language menu: stores the language ("fi" or "en") and tells the user
// it takes effect at the next start (rslanguagechanged).
void ChangeLanguage(TKuvoLocalSettings& settings, const QString& language);
