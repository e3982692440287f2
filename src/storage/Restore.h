#pragma once

#include "foundation/DateTime.h"
#include "foundation/KuvoError.h"

#include <QString>
#include <QStringList>

// An encrypted archive was opened without its password (Missing()) or
// with a wrong one. The message is the one to show.
class EBackupPasswordError : public EKuvoError {
public:
  EBackupPasswordError(const QString& message, bool missing)
      : EKuvoError(message), m_missing(missing) {}
  ~EBackupPasswordError() override;
  bool Missing() const { return m_missing; }

private:
  bool m_missing;
};

// What a backup archive holds, read before it replaces anything.
struct TBackupContents {
  QString archivePath;
  // When the archive was written (its database entry's time).
  TDateTime made;
  // The last backup date recorded in the archived database.
  TDateTime lastBackup;
  int clients = 0;
  int visits = 0;
  int invoices = 0;
  // The archived database's schema version.
  int schemaVersion = 0;
  bool encrypted = false;
  // The archive carries the passphrase file of the protected settings.
  bool hasPassphrase = false;
};

// The files of the practice that a restore replaces.
struct TRestoreTargets {
  QString databaseFile;
  QString settingsFile;
  // Replaced only when the archive carries one (an encrypted archive).
  QString passphraseFile;
  // The local setting Database of the settings file being replaced ("" for
  // none): the restored settings keep it, so the practice opens the same
  // file afterwards whatever machine the archive came from.
  QString databaseSetting;
};

// A restore in two steps: the constructor reads and checks the archive into
// temporary files beside the practice's files, so that its contents can be
// shown and confirmed; Apply then puts them in place. Until Apply succeeds
// nothing of the practice changes; the destructor removes what is left.
//
// The checks: an archive of this program's shape (the database, the
// settings file and, when encrypted, the passphrase file, in this order),
// every entry's size and CRC-32, the extracted database passing the
// engine's quick check of its pages, trees and records, and its version not
// newer than this program's.
// Failures raise EKuvoError ("Varmuuskopion palautus epäonnistui (...)")
// or EBackupPasswordError.
class TBackupRestore {
public:
  TBackupRestore(const QString& archivePath, const QString& password, TRestoreTargets targets);
  ~TBackupRestore();
  TBackupRestore(const TBackupRestore&) = delete;
  TBackupRestore& operator=(const TBackupRestore&) = delete;

  const TBackupContents& Contents() const { return m_contents; }

  // The name ending the files kept aside: ".ennen-palautusta-YYYYMMDD-HHMMSS".
  static QString KeptSuffix(TDateTime moment);

  // Replaces the practice's files; the caller has closed its own
  // connection to the database. Refused (EKuvoError) while another program
  // has the database open. The replaced files stay beside under their
  // names with KeptSuffix(moment) appended; the new ones take their names in
  // one rename each, and a failure part-way puts the earlier ones back.
  // Returns the kept files.
  QStringList Apply(TDateTime moment);

private:
  void Extract();
  void CheckDatabase();

  QString m_archivePath;
  QString m_password;
  TRestoreTargets m_targets;
  TBackupContents m_contents;
  QString m_newDatabase;
  QString m_newSettings;
  QString m_newPassphrase;
  bool m_applied = false;
};
