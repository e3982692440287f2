// Fuzz target: the placeholders of the e-mail texts and the PDF file name,
// and the argument template of an external mail program.

#include "tests/fuzz/FuzzSupport.h"

#include "email/ExternalMail.h"
#include "email/Placeholders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = FuzzText(data, size);
  const TVariableLookup lookup = [](const QString& name) -> std::optional<QString> {
    if (name == QLatin1String("CompanyAddress")) {
      return QStringLiteral("Kauppakatu 1\r\n\r\n00100 Helsinki\nFI");
    }
    if (name == QLatin1String("InvoiceNumber")) {
      return QStringLiteral("42");
    }
    if (name == QLatin1String("Loop")) {
      return QStringLiteral("[Loop] $invoiceno");
    }
    return std::nullopt;
  };
  (void)ExpandPlaceholders(text, lookup);
  (void)InvoicePdfPath(InvoicePdfFileName(text, 42, QStringLiteral("1 01239"), lookup));
  (void)SplitCommandArguments(text);
  (void)ExternalMailArguments(text,
                              {QStringLiteral("a@b.fi"), text, text, QStringLiteral("/t/x.pdf")});
  return 0;
}
