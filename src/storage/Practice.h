#pragma once

#include "storage/Backup.h"
#include "storage/KuvoDatabase.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TBackupRestore;
class TKuvoLocalSettings;
class TKuvoSettings;

// How a practice is opened. The defaults are the desktop program's.
struct TPracticeOptions {
  // The data folder; "" means DataFolder().
  QString dataFolder;
  // The machine's own settings file; "" means "settings.xml" in the data
  // folder.
  QString settingsFile;
  // The database file; "" means the local setting Database, whose default
  // is "kuvo.db" in the data folder.
  QString databaseFile;
  // The folder of the message catalogues; "" means the program's own
  // (CatalogueFolder(): beside the executable, or installed in share/kuvo).
  QString programFolder;
  // The user's preferred languages, which decide the language when the
  // settings file names none.
  QStringList uiLanguages = QLocale::system().uiLanguages();
  // Sets up the translation of the settings' language (before any window
  // exists).
  bool setUpTranslation = true;
  // The data folder is made when it is missing (the program at its first
  // start). An existing one is made private either way.
  bool createDataFolder = true;
  // A database file that does not exist is created; otherwise Open refuses
  // it with "Tietokantaa ei löydy" (kuvo-cli, where a misspelt path must
  // not make a new, empty practice).
  bool createDatabase = true;
  // The settings are written back when the practice closes (the program,
  // which keeps window positions and choices there). kuvo-cli leaves the
  // file as it is unless a backup needs one.
  bool writeSettingsOnClose = true;
  // Adjusts the database object before its first statement (tests shorten
  // the lock waits).
  std::function<void(TKuvoDatabase&)> configureDatabase;
};

// One practice: its data folder, the machine's settings file, the database
// with its practice settings. Opening it is the same for the desktop
// program and kuvo-cli: the data folder, the local settings (the Database
// key included), the language and its translation, creating or upgrading
// the database with the start-up messages, the migration of the old visit
// fees into the visit types, the maintenance. Files of the practice are
// kept private to the user (folder 0700, files 0600); looser ones found on
// opening are tightened (TightenedFiles).
//
// Messages go through UserInteraction(). The practice owns what it opens;
// closing writes the settings file (when the options say so) and frees the
// database.
class TPractice {
public:
  explicit TPractice(TPracticeOptions options = {});
  ~TPractice();
  TPractice(const TPractice&) = delete;
  TPractice& operator=(const TPractice&) = delete;

  // Opens the practice. False when it cannot be used: the reason has been
  // shown and the caller ends (the program does not start).
  bool Open();
  // Only the first steps of Open: the data folder, the settings file and
  // the translation (a restore into a practice whose database is missing
  // or unusable needs no more). False when the settings file cannot be
  // read (shown).
  bool OpenSettings();
  void Close();
  bool IsOpen() const { return m_open; }

  const QString& DataFolder() const { return m_dataFolder; }
  const QString& SettingsFile() const { return m_settingsFile; }
  QString DatabaseFile() const;

  // Exist from a successful Open until Close.
  TKuvoDatabase& Database() { return *m_database; }
  TKuvoSettings& Settings() { return *m_settings; }
  // Exists from construction; loaded by Open.
  TKuvoLocalSettings& LocalSettings() { return *m_localSettings; }

  // What opening found: the database state, a failed maintenance, the
  // message about a missing language file ("" when none; the program shows
  // it once its window exists), the files made private.
  TDatabaseState State() const { return m_state; }
  bool MaintenanceFailed() const { return m_maintenanceFailed; }
  const QString& TranslationMessage() const { return m_translationMessage; }
  const QStringList& TightenedFiles() const { return m_tightened; }

  // The verified backup archive of the practice (see CreateBackupArchive).
  // The settings are written first, also when the practice has no
  // settings file yet, so the archive holds what is in use. A non-empty
  // password encrypts the archive, which then also carries the passphrase
  // of the protected settings.
  void CreateBackup(const QString& archivePath, const QString& password = QString(),
                    const TBackupProgress& progress = {});

  // Reads and checks an archive for restoring into this practice (see
  // TBackupRestore); nothing changes yet. Needs at least OpenSettings.
  std::unique_ptr<TBackupRestore> PrepareRestore(const QString& archivePath,
                                                 const QString& password = QString());
  // Puts the prepared archive's files in place of the practice's, keeping
  // the replaced ones beside, and reopens the practice on them (with the
  // upgrade messages an older archive brings). Returns the kept files. A
  // failure before the files are in place raises and leaves the practice as
  // it was.
  QStringList Restore(TBackupRestore& restore);

private:
  bool OpenDatabase();
  void MigrateVisitTypeFees();
  void TightenFiles();

  TPracticeOptions m_options;
  QString m_dataFolder;
  QString m_settingsFile;
  std::unique_ptr<TKuvoLocalSettings> m_localSettings;
  std::unique_ptr<TKuvoDatabase> m_database;
  std::unique_ptr<TKuvoSettings> m_settings;
  TDatabaseState m_state = dbsCurrent;
  bool m_maintenanceFailed = false;
  bool m_open = false;
  bool m_settingsOpen = false;
  QString m_translationMessage;
  QStringList m_tightened;
};
