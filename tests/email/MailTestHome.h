#pragma once

#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QString>

class TKuvoLocalSettings;

// A home folder and a passphrase of the test's own for protected values,
// both put back when the object goes, so that no passphrase file of the
// user is read or created.
class TMailTestHome {
public:
  TMailTestHome();
  ~TMailTestHome();
  TMailTestHome(const TMailTestHome&) = delete;
  TMailTestHome& operator=(const TMailTestHome&) = delete;

  // A settings file in the test's home folder.
  QString SettingsFile() const;

  // Stores the account of a test server (127.0.0.1 and its port, its
  // certificate trusted) with the sender "Terapia Äijälä <t@terapia.fi>";
  // the password is stored protected, as the settings page stores it.
  static void StoreAccount(TKuvoLocalSettings& settings, int port, int security,
                           const QString& user = QString(), const QString& password = QString());

private:
  TTempFolder m_home;
  QByteArray m_oldHome;
  QByteArray m_oldPassphrase;
  bool m_hadPassphrase;
};
