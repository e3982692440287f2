// Fuzz target: a settings file ("settings.xml"): parsed, its values read and
// changed, written and read back.

#include "tests/fuzz/FuzzSupport.h"

#include "foundation/KuvoError.h"
#include "foundation/XmlConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TKuvoXMLConfig config(QStringLiteral("configuration"));
    config.SetDocument(ParseXmlDocument(FuzzBytes(data, size)));
    (void)config.GetValue(QStringLiteral("Language"), QStringLiteral("fi"));
    (void)config.GetValue(QStringLiteral("MainWindowLeft"), 0);
    (void)config.GetValue(QStringLiteral("ClientTabs"), true);
    (void)config.HasValue(QStringLiteral("a/b/c"));
    // A copy: setting a name that escapes differently adds an attribute.
    const auto attributes = config.Root().Attributes();
    for (const auto& attribute : attributes) {
      config.SetValue(attribute.first, attribute.second + QStringLiteral("x"));
    }
    config.SetValue(QStringLiteral("UTF-8"), true);
    config.DeleteValue(QStringLiteral("Password"));
    config.DeletePath(QStringLiteral("Reports"));
    const QByteArray written = WriteXmlDocument(config.Root());
    TKuvoXMLConfig again(QStringLiteral("configuration"));
    again.SetDocument(ParseXmlDocument(written));
  } catch (const EKuvoError&) {
    // Refused with a reason.
  }
  return 0;
}
