// Fuzz target: the address fields of a message (split, reduced to their
// addresses, joined for the envelope) and the encoding of its subject and
// text.

#include "tests/fuzz/FuzzSupport.h"

#include "email/EmailMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = FuzzText(data, size);
  const QStringList fields = text.split(QLatin1Char('\n'));
  TEmailMessage message;
  message.recipients = fields.value(0);
  message.copies = fields.value(1);
  message.blindCopies = fields.value(2);
  message.sender = SenderField(fields.value(3), fields.value(4));
  message.subject = text;
  message.text = text;
  for (const QString& entry : SplitAddressList(text)) {
    (void)AddressPart(entry);
  }
  (void)EnvelopeRecipients(message);
  (void)EncodeHeaderWords(text);
  (void)EncodeFlowedQuotedPrintable(WrapFlowed(text));
  (void)BuildEmailHeader(message, NewMimeBoundary());
  return 0;
}
