/*
 * Defines the exception destructors and ExceptionText, which returns an EKuvoError's own QString
 * message and decodes any other exception's what() from the local 8-bit encoding.
 */
#include "foundation/KuvoError.h"

EKuvoError::EKuvoError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

EKuvoError::~EKuvoError() = default;

EDatabaseError::~EDatabaseError() = default;
EDatabaseBusy::~EDatabaseBusy() = default;

QString ExceptionText(const std::exception& e) {
  if (const auto* kuvoError = dynamic_cast<const EKuvoError*>(&e)) {
    return kuvoError->Message();
  }
  return QString::fromLocal8Bit(e.what());
}
