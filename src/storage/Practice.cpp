/*
 * Opens, closes, backs up and restores a practice: the local settings file, translation, the
 * database (a local file or a server location) and the settings kept in the database. Open runs
 * OpenSettings, then OpenDatabase with the startup sequence, then builds the database settings,
 * migrates the visit type fees once and tightens file permissions. m_open makes a repeated Open do
 * nothing until Close or Restore clears it. Restore closes the database, applies the archive,
 * reloads the local settings and runs the startup sequence again on the same database object.
 */
#include "storage/Practice.h"

#include "storage/SqlDialect.h"

#include "foundation/Clock.h"
#include "foundation/KuvoError.h"
#include "foundation/KuvoPoTranslator.h"
#include "foundation/Messages.h"
#include "foundation/PrivateFolder.h"
#include "foundation/ProtectedText.h"
#include "foundation/UserInteraction.h"
#include "foundation/Utils.h"
#include "storage/DatabaseStartup.h"
#include "storage/LocalSettings.h"
#include "storage/Restore.h"
#include "storage/Settings.h"
#include "storage/SqlDialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// The data folder is given a trailing "/", so "/home/x/kuvo" becomes "/home/x/kuvo/" and file
// names can be appended directly. The program folder is taken from the application directory only
// when an application object exists.
TPractice::TPractice(TPracticeOptions options)
    : m_options(std::move(options)), m_localSettings(std::make_unique<TKuvoLocalSettings>()) {
  m_dataFolder = m_options.dataFolder.isEmpty() ? ::DataFolder() : m_options.dataFolder;
  if (!m_dataFolder.endsWith(QLatin1Char('/'))) {
    m_dataFolder += QLatin1Char('/');
  }
  m_settingsFile = m_options.settingsFile.isEmpty()
                       ? m_dataFolder + QStringLiteral("settings.xml")
                       : QFileInfo(m_options.settingsFile).absoluteFilePath();
  if (m_options.programFolder.isEmpty() && QCoreApplication::instance()) {
    m_options.programFolder = CatalogueFolder(QCoreApplication::applicationDirPath());
  }
}

TPractice::~TPractice() {
  Close();
}

// An explicit option wins: a server location is used as given and a file path is made absolute.
// Otherwise the local setting is used, with kuvo.db in the data folder as the default.
QString TPractice::DatabaseFile() const {
  if (!m_options.databaseFile.isEmpty()) {
    if (IsServerLocation(m_options.databaseFile)) {
      return m_options.databaseFile;
    }
    return QFileInfo(m_options.databaseFile).absoluteFilePath();
  }
  return m_localSettings->GetValue(LocalKey::Database, m_dataFolder + QStringLiteral("kuvo.db"));
}

// Any exception while opening the database or migrating is shown, and both the database and its
// settings are dropped, so a later Open starts over. An open settings file stays open, because
// m_settingsOpen is still set.
bool TPractice::Open() {
  if (m_open) {
    return true;
  }
  if (!OpenSettings()) {
    return false;
  }
  try {
    if (!OpenDatabase()) {
      m_database.reset();
      return false;
    }
    m_settings = std::make_unique<TKuvoSettings>(*m_database);
    MigrateVisitTypeFees();
  } catch (const std::exception& e) {
    UserInteraction().ShowErrorBox(Msg("rserrordlgtitle"), ExceptionText(e));
    m_settings.reset();
    m_database.reset();
    return false;
  }
  TightenFiles();
  m_open = true;
  return true;
}

bool TPractice::OpenSettings() {
  if (m_settingsOpen) {
    return true;
  }
  // cleanPath drops the trailing "/" that the constructor added.
  const QString folder = QDir::cleanPath(m_dataFolder);
  // The folder is made private only when it already exists or creating it was asked for.
  if (m_options.createDataFolder || QFileInfo(folder).isDir()) {
    try {
      if (MakePrivateFolder(folder)) {
        m_tightened << folder;
      }
    } catch (const EKuvoError&) {
      // The settings and the database report what cannot be reached.
    }
  }

  QString settingsError;
  try {
    m_localSettings->SetFilename(m_settingsFile);
  } catch (const std::exception& e) {
    settingsError = ExceptionText(e);
  }
  // When the settings file cannot be read, the language falls back to "en" instead of the saved
  // one.
  if (m_options.setUpTranslation) {
    const QString language =
        settingsError.isEmpty()
            ? m_localSettings->GetValue(LocalKey::Language, SystemLanguage(m_options.uiLanguages))
            : QStringLiteral("en");
    m_translationMessage = SetupTranslation(language, m_options.programFolder);
  }
  if (!settingsError.isEmpty()) {
    // An unreadable settings file is left alone; going on without it would
    // also skip the start-up password.
    UserInteraction().ShowErrorBox(Msg("rserrordlgtitle"), settingsError);
    return false;
  }
  m_settingsOpen = true;
  return true;
}

// A server location is connected first and then checked for the practice tables. A file path is
// checked for existence before any connection is made. Creating a missing file's folder can throw,
// and Open catches that. The return value is whether the startup sequence lets the program go on.
bool TPractice::OpenDatabase() {
  const QString file = DatabaseFile();
  if (IsServerLocation(file)) {
    m_database = std::make_unique<TKuvoDatabase>(file);
    if (m_options.configureDatabase) {
      m_options.configureDatabase(*m_database);
    }
    // An empty database on the server becomes a practice only when asked,
    // as a missing file does.
    if (!m_options.createDatabase &&
        !m_database->Query(SqlDialect::PracticeTablesExist(m_database->Engine()))) {
      ShowMessage(Fmt(Msg("rsdatabasenotfound"), {file}));
      return false;
    }
  } else if (!QFileInfo::exists(file)) {
    if (!m_options.createDatabase) {
      ShowMessage(Fmt(Msg("rsdatabasenotfound"), {file}));
      return false;
    }
    const QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo(folder).isDir()) {
      MakePrivateFolder(folder);
    }
  }
  // For a server location the database object already exists at this point.
  if (!m_database) {
    m_database = std::make_unique<TKuvoDatabase>(file);
    if (m_options.configureDatabase) {
      m_options.configureDatabase(*m_database);
    }
  }
  const TStartupOutcome outcome = RunStartupSequence(*m_database);
  m_state = outcome.state;
  m_maintenanceFailed = outcome.maintenanceFailed;
  return outcome.canContinue;
}

// Runs only until the flag is set; a missing fee key reads as 0. The flag is set after
// ApplyVisitTypeFees, so if that throws, the migration runs again on the next Open.
void TPractice::MigrateVisitTypeFees() {
  if (m_settings->GetBool(SettingKey::VisitTypeFeesMigrated, false)) {
    return;
  }
  const auto fee = [this](QLatin1String key) { return m_settings->GetInt(key, 0); };
  TVisitTypeFees fees;
  fees.adultFirstFee = fee(SettingKey::AdultFirstVisitFee);
  fees.adultFirstVat = fee(SettingKey::AdultFirstVisitVAT);
  fees.adultSubsequentFee = fee(SettingKey::AdultSubsequentVisitFee);
  fees.adultSubsequentVat = fee(SettingKey::AdultSubsequentVisitVAT);
  fees.childFirstFee = fee(SettingKey::ChildFirstVisitFee);
  fees.childFirstVat = fee(SettingKey::ChildFirstVisitVAT);
  fees.childSubsequentFee = fee(SettingKey::ChildSubsequentVisitFee);
  fees.childSubsequentVat = fee(SettingKey::ChildSubsequentVisitVAT);
  fees.animalFirstFee = fee(SettingKey::AnimalFirstVisitFee);
  fees.animalFirstVat = fee(SettingKey::AnimalFirstVisitVAT);
  fees.animalSubsequentFee = fee(SettingKey::AnimalSubsequentVisitFee);
  fees.animalSubsequentVat = fee(SettingKey::AnimalSubsequentVisitVAT);
  m_database->ApplyVisitTypeFees(fees);
  m_settings->SetBool(SettingKey::VisitTypeFeesMigrated, true);
}

void TPractice::TightenFiles() {
  const QString database = DatabaseFile();
  // The database's side files (-journal, -wal, -shm) are included; only files the call reports as
  // tightened are recorded in m_tightened.
  for (const QString& file :
       {database, database + QStringLiteral("-journal"), database + QStringLiteral("-wal"),
        database + QStringLiteral("-shm"), m_settingsFile}) {
    if (MakeFilePrivate(file)) {
      m_tightened << file;
    }
  }
}

// Also runs from the destructor. When writeSettingsOnClose is off, unsaved changes are dropped
// before the flush. A flush error is shown rather than thrown, so the database is still released.
void TPractice::Close() {
  m_open = false;
  if (!m_options.writeSettingsOnClose) {
    m_localSettings->DiscardChanges();
  }
  try {
    m_localSettings->Flush();
  } catch (const std::exception& e) {
    UserInteraction().ShowErrorBox(Msg("rserrordlgtitle"), ExceptionText(e));
  }
  m_settings.reset();
  m_database.reset();
}

void TPractice::CreateBackup(const QString& archivePath, const QString& password,
                             const TBackupProgress& progress) {
  // The settings file is written before archiving so the archive holds the current settings. A
  // missing file is created with Save, inside a private folder.
  if (!QFileInfo::exists(m_settingsFile)) {
    MakePrivateFolder(QFileInfo(m_settingsFile).absolutePath());
    m_localSettings->Save();
  } else {
    m_localSettings->Flush();
  }
  TBackupOptions options;
  options.password = password;
  options.passphraseFile = PassphraseFilePath();
  options.progress = progress;
  CreateBackupArchive(*m_database, m_settingsFile, archivePath, options);
}

std::unique_ptr<TBackupRestore> TPractice::PrepareRestore(const QString& archivePath,
                                                          const QString& password) {
  TRestoreTargets targets;
  targets.databaseFile = DatabaseFile();
  targets.settingsFile = m_settingsFile;
  targets.passphraseFile = PassphraseFilePath();
  // The raw local setting is passed on, and it is empty when none was saved, while databaseFile
  // already holds the default path.
  targets.databaseSetting = m_localSettings->GetValue(LocalKey::Database, QString());
  return std::make_unique<TBackupRestore>(archivePath, password, std::move(targets));
}

// The database is closed before the archive replaces its files, and the same object is reused
// afterwards. When the startup sequence refuses to go on, the practice stays closed with
// m_database still set. The return value is what Apply reports as kept.
QStringList TPractice::Restore(TBackupRestore& restore) {
  if (m_options.writeSettingsOnClose && QFileInfo::exists(m_settingsFile)) {
    // The settings kept aside are the ones in use until now.
    m_localSettings->Flush();
  }
  if (m_database) {
    m_database->Close();
  }
  const QStringList kept = restore.Apply(KuvoClock::Now());

  m_open = false;
  m_settings.reset();
  m_localSettings->Reload();
  // m_database is null only when Restore runs on a practice whose database was never opened.
  if (!m_database) {
    m_database = std::make_unique<TKuvoDatabase>(DatabaseFile());
    if (m_options.configureDatabase) {
      m_options.configureDatabase(*m_database);
    }
  }
  const TStartupOutcome outcome = RunStartupSequence(*m_database);
  m_state = outcome.state;
  m_maintenanceFailed = outcome.maintenanceFailed;
  if (outcome.canContinue) {
    m_settings = std::make_unique<TKuvoSettings>(*m_database);
    MigrateVisitTypeFees();
    TightenFiles();
    m_open = true;
  }
  return kept;
}
