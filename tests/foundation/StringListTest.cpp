#include "foundation/KuvoStringList.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
  const char* line;
  char delimiter;
  char quote;  // 0: none
  bool strict;
  std::vector<std::string> fields;
};

class SplitDelimitedTable : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitDelimitedTable, Splits) {
  const SplitCase& c = GetParam();
  TKuvoStringList list;
  list.Delimiter = QLatin1Char(c.delimiter);
  list.QuoteChar = QChar(static_cast<char16_t>(c.quote));
  list.StrictDelimiter = c.strict;
  list.append(QStringLiteral("left over"));
  list.SplitDelimited(QString::fromUtf8(c.line));
  std::vector<std::string> fields;
  for (const QString& field : list) {
    fields.push_back(field.toStdString());
  }
  EXPECT_EQ(fields, c.fields) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitDelimitedTable,
    testing::Values(
        // quoted delimiter, doubled quote, final empty field
        SplitCase{"a;\"b;c\";\"d\"\"e\";", ';', '"', false, {"a", "b;c", "d\"e", ""}},
        SplitCase{"a;\"b;c\";\"d\"\"e\";", ';', '"', true, {"a", "\"b", "c\"", "\"d\"\"e\"", ""}},
        SplitCase{"a;;b", ';', '"', false, {"a", "", "b"}},
        SplitCase{"a;;b", ';', '"', true, {"a", "", "b"}},
        SplitCase{"a;", ';', '"', true, {"a", ""}},
        SplitCase{"", ';', '"', true, {}},
        SplitCase{"", ';', '"', false, {}},
        SplitCase{";a", ';', '"', false, {"", "a"}},
        SplitCase{" a , b ", ',', '"', false, {" a ", " b "}},
        // characters after a closing quote begin the next field
        SplitCase{"\"a\"x;b", ';', '"', false, {"a", "x", "b"}},
        // an unterminated quote runs to the end of the line
        SplitCase{"\"abc", ';', '"', false, {"abc"}},
        // without a quote character nothing is quoted
        SplitCase{"\"a;b\"", ';', 0, false, {"\"a", "b\""}},
        SplitCase{"'x'\t'y''z'", '\t', '\'', false, {"x", "y'z"}}));

}  // namespace
