#include "foundation/KuvoError.h"
#include "foundation/XmlConfig.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

/// Names that are valid XML names stay as they are; any other name is
/// written with "_" and hexadecimal codes.
TEST(XmlConfig, EscapedNames) {
  const struct {
    const char* name;
    const char* escaped;
  } cases[] = {
      {"Language", "Language"}, {"_hidden.x-1", "_hidden.x-1"},
      {"UTF-8", "UTF-8"},       {"VisitFieldHeight12", "VisitFieldHeight12"},
      {"1st", "_1st"},          {"a b", "_a_20b"},
      {"-x_y", "_-x_5Fy"},      {"Ä", "__C4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(S(EscapeXmlName(QString::fromUtf8(c.name))), c.escaped) << c.name;
  }
  // Distinct names stay distinct.
  EXPECT_NE(EscapeXmlName(QStringLiteral("a b")), EscapeXmlName(QStringLiteral("a_b")));
}

/// The document written to a stream is read back whole: paths, attributes
/// with markup characters and line breaks, and element text.
TEST(XmlConfig, StreamRoundTrip) {
  TKuvoXMLConfig config;
  config.SetValue(QStringLiteral("report/Name/Value"), QStringLiteral("Lasku & <muistutus>"));
  config.SetValue(QStringLiteral("report/Lines"), QStringLiteral("rivi 1\nrivi 2\r\n\trivi 3"));
  config.SetValue(QStringLiteral("report/Count"), 3);
  config.FindElement(QStringLiteral("report/Body/"), true)->SetText(QStringLiteral(" text "));
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  config.WriteToStream(buffer);
  EXPECT_TRUE(data.startsWith("<?xml")) << data.constData();

  TKuvoXMLConfig read;
  buffer.close();
  buffer.open(QIODevice::ReadOnly);
  read.ReadFromStream(buffer);
  EXPECT_FALSE(read.Modified());
  EXPECT_EQ(S(read.GetValue(QStringLiteral("report/Name/Value"), "")), "Lasku & <muistutus>");
  EXPECT_EQ(S(read.GetValue(QStringLiteral("report/Lines"), "")), "rivi 1\nrivi 2\r\n\trivi 3");
  EXPECT_EQ(read.GetValue(QStringLiteral("report/Count"), 0), 3);
  ASSERT_NE(read.FindElement(QStringLiteral("report/Body")), nullptr);
  EXPECT_EQ(S(read.FindElement(QStringLiteral("report/Body"))->Text()), " text ");
  EXPECT_EQ(read.ToText(), config.ToText());
}

/// Reading a document with another root, or one that is not XML, fails and
/// keeps the current document.
TEST(XmlConfig, BadDocumentsKeepTheCurrentOne) {
  TKuvoXMLConfig config;
  config.SetValue(QStringLiteral("A"), 1);
  try {
    config.ReadFromText(QStringLiteral("<other A=\"2\"/>"));
    FAIL();
  } catch (const EKuvoError& e) {
    EXPECT_EQ(S(e.Message()), "XML file has wrong root element name");
  }
  EXPECT_THROW(config.ReadFromText(QStringLiteral("<CONFIG A=\"2\">")), EKuvoError);
  EXPECT_THROW(config.ReadFromText(QString()), EKuvoError);
  EXPECT_EQ(config.GetValue(QStringLiteral("A"), 0), 1);
}

/// Reading a value never creates elements; deleting what is not there
/// changes nothing.
TEST(XmlConfig, ReadsAndMissingDeletesChangeNothing) {
  TKuvoXMLConfig config;
  EXPECT_EQ(config.GetValue(QStringLiteral("a/b/c"), 5), 5);
  EXPECT_FALSE(config.HasValue(QStringLiteral("a/b/c")));
  config.DeleteValue(QStringLiteral("a/b/c"));
  config.DeletePath(QStringLiteral("a/b"));
  EXPECT_FALSE(config.Modified());
  EXPECT_EQ(config.Root().Children().size(), 0u);
}

/// Documents past the limits are refused with a reason and the line where
/// they went past, not a crash; up to the limits they load, and attributes
/// keep their order when one is removed.
TEST(XmlConfig, Limits) {
  const QByteArray deep = QByteArray("<a>").repeated(200000) + QByteArray("</a>").repeated(200000);
  try {
    ParseXmlDocument(deep);
    FAIL();
  } catch (const EKuvoError& e) {
    EXPECT_EQ(S(e.Message()), "XML-tiedoston elementit ovat sisäkkäin yli 64 tasoa (rivi 1)");
  }
  const QByteArray deepest =
      QByteArray("<a>").repeated(kMaxXmlDepth) + QByteArray("</a>").repeated(kMaxXmlDepth);
  EXPECT_NO_THROW(ParseXmlDocument(deepest));

  const auto attributes = [](int count) {
    QByteArray data = "<CONFIG\n";
    for (int i = 0; i < count; ++i) {
      data += " A" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    }
    return data + "/>";
  };
  try {
    ParseXmlDocument(attributes(kMaxXmlAttributes + 1));
    FAIL();
  } catch (const EKuvoError& e) {
    EXPECT_EQ(S(e.Message()), "XML-tiedoston elementillä on yli 10000 attribuuttia (rivi 1)");
  }
  TKuvoXMLConfig config;
  QByteArray data = attributes(kMaxXmlAttributes);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  config.ReadFromStream(buffer);
  EXPECT_EQ(S(config.GetValue(QStringLiteral("A9999"), "")), "9999");
  config.DeleteValue(QStringLiteral("A1"));
  EXPECT_EQ(S(config.Root().Attributes().at(1).first), "A2");
  EXPECT_EQ(S(config.GetValue(QStringLiteral("A2"), "")), "2");
  config.SetValue(QStringLiteral("A2"), QStringLiteral("kaksi"));
  EXPECT_EQ(S(config.Root().Attributes().at(1).second), "kaksi");
}

/// A document of any depth made in memory is freed without exhausting the
/// stack.
TEST(XmlConfig, DeepDocumentIsFreed) {
  auto root = std::make_unique<TKuvoXmlElement>(QStringLiteral("a"));
  TKuvoXmlElement* element = root.get();
  for (int i = 0; i < 1000000; ++i) {
    element = &element->AddChild(QStringLiteral("a"));
  }
  root.reset();
  SUCCEED();
}

}  // namespace
