#pragma once

#include <QString>

#include <stdexcept>

// The program's exception: a failure that carries the message text shown to
// the user (or a fixed English text for programming errors). Every error the
// libraries raise is an EKuvoError or derives from it.
class EKuvoError : public std::runtime_error {
public:
  explicit EKuvoError(const QString& message);
  ~EKuvoError() override;

  const QString& Message() const { return m_message; }

private:
  QString m_message;
};

// A failure reported by the database engine while preparing or opening a
// statement; its text is the engine error text ("SQLITE_BUSY - database is
// locked"). Failures while executing an update or insert are plain
// EKuvoErrors with the "Database error ..." text instead.
class EDatabaseError : public EKuvoError {
public:
  using EKuvoError::EKuvoError;
  ~EDatabaseError() override;
};

// The database stayed locked by another program until the user gave up
// waiting.
class EDatabaseBusy : public EDatabaseError {
public:
  using EDatabaseError::EDatabaseError;
  ~EDatabaseBusy() override;
};

// The text of any exception, for messages that quote the cause.
QString ExceptionText(const std::exception& e);
